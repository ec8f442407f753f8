/*
 * Renders small 3D scenes and reads the picture at the points where the camera says things should
 * be. A test makes bodies and labels in the engine, Render draws the whole scene, ScreenOf
 * projects a world point through the camera, and AtWorld reads the pixel there. The camera's
 * projection is thus the yardstick for the renderer, and the first test holds Projector to it as
 * well. The scene lasts for a whole test, so loops destroy their bodies and run a frame before the
 * next round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Projector.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/UI/Graphic.h"
#include "Support/RenderScene.h"

namespace engine {
namespace {

using namespace testing_support;

// An unweighted sum from 0 to 765, enough to rank shades of one material.
int Brightness(Pixel p) {
    return p.r + p.g + p.b;
}

// Any two of these three colours differ by at least 170 levels in some channel, so comparing with
// a tolerance cannot mistake one for another.
constexpr Color kGold{0.95f, 0.75f, 0.2f, 1};
constexpr Color kGreen{0.2f, 0.8f, 0.3f, 1};
constexpr Color kBackground{0.1f, 0.12f, 0.2f, 1};

// The game's camera (above and behind the board, looking down 45 degrees) over an empty scene
// with a known background; discs are made on demand and pictures read at world points.
class RenderSceneTest : public ::testing::Test {
  protected:
    RenderSceneTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        camera = AddGameCamera(engine);
        camera->background = kBackground;
    }

    MeshRenderer* Body(MeshShape shape, Vector3 position, Vector3 scale, Color color,
                       Transform* parent = nullptr) {
        auto* object = engine.CreateObject("Body", parent);
        // The position is in world space even when a parent is given, while the scale is relative
        // to that parent.
        object->transform().SetPosition(position);
        object->transform().SetLocalScale(scale);
        auto* mesh = object->AddComponent<MeshRenderer>();
        mesh->shape = shape;
        mesh->material.color = color;
        return mesh;
    }
    MeshRenderer* Disc(Vector3 position, Color color = kGold, float diameter = 2) {
        // The diameter goes into X and Z and the thickness into Y, so the default disc reaches 1
        // unit from its centre and its top lies 0.05 above it.
        return Body(MeshShape::Disc, position, {diameter, 0.1f, diameter}, color);
    }
    Text* Label(const std::string& text, Vector3 position, Transform* parent = nullptr) {
        auto* object = engine.CreateObject("Label", parent);
        object->transform().SetPosition(position);
        auto* label = object->AddComponent<Text>();
        label->text = text;
        label->fontSize = 60;
        label->color = Color::Black();
        return label;
    }

    Picture Render() { return RenderOrEmpty(engine); }
    Vector2 ScreenOf(Vector3 world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Screen points count from the bottom, picture rows from the top.
    static Pixel At(const Picture& picture, Vector2 screen) {
        // In a picture 960 high, screen height 700 is row 260. Fractions are cut off, not rounded.
        return picture.At(static_cast<int>(screen.x), static_cast<int>(picture.height - screen.y));
    }
    Pixel AtWorld(const Picture& picture, Vector3 world) const {
        return At(picture, ScreenOf(world));
    }
    // How many pixels of this colour lie on the row and on the column through a screen point.
    static std::pair<int, int> Extent(const Picture& picture, Vector2 screen, Pixel color) {
        // The whole row and column are counted, not one connected run, so a second body of the
        // same colour on either line would spoil the measure.
        const int cx = static_cast<int>(screen.x);
        const int cy = static_cast<int>(picture.height - screen.y);
        int across = 0, down = 0;
        for (int x = 0; x < picture.width; ++x)
            across += Near(picture.At(x, cy), color);
        for (int y = 0; y < picture.height; ++y)
            down += Near(picture.At(cx, y), color);
        return {across, down};
    }
    // Looks at a square of 2 * halfSize + 1 pixels a side, 61 by 61 for a half size of 30. The
    // square is not clipped here, so the centre should stay at least that far from the picture's
    // edges.
    static int CountNear(const Picture& picture, Pixel color, Vector2 centre, int halfSize) {
        int count = 0;
        const int cx = static_cast<int>(centre.x);
        const int cy = static_cast<int>(picture.height - centre.y);
        for (int y = cy - halfSize; y <= cy + halfSize; ++y)
            for (int x = cx - halfSize; x <= cx + halfSize; ++x)
                count += Near(picture.At(x, y), color, 40);
        return count;
    }

    Engine engine;
    Camera* camera = nullptr;
};

TEST_F(RenderSceneTest, ProjectorAgreesWithTheCamera) {
    const std::vector<Vector3> points = {
        {0, 0, 0}, {3, 1, 2}, {-4, 0.5f, -3}, {2.5f, 4, 6}, {0, 8, -7}};
    for (bool orthographic : {false, true}) {
        camera->orthographic = orthographic;
        // A portrait and a landscape screen, so a mix-up of width and height in the aspect ratio
        // would show.
        for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 720}}) {
            // The camera takes its screen size from the engine's input while the projector is
            // given it directly; both must be the same for the results to be comparable.
            engine.input().screenWidth = width;
            engine.input().screenHeight = height;
            const Projector projector(*camera, width, height);
            for (const Vector3& p : points) {
                SCOPED_TRACE(testing::Message() << "ortho " << orthographic << " screen " << width
                                                << " point " << p.x << "," << p.y << "," << p.z);
                const Vector3 expected = camera->WorldToScreenPoint(p);
                const Vector3 actual = projector.ToScreen(p);
                EXPECT_NEAR(actual.x, expected.x, 1e-2f);
                EXPECT_NEAR(actual.y, expected.y, 1e-2f);
                // Depth has to agree as well as the place on screen, with a tighter limit.
                EXPECT_NEAR(actual.z, expected.z, 1e-3f);
            }
        }
    }
}

TEST_F(RenderSceneTest, EmptySceneIsTheCameraBackground) {
    const Picture picture = Render();
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
    // 539 and 959 are the last column and row, so opposite corners are covered along with the
    // middle.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{539, 959}, std::pair{270, 480}})
        EXPECT_TRUE(Near(picture.At(x, y), ToPixel(kBackground)));
}

TEST_F(RenderSceneTest, DiscShowsItsColourWhereTheCameraPutsItsCentre) {
    const Vector3 where{1.5f, 0.5f, 2};
    Disc(where);
    const Picture picture = Render();
    EXPECT_TRUE(Near(AtWorld(picture, where), ToPixel(kGold)));
    // The rest of the screen is left alone.
    EXPECT_TRUE(Near(AtWorld(picture, {-3, 0, -2}), ToPixel(kBackground)));
}

struct MoveCase {
    const char* what;
    Vector3 position;
    Vector3 euler;
    bool throughParent;
};

TEST_F(RenderSceneTest, MovedOrTiltedDiscIsDrawnAtItsNewPlace) {
    const std::vector<MoveCase> cases = {
        {"slid along the board", {2.5f, 0, 1.5f}, {0, 0, 0}, false},
        {"lifted and tilted in flight", {-2, 2, -1}, {30, 0, 25}, false},
        {"carried by its parent", {1, 1, -2}, {0, 40, 0}, true},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* holder = engine.CreateObject("Holder");
        MeshRenderer* disc = Disc({0, 0, 0}, kGold, 1.2f);
        // Both are still at the origin here, so attaching the disc does not move it.
        disc->transform()->SetParent(&holder->transform());
        const Picture before = Render();
        // Shows that the disc really was drawn at the origin; without this, finding background
        // there later would prove nothing.
        ASSERT_TRUE(Near(AtWorld(before, {0, 0, 0}), ToPixel(kGold)));

        if (c.throughParent) {
            holder->transform().SetPosition(c.position);
            holder->transform().SetEulerAngles(c.euler);
        } else {
            disc->transform()->SetPosition(c.position);
            disc->transform()->SetEulerAngles(c.euler);
        }
        // Asking the disc for its world position serves both ways of moving it, by itself or
        // through its parent.
        const Vector3 now = disc->transform()->position();
        const Picture after = Render();
        EXPECT_TRUE(Near(AtWorld(after, now), ToPixel(kGold)));
        EXPECT_TRUE(Near(AtWorld(after, {0, 0, 0}), ToPixel(kBackground)));
        // The disc is a child of the holder and goes with it, so the next round starts with an
        // empty board.
        engine.Destroy(holder);
        engine.Frame();
    }
}

TEST_F(RenderSceneTest, DiscOutlineFollowsItsRotationAndScale) {
    MeshRenderer* disc = Disc({0, 0, 0});
    const Vector2 centre = ScreenOf({0, 0, 0});
    const auto [flatAcross, flatDown] = Extent(Render(), centre, ToPixel(kGold));
    // Lying on the board, seen from 45 degrees above: an ellipse flatter than it is wide.
    EXPECT_GT(flatAcross, 100);
    // From 45 degrees a flat circle looks about 0.71 times as deep as it is wide; the limit of
    // 0.85 leaves room for perspective and the coin's thickness.
    EXPECT_LT(flatDown, flatAcross * 0.85f);

    // Turned to face the camera: round.
    disc->transform()->SetEulerAngles({-45, 0, 0});
    // The disc turns about its own centre, so its distance stays the same and the width should
    // match that of the flat one.
    const auto [facingAcross, facingDown] = Extent(Render(), centre, ToPixel(kGold));
    EXPECT_NEAR(facingDown, facingAcross, facingAcross * 0.1f);
    EXPECT_NEAR(facingAcross, flatAcross, flatAcross * 0.1f);

    // Squashed to half its width: half as wide on screen, as deep as before.
    disc->transform()->SetEulerAngles({0, 0, 0});
    // X goes from 2 to 1 and Z stays at 2, so the row count should halve and the column count
    // should hold.
    disc->transform()->SetLocalScale({1, 0.1f, 2});
    const auto [squashedAcross, squashedDown] = Extent(Render(), centre, ToPixel(kGold));
    EXPECT_NEAR(squashedAcross, flatAcross / 2, flatAcross * 0.08f);
    EXPECT_NEAR(squashedDown, flatDown, flatDown * 0.1f);
}

TEST_F(RenderSceneTest, NearerBodiesCoverFartherOnesWhateverTheirOrderInTheScene) {
    // A coin resting on another: from above, the upper one is nearer and must show on top.
    for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst ? "upper coin made first" : "lower coin made first");
        std::vector<MeshRenderer*> made;
        if (upperFirst)
            made.push_back(Disc({0, 0.5f, 0}, kGreen));
        made.push_back(Disc({0, 0, 0}, kGold));
        if (!upperFirst)
            made.push_back(Disc({0, 0.5f, 0}, kGreen));
        const Picture picture = Render();
        EXPECT_TRUE(Near(AtWorld(picture, {0, 0.55f, 0}), ToPixel(kGreen)));
        // Below the upper coin on screen the lower one still shows.
        EXPECT_TRUE(Near(AtWorld(picture, {0, 0.05f, -0.9f}), ToPixel(kGold)));
        // A coin left over from the first round would cover the second and hide a wrong order.
        for (auto* mesh : made)
            engine.Destroy(mesh->gameObject());
        engine.Frame();
    }
}

TEST_F(RenderSceneTest, BoxFacesAreShadedByTheirDirection) {
    Body(MeshShape::Box, {0, 0, 0}, {2, 2, 2}, kGreen);
    const Picture picture = Render();
    // The box reaches 1 unit from the origin each way, so these points lie on its top face and on
    // the side towards the camera.
    const Pixel top = AtWorld(picture, {0, 1, 0});
    const Pixel front = AtWorld(picture, {0, 0, -1});
    EXPECT_FALSE(Near(top, ToPixel(kBackground), 20));
    EXPECT_FALSE(Near(front, ToPixel(kBackground), 20));
    // The margin of 30 on the summed channels keeps a rounding difference from passing as shading.
    EXPECT_GT(Brightness(top), Brightness(front) + 30);
    // Shading darkens the material's colour; it does not change its hue.
    EXPECT_GT(top.g, top.r);
    EXPECT_GT(front.g, front.b);
    // The top, lit from above, is close to the full colour: the faces turned away (back,
    // bottom, all darker) are not painted over it.
    EXPECT_GT(Brightness(top), Brightness(ToPixel(kGreen)) * 0.85f);
}

TEST_F(RenderSceneTest, TranslucentQuadBlendsOverWhatIsBehind) {
    Body(MeshShape::Quad, {0, 0, 0}, {4, 1, 4}, {1, 1, 1, 0.5f});
    const Picture picture = Render();
    // Halfway between background and white is 0.55, 0.56, 0.6, or about 140, 143, 153 in bytes.
    // The blend is plain arithmetic, so a tolerance of 3 is enough.
    const Color expected = Color::Lerp(kBackground, Color::White(), 0.5f);
    EXPECT_TRUE(Near(AtWorld(picture, {0, 0, 0}), ToPixel(expected), 3));
    // The quad ends 2 units from its centre, so a point at Z 3 lies outside it.
    EXPECT_TRUE(Near(AtWorld(picture, {0, 0, 3}), ToPixel(kBackground)));
}

// One way to make a body disappear; the engine is passed along for cases that need a further
// object.
struct HiddenCase {
    const char* what;
    std::function<void(Engine&, MeshRenderer&)> hide;
};

TEST_F(RenderSceneTest, WhatIsHiddenOrCannotBeProjectedIsNotDrawn) {
    const std::vector<HiddenCase> cases = {
        {"object inactive", [](Engine&, MeshRenderer& m) { m.gameObject()->SetActive(false); }},
        {"parent inactive",
         [](Engine& e, MeshRenderer& m) {
             auto* parent = e.CreateObject("Parent");
             // The body's own active flag stays on, so it is hidden through its parent alone.
             m.transform()->SetParent(&parent->transform());
             parent->SetActive(false);
         }},
        {"renderer disabled", [](Engine&, MeshRenderer& m) { m.SetEnabled(false); }},
        {"behind the camera",
         [](Engine&, MeshRenderer& m) {
             // Dividing by a negative depth would mirror such a body back onto the screen, so it
             // has to be dropped before projection.
             m.transform()->SetPosition({0, 9, -11});
         }},
        {"position not a number",
         [](Engine&, MeshRenderer& m) {
             // Comparisons with NaN come out false, so a check that just rejects values outside a
             // range would let this one through.
             m.transform()->SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
         }},
        {"scaled to nothing",
         [](Engine&, MeshRenderer& m) {
             m.transform()->SetLocalScale({0, 0, 0});
         }},
    };
    const Pixel background = ToPixel(kBackground);
    for (const HiddenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new body is made for each shape, because the hiding step may change its parent, state
        // or transform for good.
        for (MeshShape shape : {MeshShape::Disc, MeshShape::Box, MeshShape::Quad}) {
            MeshRenderer* body = Body(shape, {0, 0, 0}, {2, 2, 2}, kGold);
            c.hide(engine, *body);
            const Picture picture = Render();
            int drawn = 0;
            // Reading every fourth pixel both ways takes 32400 reads instead of 518400 and still
            // hits any solid patch of 4 by 4 pixels.
            for (int y = 0; y < picture.height; y += 4)
                for (int x = 0; x < picture.width; x += 4)
                    drawn += !Near(picture.At(x, y), background);
            EXPECT_EQ(drawn, 0) << "shape " << static_cast<int>(shape);
            // The root is destroyed because one case puts the body under a parent, which has to go
            // too; otherwise the root is the body itself.
            engine.Destroy(body->transform()->root()->gameObject());
            engine.Frame();
        }
    }
}

TEST_F(RenderSceneTest, TemplatesAreNotPartOfThePicture) {
    auto* coinTemplate = engine.CreateTemplate("CoinTemplate");
    auto* mesh = coinTemplate->AddComponent<MeshRenderer>();
    mesh->shape = MeshShape::Disc;
    mesh->material.color = kGold;
    coinTemplate->transform().SetLocalScale({2, 0.1f, 2});
    // The template would show gold at the origin if it were drawn, as it has a mesh, a colour and
    // a visible size.
    EXPECT_TRUE(Near(AtWorld(Render(), {0, 0, 0}), ToPixel(kBackground)));

    // The copy must bring over the mesh, its colour and its scale, since nothing is set on it
    // here.
    engine.Instantiate(*coinTemplate);
    EXPECT_TRUE(Near(AtWorld(Render(), {0, 0, 0}), ToPixel(kGold)));
}

TEST_F(RenderSceneTest, LabelOnACoinIsDrawnOverItAndShrinksWithDistance) {
    MeshRenderer* nearCoin = Disc({0, 0, -3});
    // At 0.06 the label floats just above the coin's top face at 0.05, so the coin does not cover
    // it.
    Label("88", {0, 0.06f, -3}, nearCoin->transform());
    MeshRenderer* farCoin = Disc({0, 0, 5});
    Text* farLabel = Label("88", {0, 0.06f, 5}, farCoin->transform());
    const Pixel ink = ToPixel(Color::Black());

    const Picture picture = Render();
    const int nearInk = CountNear(picture, ink, ScreenOf({0, 0.06f, -3}), 30);
    // Both squares have the same size in pixels, so the two counts can be compared directly.
    const int farInk = CountNear(picture, ink, ScreenOf({0, 0.06f, 5}), 30);
    EXPECT_GT(farInk, 10);
    // The ratio catches labels drawn at one fixed size: with 100 pixels of far ink, the near label
    // needs more than 130.
    EXPECT_GT(nearInk, farInk * 1.3f);
    // Around the label the coin keeps its colour.
    EXPECT_TRUE(Near(AtWorld(picture, {0.7f, 0, -3}), ToPixel(kGold)));

    farLabel->gameObject()->SetActive(false);
    // With the far label off its square holds no ink at all, so what was counted before came from
    // the label and not from the coin's shading.
    EXPECT_EQ(CountNear(Render(), ink, ScreenOf({0, 0.06f, 5}), 30), 0);
}

TEST_F(RenderSceneTest, LabelOfACoinUnderAnotherIsCoveredByIt) {
    MeshRenderer* lower = Disc({0, 0, 0});
    Label("88", {0, 0.06f, 0}, lower->transform());
    // A wider coin just above hides the whole face of the lower one, its label included.
    Disc({0, 0.3f, 0}, kGreen, 3);
    const Picture picture = Render();
    // Labels painted after all bodies would show through the upper coin; zero ink means they take
    // part in the depth order.
    EXPECT_EQ(CountNear(picture, ToPixel(Color::Black()), ScreenOf({0, 0.06f, 0}), 30), 0);
    EXPECT_TRUE(Near(AtWorld(picture, {0, 0.35f, 0}), ToPixel(kGreen)));
}

}  // namespace
}  // namespace engine
