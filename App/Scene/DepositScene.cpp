/*
 * Lays out the payment UI on one canvas: a deposit panel with an amount and payment channels, a
 * card form of validated-looking input rows, and then the web checkout built by another scene
 * part. Each panel is a dimmed full-canvas backdrop holding a centred sheet; content goes on the
 * sheet, while the modal behaviour and the panel's own component go on the backdrop. Helpers
 * create objects from the parent down, since later steps find earlier ones by name. No click
 * handlers are attached here: buttons are only created, named and, for closing and paying,
 * registered with their modal panel.
 */
#include <array>
#include <string>

#include "App/Scene/SceneKit.h"
#include "App/Scene/SceneParts.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/ModalPanel.h"
#include "Engine/UI/ScrollRect.h"

namespace scene {
namespace {

using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Vector2;

constexpr Vector2 kCanvasSize{1080, 1920};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kSheet{0.97f, 0.97f, 0.99f, 1};
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kFieldFace{1, 1, 1, 1};
constexpr Color kHint{0.55f, 0.57f, 0.62f, 1};
constexpr Color kWrong{0.86f, 0.20f, 0.22f, 1};
constexpr Color kRight{0.18f, 0.66f, 0.35f, 1};
constexpr Color kAccent{0.15f, 0.42f, 0.90f, 1};
constexpr Color kQuiet{0.80f, 0.82f, 0.86f, 1};
// Canvas order of the payment panels: above every game screen, under the waiting overlay.
constexpr int kDepositOrder = 40;
// Distance from one row's centre to the next, not the height of the input box. A row reaches from
// 105 above its centre (title) to 94 below it (notice), 199 in all, so 11 units stay free between
// neighbours.
constexpr float kRowHeight = 210;
constexpr float kFieldWidth = 820;

// The empty sprite gives a plain coloured face. Pale buttons such as the kQuiet ones pass a dark
// caption, because the default white would hardly show on them.
ButtonLook PanelLook(Color colour, Color caption = Color::White()) {
    return {colour, "", 44, caption};
}

// Returns the backdrop, not the sheet, because callers attach their components to the backdrop.
// They fetch the sheet with Find("No_Main") and use the result unchecked, so that name must stay
// the same in all three places.
GameObject* MakeSheet(Engine& engine, GameObject* canvas, const std::string& name, Vector2 size) {
    GameObject* panel = MakeUi(engine, canvas, name, {}, kCanvasSize);
    // Keeps the default press blocking, so the dimmed area around the sheet also stops presses.
    AddImage(panel, kDim);
    GameObject* sheet = MakeUi(engine, panel, "No_Main", {}, size);
    AddRoundedImage(sheet, kSheet);
    return panel;
}

engine::Text* Label(Engine& engine, GameObject* parent, const std::string& name, Vector2 at,
                    Vector2 size, const std::string& text, float fontSize, Color colour,
                    bool bold = false) {
    engine::Text* label = AddText(engine, parent, name, at, size, text, fontSize, bold);
    label->color = colour;
    return label;
}

// The notice under a field: a wrong or right mark and the message of the last check.
void MakeNotice(Engine& engine, GameObject* row) {
    GameObject* notice = MakeUi(engine, row, "Notice", {0, -72}, {kFieldWidth, 44});
    // Both marks sit at the same spot, x = -390, and would overlap if shown together. They end at
    // -374 and the message starts at -350, so the text stays clear of either one.
    AddRoundedImage(MakeUi(engine, notice, "W", {-kFieldWidth / 2 + 20, 0}, {32, 32}), kWrong,
                    "cross", false);
    AddRoundedImage(MakeUi(engine, notice, "R", {-kFieldWidth / 2 + 20, 0}, {32, 32}), kRight,
                    "tick", false);
    Label(engine, notice, "Text", {30, 0}, {kFieldWidth - 60, 44}, "", 28, kWrong)->alignment =
        engine::TextAlignment::Left;
}

// Builds one input with its title above and its notice below, all as children of the row, so
// moving the row moves everything. The title's text is left unset here.
GameObject* MakeFieldRow(Engine& engine, GameObject* content, const std::string& name, float y,
                         const std::string& placeholder) {
    GameObject* row = MakeUi(engine, content, name, {0, y}, {kFieldWidth, 96});
    AddRoundedImage(row, kFieldFace);
    auto* input = row->AddComponent<engine::InputField>();
    // Says which field the keys go to, besides the caret.
    GameObject* focus = MakeUi(engine, row, "Focus", {0, -44}, {kFieldWidth - 24, 8});
    // An 8-unit bar along the bottom edge of the 96-unit box. It does not block presses, so a tap
    // on it is not kept from the field.
    AddImage(focus, kAccent, {}, false);
    focus->SetActive(false);
    input->focusMark = focus;
    input->textComponent = Label(engine, row, "Text", {0, 0}, {kFieldWidth - 40, 96}, "", 40, kInk);
    input->textComponent->alignment = engine::TextAlignment::Left;
    // Same rectangle, font size and alignment as the typed text, so the entry begins exactly where
    // the hint did.
    input->placeholder =
        Label(engine, row, "Placeholder", {0, 0}, {kFieldWidth - 40, 96}, placeholder, 40, kHint);
    input->placeholder->alignment = engine::TextAlignment::Left;
    GameObject* title = MakeUi(engine, row, "Title", {0, 80}, {kFieldWidth, 50});
    title->AddComponent<engine::Text>()->color = kInk;
    title->GetComponent<engine::Text>()->fontSize = 32;
    title->GetComponent<engine::Text>()->alignment = engine::TextAlignment::Left;
    MakeNotice(engine, row);
    return row;
}

// The help behind the CVC title: a bubble that says where the code is, and a screen-wide
// catcher whose press puts it away.
void MakeCvcHelp(Engine& engine, GameObject* panel, GameObject* cvcRow) {
    GameObject* title = cvcRow->Find("Title");
    MakeButton(engine, title, "HelpBtn", {kFieldWidth / 2 - 40, 0}, {56, 56}, PanelLook(kAccent),
               "?");
    // Centred 150 below the row, the bubble spans 85 to 215 below it. The next row's title lies
    // about 130 below, so the bubble overlaps that row.
    GameObject* bubble = MakeUi(engine, cvcRow, "FloatCVC", {120, -150}, {560, 130});
    AddRoundedImage(bubble, kInk, "", false);
    Label(engine, bubble, "Text", {}, {520, 120}, "The 3 or 4 digits on the back of your card", 30,
          Color::White());
    GameObject* catcher = MakeUi(engine, panel, "ClickCVC", {}, kCanvasSize);
    // Fully transparent, yet still blocking presses by default; that is what lets an invisible
    // area catch them.
    AddImage(catcher, {0, 0, 0, 0});
    // Over the form while the help shows: Escape puts the help away first.
    catcher->AddComponent<engine::ModalPanel>()->closeButtons.push_back(
        catcher->AddComponent<engine::Button>());
}

// The form is as tall as a 540 x 960 window allows, so its six rows, each with the message
// under it, fit the view whole above PAY: nothing the player has to read scrolls out of sight.
void BuildCardForm(Engine& engine, GameObject* canvas) {
    GameObject* panel = MakeSheet(engine, canvas, "CreditCardUI", {960, 1800});
    GameObject* sheet = panel->Find("No_Main");
    Label(engine, sheet, "Title", {0, 815}, {800, 90}, "Pay by card", 56, kInk, true);
    GameObject* view = MakeUi(engine, sheet, "ScrollView", {0, 15}, {900, 1300});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->viewport = view;
    const std::array<std::array<std::string, 2>, 6> rows = {{
        {"InputField_Number", "1234 5678 9012 3456"},
        {"InputField_Date", "MM/YY"},
        {"InputField_CVC", "123"},
        {"InputField_First", "First name"},
        {"InputField_Last", "Last name"},
        {"InputField_Email", "name@example.com"},
    }};
    // Six rows of 210 make 1260, less than the 1300 of the view.
    GameObject* content = MakeUi(engine, view, "Content", {}, {900, kRowHeight * rows.size()});
    scroll->content = content;
    GameObject* cvc = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are stacked downwards around the content's centre: the first lands at 210 * (3 - 0
        // - 0.5) - 10 = 515 and the last at -535. The shift of 10 leaves room above the first
        // title (top 620 of 630), while the last notice still ends inside at -629.
        const float y = kRowHeight * (float(rows.size()) / 2 - float(i) - 0.5f) - 10;
        GameObject* row = MakeFieldRow(engine, content, rows[i][0], y, rows[i][1]);
        // Tied to the position of InputField_CVC in the table above; reordering the rows means
        // changing this index, or the help hangs on another field.
        if (i == 2)
            cvc = row;
    }
    engine::Button* pay =
        MakeButton(engine, sheet, "OnConfirm", {0, -770}, {760, 130}, PanelLook(kAccent), "PAY");
    engine::Button* close =
        MakeButton(engine, sheet, "_OnClose_", {410, 820}, {90, 90}, PanelLook(kQuiet, kInk), "X");
    auto* modal = panel->AddComponent<engine::ModalPanel>();
    modal->closeButtons.push_back(close);
    modal->mainButtons.push_back(pay);
    MakeCvcHelp(engine, panel, cvc);
    // Drawn after the rows below it, so that its help bubble lies over them.
    cvc->transform().SetAsLastSibling();
    // Attached last, once the rows, buttons and help it shares the panel with exist.
    panel->AddComponent<CreditCardUI>();
}

void BuildDepositPanel(Engine& engine, GameObject* canvas) {
    GameObject* panel = MakeSheet(engine, canvas, "DepositInfoUI", {900, 1240});
    GameObject* sheet = panel->Find("No_Main");
    Label(engine, sheet, "Title", {0, 520}, {760, 90}, "Deposit", 60, kInk, true);
    GameObject* info = MakeUi(engine, sheet, "Info", {}, {860, 900});
    GameObject* amount = MakeUi(engine, info, "Amount", {0, 330}, {760, 160});
    Label(engine, amount, "Label", {0, 40}, {760, 60}, "Amount", 34, kHint);
    Label(engine, amount, "Value", {0, -30}, {760, 100}, "", 80, kInk, true);
    GameObject* channels = MakeUi(engine, info, "Channels", {0, -60}, {760, 560});
    const std::array<std::array<std::string, 2>, 3> buttons = {
        {{"OnPaypal", "PayPal"}, {"OnCredit", "Credit Card"}, {"OnCashApp", "Cash App"}}};
    // Centres at 170, 0 and -170 with a height of 140 leave gaps of 30. A fourth entry would land
    // at -340 and run past the 560-unit channel area, whose lower edge is -280.
    for (size_t i = 0; i < buttons.size(); ++i)
        MakeButton(engine, channels, buttons[i][0], {0, 170.0f - 170.0f * float(i)}, {700, 140},
                   PanelLook(kAccent), buttons[i][1]);
    panel->AddComponent<engine::ModalPanel>()->closeButtons.push_back(
        MakeButton(engine, sheet, "OnClose", {380, 550}, {90, 90}, PanelLook(kQuiet, kInk), "X"));
    GameObject* contact = MakeUi(engine, sheet, "Contact", {0, -520}, {700, 110});
    MakeButton(engine, contact, "Button", {}, {520, 100}, PanelLook(kQuiet, kInk), "Contact us");
    // Money never moves against the sandbox; the player must be able to tell.
    Label(engine, sheet, "SandboxMark", {0, 440}, {760, 60}, "SANDBOX", 40, kWrong, true)
        ->gameObject()
        ->SetActive(false);
    panel->AddComponent<DepositInfoUI>();
}

}  // namespace

// Build order is also stacking order, since later siblings are drawn over earlier ones: the card
// form covers the deposit panel, and the checkout covers both.
void BuildDeposit(Engine& engine) {
    GameObject* canvas = engine.CreateObject("DepositCanvas");
    canvas->AddComponent<engine::Canvas>()->sortingOrder = kDepositOrder;
    canvas->transform().SetSize(kCanvasSize);
    BuildDepositPanel(engine, canvas);
    BuildCardForm(engine, canvas);
    BuildWebCheckout(engine, canvas);
}

}  // namespace scene
