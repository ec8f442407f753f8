/*
 * Drives DragController along two routes: direct calls to OnBeginDrag, OnDrag and OnEndDrag, and
 * pointer hooks on an object where a press must travel some distance before it counts as a drag.
 * Listeners registered in the fixtures append each reported vector to lists, which the tests
 * compare with the controller's own fields. Nothing clears those lists during a test, so their
 * sizes are totals over all gestures made so far. A gesture has to open with a begin or a press,
 * because directions are measured from the position recorded there.
 */
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/UI/EventSystem.h"
#include "Shell/Input/DragController.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

using engine::PointerEvent;
using engine::PointerPhase;
using engine::Vector3;

namespace {

// The phase stays Moved even when the event is handed to OnBeginDrag or OnEndDrag; the handler
// being called decides the step of the gesture.
PointerEvent At(float x, float y) {
    return PointerEvent{PointerPhase::Moved, {x, y}, 0, true};
}

class DragTest : public ShellFixture {
  protected:
    void SetUp() override {
        // Assigned before the base SetUp runs, so that the Drag object exists when Find looks it
        // up below.
        build = [](engine::Engine& e) { e.CreateObject("Drag")->AddComponent<DragController>(); };
        ShellFixture::SetUp();
        Frames(1);
        drag = engine().Find("Drag")->GetComponent<DragController>();
        drag->mainDrag.AddListener([this](Vector3 d) { directions.push_back(d); });
        drag->dragStart.AddListener([this](Vector3 p) { starts.push_back(p); });
        drag->dragEnd.AddListener([this](Vector3 p) { ends.push_back(p); });
    }
    DragController* drag = nullptr;
    std::vector<Vector3> directions, starts, ends;
};

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// The direction has length one before the constraint is applied: (100,100) to (200,200) gives (h,
// h) with h = 0.7071. UniDirectional moves the screen's y into z, while the single-axis modes zero
// the other component and do not stretch the rest back to length one. No movement gives a zero
// vector, and that is still reported to the listeners.
TEST_F(DragTest, DirectionsFollowTheAxisConstraint) {
    struct Case {
        TypeOfControls type;
        engine::Vector2 to;
        Vector3 expected;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {TypeOfControls::UniDirectional, {100, 200}, {0, 0, 1}},
        {TypeOfControls::UniDirectional, {200, 200}, {h, 0, h}},
        {TypeOfControls::OnlyHorizontal, {200, 200}, {h, 0, 0}},
        {TypeOfControls::OnlyVertical, {200, 200}, {0, h, 0}},
        {TypeOfControls::OnlyHorizontal, {100, 100}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        drag->typeControls = c.type;
        // Beginning again at (100,100) resets the reference position, so the drag of the previous
        // case cannot bend this one.
        drag->OnBeginDrag(At(100, 100));
        drag->OnDrag(At(c.to.x, c.to.y));
        ASSERT_FALSE(directions.empty());
        ExpectNear(directions.back(), c.expected);
        ExpectNear(drag->directionMain, c.expected);
    }
    EXPECT_EQ(starts.size(), 5u);
    ExpectNear(starts[0], {100, 100, 0});
}

// The first drag pulls lastPosition from 0 to only 4, although the pointer is at 60. The second
// drag to 2 is therefore 2 - 4 = -2, which normalizes to -1; measured from the press point it
// would have been +1.
TEST_F(DragTest, DirectionIsMeasuredFromATrailingPosition) {
    drag->OnBeginDrag(At(0, 0));
    drag->OnDrag(At(60, 0));
    // Moves a frame's time times four of the way (1/60 * 4 of 60 pixels = 4 pixels).
    EXPECT_NEAR(drag->lastPosition.x, 4, 1e-3);
    drag->OnDrag(At(2, 0));
    // Back behind the trailing point.
    ExpectNear(directions.back(), {-1, 0, 0});
    // The end event carries the pointer's position of 2, not the trailing one.
    drag->OnEndDrag(At(2, 0));
    ASSERT_EQ(ends.size(), 1u);
    ExpectNear(ends[0], {2, 0, 0});
}

// The begin call accepts an unknown constraint; the exception comes from OnDrag, before any
// mainDrag listener is reached.
TEST_F(DragTest, UndefinedConstraintRaisesBeforeAnyEvent) {
    drag->typeControls = static_cast<TypeOfControls>(7);
    drag->OnBeginDrag(At(0, 0));
    EXPECT_THROW(drag->OnDrag(At(10, 0)), std::out_of_range);
    EXPECT_TRUE(directions.empty());
}

// SetMovingStatus(false) clears directionMain only when a UiManager is in the Play state. Passing
// true leaves the direction alone, and the reset itself raises no mainDrag event, which the event
// count taken just before it proves.
TEST_F(DragTest, ReleaseInPlayResetsTheDirectionOnly) {
    drag->OnBeginDrag(At(0, 0));
    drag->OnDrag(At(10, 0));
    drag->SetMovingStatus(false);
    // Outside play nothing changes.
    ExpectNear(drag->directionMain, {1, 0, 0});

    auto* ui = engine().CreateObject("UiManager")->AddComponent<UiManager>();
    ui->stGame = GameState::Play;
    drag->SetMovingStatus(true);
    ExpectNear(drag->directionMain, {1, 0, 0});
    const size_t events = directions.size();
    drag->SetMovingStatus(false);
    ExpectNear(drag->directionMain, {0, 0, 0});
    EXPECT_EQ(directions.size(), events);
}

// Adds a second controller beside a PointerHooks component on the same object, so gestures arrive
// as pointer events. Its lists are separate from those of the base fixture, whose controller stays
// in the scene.
class HookedDragTest : public DragTest {
  protected:
    void SetUp() override {
        DragTest::SetUp();
        auto* o = engine().CreateObject("Hooked");
        hooks = o->AddComponent<engine::PointerHooks>();
        hooked = o->AddComponent<DragController>();
        // Needed for the hooks to start drags at all; a controller left without an event system
        // ignores them.
        hooked->eventSys = &engine().GetService<engine::EventSystem>();
        hooked->typeControls = TypeOfControls::UniDirectional;
        hooked->mainDrag.AddListener([this](Vector3 d) { seen.push_back(d); });
        hooked->dragStart.AddListener([this](Vector3 p) { begun.push_back(p); });
        hooked->dragEnd.AddListener([this](Vector3 p) { ended.push_back(p); });
    }
    void Press(float x, float y) {
        hooks->onPointerDown.Invoke(PointerEvent{PointerPhase::Began, {x, y}, 0, true});
    }
    void Move(float x, float y) { hooks->onDrag.Invoke(At(x, y)); }
    void Release(float x, float y) {
        hooks->onPointerUp.Invoke(PointerEvent{PointerPhase::Ended, {x, y}, 0, true});
    }
    engine::PointerHooks* hooks = nullptr;
    DragController* hooked = nullptr;
    std::vector<Vector3> seen, begun, ended;
};

TEST_F(HookedDragTest, APlainTapOrAJitterIsNoDrag) {
    Press(10, 10);
    Release(10, 10);
    // Wobbling inside the threshold while pressed is still a tap.
    Press(10, 10);
    Move(14, 16);
    // Exactly the threshold away from the press is still a tap, so only a strictly longer distance
    // starts a drag.
    Move(10, 10 + engine::EventSystem::kDragThreshold);
    Release(12, 12);
    EXPECT_TRUE(begun.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(ended.empty());
}

// The move to 15 is 5 pixels from the press and reports nothing. The move to 50 crosses the
// threshold and raises both the start, placed at the press point, and the first direction; the
// move to 90 adds the second.
TEST_F(HookedDragTest, MovingPastTheThresholdDragsFromThePressPoint) {
    Press(10, 10);
    Move(10, 15);
    Move(10, 50);
    Move(10, 90);
    Release(10, 90);
    ASSERT_EQ(begun.size(), 1u);
    ExpectNear(begun[0], {10, 10, 0});
    ASSERT_EQ(seen.size(), 2u);
    ExpectNear(seen[0], {0, 0, 1});
    ASSERT_EQ(ended.size(), 1u);
    ExpectNear(ended[0], {10, 90, 0});
    // The next press starts over: a tap after a drag reports nothing more.
    Press(40, 40);
    Release(40, 40);
    EXPECT_EQ(begun.size(), 1u);
    EXPECT_EQ(ended.size(), 1u);
}

// Without a press there is no point to measure from, so even an 80 pixel jump starts nothing and
// the release ends nothing.
TEST_F(HookedDragTest, MovesWithoutAPressAreIgnored) {
    Move(10, 90);
    Release(10, 90);
    EXPECT_TRUE(begun.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(ended.empty());
}

TEST_F(DragTest, WithoutAnEventSystemTheElementTakesNoDrags) {
    auto* o = engine().CreateObject("Unset");
    auto* hooks = o->AddComponent<engine::PointerHooks>();
    auto* unset = o->AddComponent<DragController>();
    std::vector<Vector3> seen;
    unset->dragStart.AddListener([&](Vector3 p) { seen.push_back(p); });
    hooks->onPointerDown.Invoke(PointerEvent{PointerPhase::Began, {10, 10}, 0, true});
    // This move is 80 pixels long, twice the 40 that start a drag in the hooked fixture, so
    // distance is not what holds the drag back.
    hooks->onDrag.Invoke(At(10, 90));
    EXPECT_TRUE(seen.empty());
}

}  // namespace
