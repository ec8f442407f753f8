/*
 * Feeds pointer events to the engine's input and checks what the static queries of InputController
 * and Extensions make of them: touch records, mouse buttons, named buttons and a pointer over the
 * UI. A test pushes an event, runs a frame and then asks, since the answers hold for one frame.
 * Without a touch screen the mouse stands in as a single touch; with one, the finger is reported
 * instead. Relaunch starts a new game, which must carry over neither a held pointer nor the touch
 * screen switch.
 */
#include <stdexcept>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Shell/Input/InputController.h"
#include "Shell/Input/SimulateTouchWithMouse.h"
#include "Shell/Screens/Extensions.h"
#include "Support/GameFixture.h"

using engine::PointerEvent;
using engine::PointerPhase;

namespace {

class TouchTest : public ShellFixture {
  protected:
    // Queues one event of pointer 0, flagged as the mouse, and runs the frame that lets the
    // queries see it. Two calls therefore land in two different frames.
    void Mouse(PointerPhase phase, engine::Vector2 at) {
        engine().input().Push(PointerEvent{phase, at, 0, true});
        Frames(1);
    }
};

TEST_F(TouchTest, NoMouseActivityGivesNoTouch) {
    Frames(2);
    EXPECT_FALSE(InputController::touchSupported());
    EXPECT_EQ(InputController::TouchCount(), 0);
    EXPECT_TRUE(InputController::Touches().empty());
    // An index at or past TouchCount throws instead of giving an empty record, so a caller has to
    // check the count first.
    EXPECT_THROW(InputController::GetTouch(0), std::logic_error);
}

TEST_F(TouchTest, MouseMakesOneTouchThroughItsPhases) {
    Mouse(PointerPhase::Began, {100, 200});
    ASSERT_EQ(InputController::TouchCount(), 1);
    TouchRecord t = InputController::GetTouch(0);
    EXPECT_EQ(t.phase, PointerPhase::Began);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.tapCount, 1);
    EXPECT_EQ(t.type, TouchType::Indirect);
    EXPECT_EQ(t.position, (engine::Vector2{100, 200}));
    EXPECT_THROW(InputController::GetTouch(1), std::logic_error);

    // A frame without events while the button is held: the touch lives on, but Began must not
    // repeat.
    Frames(1);
    EXPECT_EQ(InputController::GetTouch(0).phase, PointerPhase::Stationary);

    Mouse(PointerPhase::Moved, {101, 200});
    t = InputController::GetTouch(0);
    EXPECT_EQ(t.phase, PointerPhase::Moved) << "one pixel is enough to move";
    // The delta is taken from the previous position: x 101 - 100 = 1, y unchanged.
    EXPECT_EQ(t.deltaPosition, (engine::Vector2{1, 0}));
    EXPECT_EQ(InputController::Touches().size(), 1u);

    Mouse(PointerPhase::Ended, {101, 200});
    EXPECT_EQ(InputController::GetTouch(0).phase, PointerPhase::Ended);
    // Ended is visible for one frame only; the frame after it has no touch left.
    Frames(1);
    EXPECT_EQ(InputController::TouchCount(), 0);
}

TEST_F(TouchTest, QueriesInOneFrameShareTheTouch) {
    Mouse(PointerPhase::Began, {50, 50});
    const TouchRecord first = InputController::GetTouch(0);
    // The pointer moves again before the frame ends: this frame's touch stays as it was.
    engine().input().Note(PointerEvent{PointerPhase::Moved, {300, 300}, 0, true});
    const TouchRecord second = InputController::GetTouch(0);
    EXPECT_EQ(second.position, first.position);
    EXPECT_EQ(second.phase, PointerPhase::Began);
}

TEST_F(TouchTest, ANewGameStartsWithoutTheLastGamesPointer) {
    Mouse(PointerPhase::Began, {100, 100});
    ASSERT_EQ(InputController::TouchCount(), 1);
    // The button is still down here, so a pointer kept from the old game would count as a touch.
    Relaunch();
    Frames(1);
    EXPECT_EQ(InputController::TouchCount(), 0);
}

TEST_F(TouchTest, ATouchScreenIsTheEnginesOwnAndANewGameStartsWithoutOne) {
    engine().input().touchSupported = true;
    engine().input().Push(PointerEvent{PointerPhase::Began, {40, 60}, 3, false});
    engine().input().Push(PointerEvent{PointerPhase::Began, {300, 500}, 0, true});
    Frames(1);
    EXPECT_TRUE(InputController::touchSupported());
    ASSERT_EQ(InputController::TouchCount(), 1) << "the finger, not the mouse";
    const TouchRecord t = InputController::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.type, TouchType::Direct);
    EXPECT_EQ(t.position, (engine::Vector2{40, 60}));

    Relaunch();
    Mouse(PointerPhase::Began, {300, 500});
    EXPECT_FALSE(InputController::touchSupported()) << "the switch was the last game's";
    ASSERT_EQ(InputController::TouchCount(), 1);
    EXPECT_EQ(InputController::GetTouch(0).type, TouchType::Indirect);
}

TEST_F(TouchTest, MouseButtonsAndNamedButtons) {
    Mouse(PointerPhase::Began, {10, 10});
    EXPECT_TRUE(InputController::GetMouseButtonDown(0));
    EXPECT_TRUE(InputController::GetMouseButton(0));
    EXPECT_FALSE(InputController::GetMouseButton(1));
    EXPECT_TRUE(InputController::GetButtonDown("Fire1"));
    EXPECT_FALSE(InputController::GetButton("Jump"));
    Mouse(PointerPhase::Ended, {10, 10});
    EXPECT_TRUE(InputController::GetMouseButtonUp(0));
    EXPECT_TRUE(InputController::GetButtonUp("Fire1"));
}

}  // namespace

namespace {

TEST_F(TouchTest, PointerOverUiFollowsTheEventSystem) {
    auto* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* panel = engine().CreateObject("Panel", &canvas->transform());
    // At one unit per pixel, 400 units centred on (270, 480) span x 70 to 470 and y 280 to 680,
    // which leaves (5, 5) outside.
    panel->transform().SetSize({400, 400});
    panel->AddComponent<engine::Image>();
    Frames(1);
    // The panel covers the middle of the screen (270, 480), not the corner.
    Mouse(PointerPhase::Began, {270, 480});
    EXPECT_TRUE(Extensions::IsPointerOverUi());
    // Releases the first press, so that the corner gets a press of its own.
    Mouse(PointerPhase::Ended, {270, 480});
    Mouse(PointerPhase::Began, {5, 5});
    EXPECT_FALSE(Extensions::IsPointerOverUi());
}

}  // namespace
