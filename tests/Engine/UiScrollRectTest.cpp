/*
 * Checks that a scroll list moves its content by drags and script calls, keeps it within its ends
 * and leaves row clicks intact. Drags are in screen pixels and content positions in canvas units,
 * so each pixel moves the content two units. The content's y runs from 200 at the top to 1000 at
 * the bottom, a range of 1200 - 400 = 800 units, and normalizedPosition.y falls from 1 to 0 along
 * it. Row buttons record their names, which shows whether a press became a click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ScrollRect.h"
#include "Support/UiCanvas.h"

namespace engine {
namespace {

using namespace testing_support;

// On the 540 x 960 screen (half a pixel per canvas unit): a 400 x 400 list at the centre,
// screen y 380..580, whose 1200-tall content hangs from its top edge with three 200-tall rows
// from the top down. The rows are narrower than the list, so its bare background shows at the
// left (screen x 180).
class UiScrollRectTest : public ::testing::Test {
  protected:
    UiScrollRectTest() {
        auto* root = AddCanvas(engine)->gameObject();
        list = engine.CreateObject("List", &root->transform());
        list->transform().SetSize({400, 400});
        list->AddComponent<Image>();
        scroll = list->AddComponent<ScrollRect>();
        content = engine.CreateObject("Content", &list->transform());
        content->transform().SetSize({400, 1200});
        content->transform().SetPivot({0.5f, 1});
        // With the pivot on its top edge, y = 200 puts that edge on the list's top, half of 400
        // above the centre.
        content->transform().SetLocalPosition({0, 200, 0});
        scroll->content = content;
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Row" + std::to_string(i);
            auto* row = engine.CreateObject(name, &content->transform());
            // Offsets count from the content's centre, 600 below its top: Row0 at 500 is centred
            // 100 below the top. On screen the rows start out centred at y 530, 430 and 330.
            row->transform().SetLocalPosition({0, 500.0f - 200 * i, 0});
            row->transform().SetSize({200, 200});
            row->AddComponent<Image>();
            // The name is captured by value because the loop's string is gone by the time a click
            // comes.
            row->AddComponent<Button>()->onClick.AddListener(
                [this, name] { clicks.push_back(name); });
        }
    }
    void Drag(Vector2 from, Vector2 to, bool release = true) {
        DragAcross(engine, from, to, release);
    }
    float ContentY() const { return content->transform().localPosition().y; }

    Engine engine;
    GameObject* list = nullptr;
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
    std::vector<std::string> clicks;
    // The list spans x 170..370 and the rows x 220..320, so a press here reaches the list and no
    // button.
    const Vector2 bare{180, 500};
};

TEST_F(UiScrollRectTest, DragMovesTheContentAndClampsAtBothEnds) {
    struct Step {
        const char* what;
        float dragY;  // screen pixels
        float contentY;
        float normalizedY;
    };
    // Steps build on each other, so their order matters. Up 50 pixels is 100 units: y goes from
    // 200 to 300, and 1 - 100 / 800 = 0.875. The next step would reach 2300 and stops at 1000.
    const std::vector<Step> steps = {
        {"up a little", 50, 300, 0.875f},
        {"up past the bottom end", 1000, 1000, 0},
        {"down a little", -100, 800, 0.25f},
        {"down past the top", -5000, 200, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Drag(bare, bare + Vector2{0, s.dragY});
        EXPECT_FLOAT_EQ(ContentY(), s.contentY);
        EXPECT_NEAR(scroll->normalizedPosition.y, s.normalizedY, 1e-5f);
    }
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiScrollRectTest, OnlyEnabledAxesMove) {
    Drag(bare, bare + Vector2{60, 20});
    // The 20 pixels up became 40 units; the 60 sideways were dropped because horizontal scrolling
    // is still off.
    EXPECT_EQ(content->transform().localPosition(), (Vector3{0, 240, 0}));

    // Twice as wide as the list: it may move left until its right edge meets the list's.
    content->transform().SetSize({800, 1200});
    scroll->horizontal = true;
    scroll->vertical = false;
    Drag(bare, bare + Vector2{-1000, 300});
    // The 800 wide content exceeds the list by 400, or 200 on each side of its centred pivot, so x
    // stops at -200. With vertical off, y keeps the 240 from the first drag.
    EXPECT_EQ(content->transform().localPosition(), (Vector3{-200, 240, 0}));
    EXPECT_FLOAT_EQ(scroll->normalizedPosition.x, 1);
}

TEST_F(UiScrollRectTest, DragThatBeginsOnARowScrollsAndDoesNotClickIt) {
    Drag({270, 530}, {270, 545});
    // 15 pixels up are 30 units, from 200 to 230.
    EXPECT_FLOAT_EQ(ContentY(), 230);
    EXPECT_TRUE(clicks.empty()) << "past the drag threshold the release is no click";

    // This moves 3 across and 4 up, 5 pixels in all, which stays under the threshold that the 15
    // pixel drag passed.
    Drag({270, 530}, {273, 534});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Row0"})) << "a jitter is still a click";
}

TEST_F(UiScrollRectTest, RowsScrolledOutOfTheViewportTakeNoPresses) {
    const Vector2 row2{270, 330};  // inside the content, below the list
    auto& events = engine.GetService<EventSystem>();
    EXPECT_FALSE(events.ClickAt(row2));
    EXPECT_TRUE(clicks.empty());

    // 100 pixels up bring Row2 from y 330 to 430, inside the list's 380..580, and carry Row0 from
    // 530 to 630, above it.
    Drag(bare, bare + Vector2{0, 100});
    EXPECT_TRUE(events.ClickAt({270, 430}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Row2"}));
    EXPECT_FALSE(events.ClickAt({270, 630})) << "Row0 went above the list";
}

TEST_F(UiScrollRectTest, ShortContentStaysPinnedToTheTop) {
    content->transform().SetSize({400, 200});
    content->transform().SetLocalPosition({0, 0, 0});
    Drag(bare, bare + Vector2{0, -80});
    // Content shorter than the list has no range to scroll, so a drag downwards from y = 0 still
    // ends with the top edges aligned at 200.
    EXPECT_FLOAT_EQ(ContentY(), 200);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition.y, 1);
}

TEST_F(UiScrollRectTest, ScriptsScrollInContentUnitsOrByPosition) {
    scroll->ScrollBy({0, 300});
    EXPECT_FLOAT_EQ(ContentY(), 500);
    // 300 of the 800 units are scrolled, and 1 - 300 / 800 = 0.625.
    EXPECT_NEAR(scroll->normalizedPosition.y, 0.625f, 1e-5f);
    scroll->SetNormalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(ContentY(), 1000);
    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_FLOAT_EQ(ContentY(), 600);

    engine.Destroy(content);
    engine.Frame();
    // With the content destroyed, the script calls and the drag must do nothing, so the position
    // keeps the 0.5 set before.
    scroll->ScrollBy({0, 100});
    scroll->SetNormalizedPosition({0, 1});
    Drag(bare, bare + Vector2{0, 50});
    EXPECT_NEAR(scroll->normalizedPosition.y, 0.5f, 1e-5f) << "without content nothing moves";
}

}  // namespace
}  // namespace engine
