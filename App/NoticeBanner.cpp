/*
 * Keeps an on-screen text in step with the engine's current notices and passes new ones to the
 * report callback. A frame hook compares revisions and does the work only on a change; reporting
 * without an engine shares the same serial mark, so neither route repeats the other.
 */
#include "App/NoticeBanner.h"

#include <algorithm>

#include "App/Scene/SceneKit.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Notices.h"
#include "Engine/UI/Canvas.h"

namespace {

// Above the game's canvases and panels, whatever they use.
constexpr int kSortingOrder = 10000;
constexpr engine::Color kBackdrop{0.55f, 0.05f, 0.05f, 0.92f};

engine::Text* MakeBanner(engine::Engine& engine) {
    engine::GameObject* root = engine.CreateObject(NoticeBanner::kObjectName);
    root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    engine.DontDestroyOnLoad(root);
    engine::GameObject* panel = scene::MakeUi(engine, root, "Panel", {0, 740}, {1060, 150});
    scene::AddImage(panel, kBackdrop, {}, false);
    engine::Text* text = scene::AddText(engine, panel, "Text", {0, 0}, {1020, 130}, "", 26, true);
    text->color = engine::Color::White();
    return text;
}

}  // namespace

void NoticeBanner::Attach(engine::Engine& engine) {
    // Makes the next refresh show notices that are still current in the new engine. The hook keeps
    // this object's address, so it must outlive the hook.
    shownRevision_ = 0;
    engine.AddFrameHook(engine::FrameStep::Input, [this, &engine] { Refresh(engine); });
}

void NoticeBanner::ReportNew() {
    Lines(engine::Notices::Current());
}

std::string NoticeBanner::Lines(const std::vector<engine::Notices::Notice>& notices) {
    std::string lines;
    for (const auto& notice : notices) {
        // With 3 as the last reported serial, notices 2, 3 and 4 report only 4 but all three are
        // joined. Serials must ascend, or a lower one after a higher is skipped.
        if (notice.serial > reportedSerial_ && report_)
            report_(notice.text);
        reportedSerial_ = std::max(reportedSerial_, notice.serial);
        lines += (lines.empty() ? "" : "\n") + notice.text;
    }
    return lines;
}

void NoticeBanner::Refresh(engine::Engine& engine) {
    const std::uint64_t revision = engine::Notices::Revision();
    if (revision == shownRevision_)
        return;
    shownRevision_ = revision;
    const std::string lines = Lines(engine::Notices::Current());
    if (!text_ && lines.empty())
        return;
    if (!text_)
        text_ = MakeBanner(engine);
    text_->text = lines;
    // Switches the whole canvas, not just the text, so the backdrop disappears too.
    text_->gameObject()->transform().root()->gameObject()->SetActive(!lines.empty());
}
