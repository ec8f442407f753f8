#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Support/UiCanvas.h"

namespace engine {
namespace {

using namespace testing_support;

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// A canvas with a top-left-pivoted, doubled panel off the centre and a small centred child in
// it, so every layout rule (offset from the parent's centre, pivot, scale of self and children,
// canvas scale) moves at least one number.
class UiLayoutTest : public ::testing::Test {
  protected:
    UiLayoutTest() {
        canvas = AddCanvas(engine);
        root = canvas->gameObject();
        panel = engine.CreateObject("Panel", &root->transform());
        panel->transform().SetLocalPosition({100, -200, 0});
        panel->transform().SetSize({400, 300});
        panel->transform().SetPivot({0, 1});
        panel->transform().SetLocalScale({2, 2, 1});
        child = engine.CreateObject("Child", &panel->transform());
        child->transform().SetLocalPosition({10, 20, 0});
        child->transform().SetSize({50, 50});
    }
    void SetScreen(int width, int height) {
        engine.input().screenWidth = width;
        engine.input().screenHeight = height;
    }

    Engine engine;
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* child = nullptr;
};

struct ScreenCase {
    int width, height;
    float scale;
    Rect canvasRect, panelRect, childRect;
};

TEST_F(UiLayoutTest, RectanglesFollowTheCanvasScaleAtEveryScreenSize) {
    const std::vector<ScreenCase> cases = {
        // Half the reference size: every canvas unit is half a pixel.
        {540, 960, 0.5f, {0, 0, 540, 960}, {320, 80, 400, 300}, {505, 225, 50, 50}},
        {1080, 1920, 1, {0, 0, 1080, 1920}, {640, 160, 800, 600}, {1010, 450, 100, 100}},
        // A taller screen matches the width and centres the canvas vertically.
        {1080, 2400, 1, {0, 240, 1080, 1920}, {640, 400, 800, 600}, {1010, 690, 100, 100}},
        // A wider screen than the reference shape overflows top and bottom equally.
        {1080, 1080, 1, {0, -420, 1080, 1920}, {640, -260, 800, 600}, {1010, 30, 100, 100}},
    };
    for (const auto& c : cases) {
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        SetScreen(c.width, c.height);
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale) << at;
        ExpectRect(canvas->ScreenRect(root->transform()), c.canvasRect, at + " canvas");
        ExpectRect(canvas->ScreenRect(panel->transform()), c.panelRect, at + " panel");
        ExpectRect(canvas->ScreenRect(child->transform()), c.childRect, at + " child");
    }
}

TEST_F(UiLayoutTest, ScaleMultipliesSizeAndChildOffsets) {
    EXPECT_EQ(canvas->PixelsPerUnit(root->transform()), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(canvas->PixelsPerUnit(panel->transform()), (Vector2{1, 1}));
    // The canvas object's own transform does not move or scale it: it is the screen's root.
    root->transform().SetLocalPosition({300, 300, 0});
    root->transform().SetSize({10, 10});
    ExpectRect(canvas->ScreenRect(root->transform()), {0, 0, 540, 960}, "canvas");

    child->transform().SetLocalScale({1, 3, 1});
    ExpectRect(canvas->ScreenRect(child->transform()), {505, 175, 50, 150}, "stretched child");
}

TEST_F(UiLayoutTest, MirroredElementKeepsAPositiveRectangle) {
    child->transform().SetLocalScale({-1, 1, 1});
    const Rect rect = canvas->ScreenRect(child->transform());
    ExpectRect(rect, {505, 225, 50, 50}, "mirrored about its centred pivot");
    EXPECT_TRUE(rect.Contains(rect.Center()));
}

TEST_F(UiLayoutTest, OfFindsTheNearestCanvas) {
    auto* popup = engine.CreateObject("Popup", &panel->transform());
    auto* inner = popup->AddComponent<Canvas>();
    auto* label = engine.CreateObject("Label", &popup->transform());
    auto* world = engine.CreateObject("CoinFace");

    EXPECT_EQ(Canvas::Of(root->transform()), canvas);
    EXPECT_EQ(Canvas::Of(child->transform()), canvas);
    EXPECT_EQ(Canvas::Of(label->transform()), inner);
    EXPECT_EQ(Canvas::Of(popup->transform()), inner);
    EXPECT_EQ(Canvas::Of(world->transform()), nullptr);
    // A nested canvas is a root of its own: centred on the screen, not on its parent.
    ExpectRect(inner->ScreenRect(label->transform()), {245, 455, 50, 50}, "label");
}

TEST_F(UiLayoutTest, ACanvasRoutesPressesToTheUi) {
    auto* image = child->AddComponent<Image>();
    ASSERT_NE(image, nullptr);
    // No service was asked for: the canvas alone must have installed the UI handler.
    engine.input().Push({PointerPhase::Began, {530, 250}});
    engine.Frame();
    EXPECT_TRUE(engine.input().pointerOverUi);
    EXPECT_EQ(engine.GetService<EventSystem>().RaycastAll({530, 250}),
              (std::vector<GameObject*>{child}));
}

}  // namespace
}  // namespace engine
