/*
 * Builds the web checkout panel in code: a dimmed full-screen root holding two layouts, the page's
 * frame with its toolbar and footer, and a form for finishing an order by hand. BuildWebCheckout
 * makes both trees first, then finds their buttons by path for the modal panel, and adds the
 * checkout component last, on a finished tree. Node names therefore work as keys: renaming one
 * means changing the paths that look it up. Sizes and offsets are worked out against a 1080 by
 * 1920 screen.
 */
#include <array>
#include <string>

#include "App/Scene/SceneKit.h"
#include "App/Scene/SceneParts.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Engine.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/ModalPanel.h"

namespace scene {
namespace {

using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Vector2;

constexpr Vector2 kScreen{1080, 1920};
constexpr Color kBar{0.93f, 0.94f, 0.96f, 1};
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kHint{0.55f, 0.57f, 0.62f, 1};
// Accent fills Go and Commit, the buttons that carry the checkout on; the other buttons take the
// quiet fill with dark captions.
constexpr Color kAccent{0.15f, 0.42f, 0.90f, 1};
constexpr Color kQuiet{0.80f, 0.82f, 0.86f, 1};
// The page's size and centre follow from the two strip heights, but the controls inside the
// toolbar sit at fixed offsets and do not move with them.
constexpr float kToolbarHeight = 150;
// The page is drawn above the whole UI, so the close button lives in a strip of its own.
constexpr float kFooterHeight = 130;

ButtonLook Look(Color colour, Color caption = Color::White()) {
    return {colour, "", 36, caption};
}

engine::InputField* MakeField(Engine& engine, GameObject* parent, const std::string& name,
                              Vector2 at, Vector2 size, const std::string& hint) {
    GameObject* row = MakeUi(engine, parent, name, at, size);
    AddRoundedImage(row, Color::White());
    auto* input = row->AddComponent<engine::InputField>();
    input->textComponent = AddText(engine, row, "Text", {}, {size.x - 30, size.y}, "", 30);
    input->textComponent->color = kInk;
    input->textComponent->alignment = engine::TextAlignment::Left;
    input->placeholder = AddText(engine, row, "Placeholder", {}, {size.x - 30, size.y}, hint, 30);
    input->placeholder->color = kHint;
    input->placeholder->alignment = engine::TextAlignment::Left;
    GameObject* focus = MakeUi(engine, row, "Focus", {0, -size.y / 2 + 4}, {size.x - 16, 6});
    AddImage(focus, kAccent, {}, false);
    focus->SetActive(false);
    input->focusMark = focus;
    return input;
}

void BuildToolbar(Engine& engine, GameObject* mobile) {
    // Centre of a strip flush with the top edge: 960 - 75 = 885.
    const float top = kScreen.y / 2 - kToolbarHeight / 2;
    GameObject* bar = MakeUi(engine, mobile, "Toolbar", {0, top}, {kScreen.x, kToolbarHeight});
    AddImage(bar, kBar);
    MakeField(engine, bar, "InputField", {-230, 30}, {560, 70}, "https://");
    MakeButton(engine, bar, "Go", {110, 30}, {100, 70}, Look(kAccent), "Go");
    MakeButton(engine, bar, "Back", {230, 30}, {120, 70}, Look(kQuiet, kInk), "Back");
    GameObject* scroll = MakeUi(engine, bar, "DescScrollView", {-110, -40}, {840, 50});
    GameObject* viewport = MakeUi(engine, scroll, "Viewport", {}, {840, 50});
    AddText(engine, viewport, "Content", {}, {840, 50}, "", 24)->color = kHint;
    MakeButton(engine, bar, "Close", {470, 0}, {110, 110}, Look(kQuiet, kInk), "X");
}

// The page's frame: the checkout copies this template, and the page is drawn on the copy.
void BuildMobilePlatform(Engine& engine, GameObject* panel) {
    GameObject* mobile = MakeUi(engine, panel, "MobilePlatform", {}, kScreen);
    AddImage(mobile, Color::White());
    BuildToolbar(engine, mobile);
    // The page fills what the strips leave: 1920 - 150 - 130 = 1640 high, centred at (130 - 150) /
    // 2 = -10, so it runs from 810, the toolbar's lower edge, down to -830, the footer's upper
    // edge.
    const float pageHeight = kScreen.y - kToolbarHeight - kFooterHeight;
    GameObject* page = MakeUi(engine, mobile, "WebView", {0, (kFooterHeight - kToolbarHeight) / 2},
                              {kScreen.x, pageHeight});
    AddImage(page, Color::White());
    page->SetActive(false);
    GameObject* spinner = MakeUi(engine, mobile, "Spinner", {0, 0}, {140, 140});
    AddRoundedImage(spinner, kAccent, "circle", false);
    spinner->SetActive(false);
    GameObject* footer = MakeUi(engine, mobile, "Footer", {0, -(kScreen.y - kFooterHeight) / 2},
                                {kScreen.x, kFooterHeight});
    AddImage(footer, kBar);
    // A child of the frame and not of the footer, so its path is MobilePlatform/Close; it shares
    // the footer's centre.
    MakeButton(engine, mobile, "Close", {0, -(kScreen.y - kFooterHeight) / 2}, {360, 100},
               Look(kQuiet, kInk), "Close");
}

// Where no page can be shown in the game: the page opens in the system browser and the order
// is finished by hand from here.
void BuildEditor(Engine& engine, GameObject* panel) {
    GameObject* editor = MakeUi(engine, panel, "Editor", {}, {960, 1400});
    AddRoundedImage(editor, kBar);
    AddText(engine, editor, "Title", {0, 620}, {900, 80}, "Checkout in the browser", 48, true)
        ->color = kInk;
    // The first string names the node, the second is the hint; the rows sit at 480, 350 and 220.
    const std::array<std::array<std::string, 2>, 3> fields = {
        {{"order_id", "order id"},
         {"end_url", "end address"},
         {"url_params", "address parameters"}}};
    for (size_t i = 0; i < fields.size(); ++i)
        MakeField(engine, editor, fields[i][0], {0, 480.0f - 130.0f * float(i)}, {880, 96},
                  fields[i][1]);
    engine::InputField* js = MakeField(engine, editor, "js", {0, -80}, {880, 600}, "scripts");
    MakeButton(engine, js->gameObject(), "Copy", {360, 260}, {140, 64}, Look(kQuiet, kInk), "Copy");
    MakeButton(engine, editor, "Commit", {-200, -580}, {360, 120}, Look(kAccent), "Commit");
    MakeButton(engine, editor, "Close", {200, -580}, {360, 120}, Look(kQuiet, kInk), "Close");
}

}  // namespace

void BuildWebCheckout(Engine& engine, GameObject* canvas) {
    GameObject* panel = MakeUi(engine, canvas, "WebCheckoutCanvas", {}, kScreen);
    AddImage(panel, {0, 0, 0, 0.6f});
    BuildMobilePlatform(engine, panel);
    BuildEditor(engine, panel);
    // One way out is on screen at a time: the page's, or the desktop panel's.
    auto* modal = panel->AddComponent<engine::ModalPanel>();
    // Find's result is used at once, so both trees must already exist with exactly these names.
    for (const char* path :
         {"Editor/Close", "MobilePlatform/Close", "MobilePlatform/Toolbar/Close"})
        modal->closeButtons.push_back(panel->Find(path)->GetComponent<engine::Button>());
    modal->mainButtons.push_back(panel->Find("Editor/Commit")->GetComponent<engine::Button>());
    panel->AddComponent<WebCheckoutCanvas>();
}

}  // namespace scene
