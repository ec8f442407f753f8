/*
 * Checks which layer gets the input when a modal panel lies over other UI, and how keys and text
 * fields work on such a panel. The UiPanelTest fixture puts a full-screen panel over a full-screen
 * button and runs one frame, so the panel has been shown before a test starts. Some tests close
 * the panel at different steps of a frame and watch whether a press reaches the button beneath.
 * The others call PressKey, which acts without a frame, or set the selection, then read the
 * clicks, the selected object or the drawn text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/ModalPanel.h"
#include "Support/UiCanvas.h"

namespace engine {
namespace {

using namespace testing_support;
using Key = EventSystem::Key;

// Hides an object from its per-frame call, after the frame's presses.
class HideInUpdate : public Component {
    ENGINE_COMPONENT(HideInUpdate)
  public:
    Ref<GameObject> target;
    bool armed = false;
    void Update() override {
        // Arming lasts for one Update, whether or not anything was hidden, and an unset target is
        // skipped.
        if (armed && target)
            target->SetActive(false);
        armed = false;
    }
};

// A button that fills the screen under a panel that fills it too, as the shop lies under the
// card form.
class UiPanelTest : public ::testing::Test {
  protected:
    UiPanelTest() {
        Log::SetEcho(false);
        root = AddCanvas(engine)->gameObject();
        beneath = CountingButton("Beneath", root, {0, 0}, {1080, 1920});
        panel = Element("Panel", root, {0, 0}, {1080, 1920});
        modal = panel->AddComponent<ModalPanel>();
        // Shows the panel once. Only a panel that has been on screen shields what is beneath it,
        // so the closing tests depend on this frame.
        engine.Frame();
    }
    ~UiPanelTest() override { Log::SetEcho(true); }

    GameObject* Element(const std::string& name, GameObject* parent, Vector2 at, Vector2 size) {
        auto* object = engine.CreateObject(name, &parent->transform());
        object->transform().SetLocalPosition({at.x, at.y, 0});
        object->transform().SetSize(size);
        object->AddComponent<Image>();
        return object;
    }
    Button* CountingButton(const std::string& name, GameObject* parent, Vector2 at = {0, 0},
                           Vector2 size = {200, 100}) {
        auto* button = Element(name, parent, at, size)->AddComponent<Button>();
        button->onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    // Only queues the two events, so the caller must run the frame. TapAt runs it by itself.
    void Press(Vector2 at) {
        engine.input().Push({PointerPhase::Began, at});
        engine.input().Push({PointerPhase::Ended, at});
    }
    EventSystem& events() { return engine.GetService<EventSystem>(); }

    Engine engine;
    GameObject* root = nullptr;
    Button* beneath = nullptr;
    GameObject* panel = nullptr;
    ModalPanel* modal = nullptr;
    std::vector<std::string> clicks;
    // Inside both full-screen elements, so whichever of them is on top gets the press.
    const Vector2 spot{270, 300};
};

TEST_F(UiPanelTest, APanelThatClosesBeforeThePressesOfItsFrameStillTakesThem) {
    // An answer from the network closes the form in the delivery step; the player's second tap
    // on it is handled in the input step of the same frame.
    bool closeNow = false;
    engine.AddFrameHook(FrameStep::Deliver, [&] {
        // The hook stays registered for later frames. The exchange clears the flag while reading
        // it, so the panel is closed only once.
        if (std::exchange(closeNow, false))
            panel->SetActive(false);
    });
    closeNow = true;
    Press(spot);
    engine.Frame();
    EXPECT_TRUE(clicks.empty()) << "the tap fell through to what lay beneath";
    TapAt(engine, spot);
    EXPECT_EQ(clicks, std::vector<std::string>{"Beneath"}) << "one frame later it is the board's";
}

TEST_F(UiPanelTest, APanelThatClosesAfterThePressesOfItsFrameTakesThoseOfTheNext) {
    // Gone in the per-frame step, it was never off the screen in a picture the player saw
    // before the next frame's presses.
    auto* hider = engine.CreateObject("Hider")->AddComponent<HideInUpdate>();
    hider->target = panel;
    engine.Frame();
    // Update comes after the input step, so the panel disappears in a frame that has no press
    // waiting. The first TapAt then runs the next frame and is still held back, and the second one
    // gets through.
    hider->armed = true;
    engine.Frame();
    ASSERT_FALSE(panel->activeSelf());
    TapAt(engine, spot);
    EXPECT_TRUE(clicks.empty());
    TapAt(engine, spot);
    EXPECT_EQ(clicks, std::vector<std::string>{"Beneath"});
}

TEST_F(UiPanelTest, OnlyThePanelsRectangleIsShieldedAndAPanelNeverDrawnShieldsNothing) {
    // A small dialog: a press beside it, in the frame it closes, is the player's own.
    panel->transform().SetSize({400, 400});
    bool closeNow = true;
    engine.AddFrameHook(FrameStep::Deliver, [&] {
        if (std::exchange(closeNow, false))
            panel->SetActive(false);
    });
    // At half scale the panel covers x 170 to 370 and y 380 to 580, so this press is outside it.
    Press({20, 20});
    engine.Frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"Beneath"});
    // Shown and hidden within one frame: no picture ever showed it.
    clicks.clear();
    engine.AddFrameHook(FrameStep::Deliver, [&] {
        if (panel->activeSelf())
            return;
        panel->SetActive(true);
        panel->SetActive(false);
    });
    engine.Frame();
    TapAt(engine, spot);
    EXPECT_EQ(clicks, std::vector<std::string>{"Beneath"});
}

TEST_F(UiPanelTest, EscapeAndEnterPressTheTopmostPanelsButtonsThatAreOnScreen) {
    Button* hiddenClose = CountingButton("HiddenClose", panel, {0, 300});
    hiddenClose->gameObject()->SetActive(false);
    // The list is searched for a button that can be pressed: HiddenClose comes first but is
    // inactive, so Escape ends up on Close.
    modal->closeButtons = {hiddenClose, CountingButton("Close", panel, {0, 200})};
    modal->mainButtons = {CountingButton("Main", panel, {0, -200})};
    // A dialog over the panel, on a canvas of a higher order.
    auto* upperCanvas = engine.CreateObject("Upper")->AddComponent<Canvas>();
    upperCanvas->sortingOrder = 5;
    GameObject* dialog = Element("Dialog", upperCanvas->gameObject(), {0, 0}, {600, 400});
    auto* upper = dialog->AddComponent<ModalPanel>();
    Button* ok = CountingButton("Ok", dialog);
    // Added after the recording listener, so "Ok" is noted and then the dialog hides. The lower
    // panel becomes the topmost at once, without a frame in between.
    ok->onClick.AddListener([dialog] { dialog->SetActive(false); });
    upper->closeButtons = {ok};
    engine.Frame();
    EXPECT_EQ(events().TopmostPanel(), upper);
    // The key is not handed down to the panel below, although that one has a main button.
    EXPECT_FALSE(events().PressKey(Key::Enter)) << "the dialog has no main button";
    EXPECT_TRUE(events().PressKey(Key::Escape));
    EXPECT_EQ(clicks, std::vector<std::string>{"Ok"});
    EXPECT_EQ(events().TopmostPanel(), modal);
    EXPECT_TRUE(events().PressKey(Key::Enter));
    // Close only records its name and leaves the panel open, so the checks below still work on the
    // same panel.
    EXPECT_TRUE(events().PressKey(Key::Escape));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Ok", "Main", "Close"}));
    modal->mainButtons.front()->interactable = false;
    EXPECT_FALSE(events().PressKey(Key::Enter)) << "a blocked main button is not pressed";
    panel->SetActive(false);
    EXPECT_EQ(events().TopmostPanel(), nullptr);
    EXPECT_FALSE(events().PressKey(Key::Escape));
}

TEST_F(UiPanelTest, TabWalksTheFieldsTopToBottomAndShiftTabBack) {
    auto field = [&](const std::string& name, float y, bool interactable = true) {
        auto* f = Element(name, panel, {0, y}, {600, 100})->AddComponent<InputField>();
        f->interactable = interactable;
        return f;
    };
    // Made out of screen order, as a scene that moves one row last to draw it on top does.
    InputField* bottom = field("Bottom", -300);
    InputField* top = field("Top", 300);
    field("Blocked", 100, false);
    InputField* middle = field("Middle", 0);
    engine.Frame();
    auto focused = [&] { return events().currentSelectedGameObject(); };
    // Nothing is selected at first, so the first Tab goes to the top field. The walk wraps at both
    // ends, from Bottom to Top and back with ShiftTab, and passes over Blocked at y = 100 because
    // it is not interactable.
    const std::vector<std::pair<Key, InputField*>> walk = {
        {Key::Tab, top},         {Key::Tab, middle},      {Key::Tab, bottom},   {Key::Tab, top},
        {Key::ShiftTab, bottom}, {Key::ShiftTab, middle}, {Key::ShiftTab, top},
    };
    for (const auto& [key, expected] : walk) {
        EXPECT_TRUE(events().PressKey(key));
        EXPECT_EQ(focused(), expected->gameObject()) << expected->gameObject()->name;
        EXPECT_TRUE(expected->isFocused());
    }
}

TEST_F(UiPanelTest, AFocusedFieldShowsItsMarkAndABlinkingCaret) {
    GameObject* row = Element("Row", panel, {0, 0}, {600, 100});
    auto* input = row->AddComponent<InputField>();
    input->textComponent = engine.CreateObject("Text", &row->transform())->AddComponent<Text>();
    GameObject* mark = engine.CreateObject("Focus", &row->transform());
    mark->SetActive(false);
    input->focusMark = mark;
    input->SetText("ab");
    engine.Frame();
    EXPECT_EQ(input->textComponent->text, "ab");
    // Selects the row object that holds the InputField, not the field component or its text child.
    events().SetSelectedGameObject(row);
    engine.Frame();
    EXPECT_TRUE(mark->activeSelf());
    EXPECT_EQ(input->textComponent->text, "ab|");
    EXPECT_EQ(input->text(), "ab") << "the caret is drawn, not typed";
    // The extra 0.05 seconds puts the check just past the change of the caret and not on it. One
    // blink time later it is past the next change, and the caret is back.
    engine.RunSeconds(InputField::kBlinkSeconds + 0.05);
    EXPECT_EQ(input->textComponent->text, "ab");
    engine.RunSeconds(InputField::kBlinkSeconds);
    EXPECT_EQ(input->textComponent->text, "ab|");
    // No frame runs before the checks, so losing the focus must remove the mark and the caret
    // immediately. The caret was visible just before, so its absence is not the blink.
    events().SetSelectedGameObject(nullptr);
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_EQ(input->textComponent->text, "ab");
}

}  // namespace
}  // namespace engine
