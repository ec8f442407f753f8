#include "App/NoticeBanner.h"

#include <algorithm>

#include "App/Scene/SceneKit.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/NoticeBoard.h"
#include "Engine/UI/Canvas.h"

namespace {

// Above the game's canvases and panels, whatever they use.
constexpr int kSortingOrder = 10000;
// Red says something is wrong, green that something went well: a player who paid must not
// read good news as an alarm.
constexpr engine::Color kProblem{0.55f, 0.05f, 0.05f, 0.92f};
constexpr engine::Color kGood{0.07f, 0.45f, 0.22f, 0.94f};
// In the gap between the row of ad offers and the board: the counter, the goals and the
// buttons stay in sight, and the banner never takes a tap.
constexpr engine::Vector2 kAt{0, 468};
constexpr engine::Vector2 kSize{1060, 96};

engine::Text* MakeBanner(engine::Engine& engine) {
    engine::GameObject* root = engine.CreateObject(NoticeBanner::kObjectName);
    root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    engine.DontDestroyOnLoad(root);
    engine::GameObject* panel = scene::MakeUi(engine, root, "Panel", kAt, kSize);
    scene::AddImage(panel, kProblem, {}, false);
    engine::Text* text =
        scene::AddText(engine, panel, "Text", {0, 0}, {kSize.x - 40, kSize.y - 10}, "", 26, true);
    text->color = engine::Color::White();
    return text;
}

}  // namespace

void NoticeBanner::Attach(engine::Engine& engine) {
    shownRevision_ = 0;
    reportedSerial_ = 0;
    board_ = engine::NoticeBoard::Of(engine).Handle();
    engine.AddFrameHook(engine::FrameStep::Input, [this, &engine] { Refresh(engine); });
}

void NoticeBanner::ReportNew() {
    if (const auto board = board_.lock())
        Lines(board->Current());
}

std::string NoticeBanner::Lines(const std::vector<engine::NoticeBoard::Notice>& notices) {
    std::string lines;
    for (const auto& notice : notices) {
        if (notice.serial > reportedSerial_ && report_)
            report_(notice.text);
        reportedSerial_ = std::max(reportedSerial_, notice.serial);
        lines += (lines.empty() ? "" : "\n") + notice.text;
    }
    return lines;
}

void NoticeBanner::Refresh(engine::Engine& engine) {
    const engine::NoticeBoard& board = engine::NoticeBoard::Of(engine);
    const std::uint64_t revision = board.Revision();
    if (revision == shownRevision_)
        return;
    shownRevision_ = revision;
    const auto current = board.Current();
    const std::string lines = Lines(current);
    if (!text_ && lines.empty())
        return;
    if (!text_)
        text_ = MakeBanner(engine);
    text_->text = lines;
    const bool allGood = std::all_of(current.begin(), current.end(), [](const auto& notice) {
        return notice.tone == engine::NoticeBoard::Tone::Good;
    });
    if (auto* backdrop = text_->transform()->parent()->gameObject()->GetComponent<engine::Image>())
        backdrop->color = allGood ? kGood : kProblem;
    text_->gameObject()->transform().root()->gameObject()->SetActive(!lines.empty());
}
