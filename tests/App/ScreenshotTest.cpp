/*
 * Draws scripted moments of a seeded game offscreen and checks the pixels: coins, counter, tray
 * lights, glow, goal ticks, the tutorial box and the settings panel. The fixture plays the game on
 * for two seconds, then a test acts through taps, clicks and frames, takes a picture and compares
 * it with a material's colour or with a second picture that differs in one thing. World positions
 * and UI rectangles count from the bottom left while picture rows count from the top, so the pixel
 * helpers flip y. A separate colour-difference formula checks that coins with different numbers
 * can be told apart. The last tests run the game as a child process and check which files its
 * screenshot command writes or refuses.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"
#include "Game/Board/GameManager.h"
#include "Game/Board/GetCoinAnim.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Stacks/CoinNo.h"
#include "Game/Stacks/StackMain.h"
#include "ProcessRun.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"
#include "Support/RenderScene.h"

namespace {

using engine::Color;
using engine::Picture;
using engine::Vector2;
using engine::Vector3;

// The same colour as drawn under the light: the material's colour scaled by a brightness.
bool Near(Picture::Pixel p, Color c, int tolerance) {
    // Channels of the wanted colour run from 0 to 1, those of the pixel from 0 to 255.
    const float sum = c.r + c.g + c.b;
    // Black has no brightness to scale by and would divide by zero, so the pixel only has to be
    // dark: its three channels together within the tolerance.
    if (sum <= 0)
        return p.r + p.g + p.b <= tolerance;
    // The pixel's total over the colour's total gives the light. For colour (1, 0.5, 0) and pixel
    // (204, 102, 0) that is 306 / 382.5 = 0.8, and each channel then matches exactly.
    const float brightness = (p.r + p.g + p.b) / (255.0f * sum);
    // Without these bounds a nearly black pixel would match every colour, since scaling the wanted
    // colour down brings all its channels within the tolerance.
    if (brightness < 0.4f || brightness > 1.25f)
        return false;
    auto off = [&](int drawn, float wanted) {
        return std::abs(drawn - wanted * brightness * 255) <= static_cast<float>(tolerance);
    };
    // All three channels must fit with the one shared brightness, so a change of hue fails even
    // when the total is right.
    return off(p.r, c.r) && off(p.g, c.g) && off(p.b, c.b);
}

// How many pixels of a square around a screen point (bottom-left origin) are near a colour.
int CountNear(const Picture& picture, Vector2 screen, Color colour, int radius,
              int tolerance = 28) {
    int count = 0;
    // Screen y grows upwards and picture rows grow downwards: in a picture 960 high, screen y 0 is
    // row 959.
    const int cx = static_cast<int>(screen.x), cy = picture.height - 1 - static_cast<int>(screen.y);
    // Both ends are included, so the side is 2 * radius + 1 pixels: radius 2 looks at 25 pixels,
    // which is the most the count can reach.
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            count += Near(picture.At(x, y), colour, tolerance);
    return count;
}

// Counts the pixels of an area, given from the bottom left, that are not exactly equal in both
// pictures. There is no tolerance, so the two pictures should come from the same moment of the
// game, with only the thing under test changed between them. The right and top ends are excluded.
int CountDifferent(const Picture& a, const Picture& b, const engine::Rect& area) {
    int count = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y)
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x)
            count += !(a.At(x, a.height - 1 - y) == b.At(x, b.height - 1 - y));
    return count;
}

// Scripted moments of a real game, drawn offscreen as the window would show them.
class Screenshot : public ::testing::Test {
  protected:
    // The host is built in the body, not in the initialiser list, so that the log's echo is
    // already off while the game starts. The fixed seed gives each test the same board to script
    // against, and the two seconds let the game run on before the first picture.
    Screenshot() {
        engine::Log::SetEcho(false);
        host.emplace(SeededOptions(dir.path(), 4));
        host->Seconds(2);
    }
    // The echo setting is shared by the whole process, so it is put back for tests that come
    // after.
    ~Screenshot() override { engine::Log::SetEcho(true); }

    // Draws the scene as it stands without asking the host for a frame, which lets a test move or
    // hide an object between two shots and keep the rest equal.
    Picture Shot() { return engine::testing_support::RenderOrEmpty(host->engine()); }
    GameManager& Board() {
        return *host->engine().Find("GameManager")->GetComponent<GameManager>();
    }
    StackMain& Stack(int i) { return *Board().allStack[static_cast<size_t>(i)]; }
    // Drops the depth and keeps the screen point in pixels from the bottom left, the form
    // CountNear takes.
    Vector2 ScreenOf(Vector3 world) {
        const Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The coin's body colour shows on its top face around the number label in its middle.
    int CoinPixels(const Picture& picture, const Coin& coin) {
        // Three points on the top face, each with a square of radius 2, give at most 75 matching
        // pixels. The points follow the mesh's current transform, so the coin must stand where it
        // stood when the picture was taken.
        const auto& mesh = *coin.coinMesh;
        int count = 0;
        for (Vector3 local :
             {Vector3{0.32f, 0.5f, 0}, Vector3{-0.32f, 0.5f, 0}, Vector3{0, 0.5f, -0.32f}})
            count += CountNear(picture, ScreenOf(mesh.transform()->TransformPoint(local)),
                               mesh.material.color, 2);
        return count;
    }
    // The extra frame lets the game act on the tap before the test looks at the board or draws it.
    void TapStack(int i) {
        EXPECT_TRUE(host->TapObject(Stack(i).gameObject()).ok());
        host->Frames(1);
    }

    // Declared before the host so that it is destroyed after it: the folder must outlive the game
    // that keeps its data there.
    TempDir dir;
    std::optional<GameHost> host;
};

// Projects the top coin of each of the first three stacks through the camera and looks for its
// colour there, which fails if the drawing and the camera's arithmetic disagree. The size is
// asserted first because the other tests use 540 by 960 as well.
TEST_F(Screenshot, FirstFrameShowsTheCoinsWhereTheCameraPutsThemAndTheCounter) {
    Picture picture = Shot();
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
    for (int i : {0, 1, 2}) {
        const Coin& top = *Stack(i).stackedCoins.back();
        EXPECT_GT(CoinPixels(picture, top), 5) << "stack " << i;
    }
    auto& counter = *UiManager::Instance->allCanvas.persistent->coinTxt;
    const auto* canvas = engine::Canvas::Of(*counter.transform());
    const auto rect = canvas->ScreenRect(*counter.transform());
    // The digits start at the left end of their room, which leaves space for nine of them.
    const Vector2 start{rect.x + rect.height / 2, rect.Center().y};
    // The square is as high as the counter's rectangle and sits at its left end, so it covers the
    // first digits and not the empty room to the right.
    EXPECT_GT(CountNear(picture, start, counter.color, static_cast<int>(rect.height / 2), 60), 20)
        << "the counter's digits are drawn";
}

// Checks the raise twice, in the transform and in the picture. The picture half compares two shots
// with no frame between them, so the coin's height is their only difference.
TEST_F(Screenshot, ASelectedRunIsDrawnRaised) {
    const Coin& top = *Stack(0).stackedCoins.back();
    const Vector3 before = top.coinMesh->transform()->position();
    TapStack(0);
    host->Seconds(0.5);
    // The coin as a whole is moved, while the rise is measured on its mesh, the part that is
    // drawn.
    engine::Transform& coin = *top.transform();
    const Vector3 raisedAt = coin.position();
    ASSERT_GT(top.coinMesh->transform()->position().y, before.y + 0.2f);
    Picture raised = Shot();
    // The same frame with only that coin put back down: the raise is what the picture shows.
    coin.SetPosition(raisedAt - Vector3{0, top.coinMesh->transform()->position().y - before.y, 0});
    Picture lowered = Shot();
    // The coin goes back up before the checks, because CoinPixels and the face point below read
    // its live position and must match the raised picture.
    coin.SetPosition(raisedAt);
    EXPECT_GT(CoinPixels(raised, top), 20);
    const Vector2 face = ScreenOf(top.coinMesh->transform()->TransformPoint({0, 0.5f, 0}));
    // The box is 60 by 60 pixels around the raised face, about 3600 in all, of which more than 100
    // must change.
    EXPECT_GT(CountDifferent(lowered, raised, {face.x - 30, face.y - 30, 60, 60}), 100);
}

TEST_F(Screenshot, TheStackHoldingTheSelectionHasItsTrayLit) {
    auto* light = Stack(0).gameObject()->Find("SelectedLight");
    ASSERT_TRUE(light && light->GetComponent<engine::MeshRenderer>());
    // The light's colour is read from its own material before anything is selected, so the test
    // follows a change of that colour.
    const Color lit = light->GetComponent<engine::MeshRenderer>()->material.color;
    // Just in front of each tray's floor, where no coin covers the light.
    auto litTrays = [&] {
        // One picture serves all three trays. A tray counts as lit when more than 10 of the 25
        // pixels at its point match, and the result lists the lit stacks in order, so an extra lit
        // tray fails as a missing one does.
        const Picture picture = Shot();
        std::vector<int> found;
        for (int i : {0, 1, 2})
            if (CountNear(picture,
                          ScreenOf(Stack(i).transform()->TransformPoint({0, 0.08f, -0.68f})), lit,
                          2, 40) > 10)
                found.push_back(i);
        return found;
    };
    // Nothing is selected yet. This also shows that an unlit tray is not mistaken for a lit one.
    EXPECT_EQ(litTrays(), std::vector<int>{});
    TapStack(0);
    ASSERT_TRUE(Board().isSelected);
    EXPECT_EQ(litTrays(), std::vector<int>{0});
    // A mismatching tap drops the selection, and the light with it.
    TapStack(1);
    ASSERT_FALSE(Board().isSelected);
    EXPECT_EQ(litTrays(), std::vector<int>{});
    // The mismatching tap only dropped the selection and did not select stack 1, so a second tap
    // is needed to light its tray.
    TapStack(1);
    EXPECT_EQ(litTrays(), std::vector<int>{1});
}

// The moves are scripted for the fixture's seed: the run of stack 0 goes onto stack 2 and makes it
// ready to merge. The merge is then carried out before the deal whose flying coins are looked for.
TEST_F(Screenshot, AStackInMergeShowsItsGlowAndADealShowsCoinsInFlight) {
    TapStack(0);
    TapStack(2);
    host->Seconds(2);
    ASSERT_EQ(Stack(2).stackStatus, StackStatus::Merge);
    ASSERT_TRUE(Stack(2).glow && Stack(2).glow->activeSelf());
    Picture withGlow = Shot();
    // Switching the glow off by hand, with no frame in between, makes it the only difference
    // between the two pictures.
    Stack(2).glow->SetActive(false);
    Picture withoutGlow = Shot();
    // Restored before play goes on, so that the merge below starts from the state the game itself
    // had set.
    Stack(2).glow->SetActive(true);
    const Vector2 centre = ScreenOf(Stack(2).transform()->position());
    EXPECT_GT(CountDifferent(withGlow, withoutGlow, {centre.x - 60, centre.y - 60, 120, 120}), 200);

    EXPECT_TRUE(host->Click("Canvas/Play/MergeButton").ok());
    host->Seconds(3);
    EXPECT_TRUE(host->Click("Canvas/Play/DealButton").ok());
    // Long enough for coins to have left and short enough that some are still on their way; after
    // a longer wait they would be in their slots and nothing would be counted.
    host->Frames(20);
    // A coin in flight is a disc that is not sitting in any slot of any stack.
    int flying = 0, drawn = 0;
    Picture midDeal = Shot();
    for (auto* root : host->engine().Roots())
        for (auto* mesh : root->GetComponentsInChildren<engine::MeshRenderer>()) {
            if (mesh->shape != engine::MeshShape::Disc || !mesh->isActiveAndEnabled())
                continue;
            // Coins already in a slot hang under the root named Board, so any other active disc is
            // taken as one in flight.
            if (mesh->transform()->root()->gameObject()->name == "Board")
                continue;
            ++flying;
            // One matching pixel is enough for a coin to count as drawn, since other things may
            // cover part of it on its way.
            drawn += CountNear(midDeal, ScreenOf(mesh->transform()->position()),
                               mesh->material.color, 3) > 0;
        }
    EXPECT_GT(flying, 0) << "the deal's coins fly in from outside the board";
    EXPECT_GT(drawn, 0);
}

// A colour as the eye places it (CIE L*a*b*, D65 white) from the sRGB the picture holds.
struct Lab {
    // l is lightness from 0 (black) to 100 (white), a runs from green to red and b from blue to
    // yellow; a grey has a and b near 0.
    double l, a, b;
};

// Undoes the sRGB curve, mixes the linear channels into XYZ relative to the white point, then
// applies the cube-root scale. White gives x, y and z of about 1 and so l = 100 with a and b near
// 0. Alpha is ignored.
Lab ToLab(Color c) {
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // Close to zero the cube root is replaced by a straight line, which keeps its slope finite for
    // very dark colours.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// How different two colours look (CIEDE2000): about 2 is barely seen, above 20 they are plainly
// two colours.
double ColourDifference(Color first, Color second) {
    const Lab p = ToLab(first), q = ToLab(second);
    constexpr double kDegree = std::numbers::pi / 180;
    const double cMean = (std::hypot(p.a, p.b) + std::hypot(q.a, q.b)) / 2;
    // Stretches the a axis for dull colours: with no chroma g is 0.5 and a grows by half, while
    // for vivid colours g falls towards 0 and a is left almost alone.
    const double g =
        0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1 = std::hypot(a1, p.b), c2 = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        // atan2 gives -180 to 180 degrees; negative angles are moved up so that hues run from 0 to
        // 360.
        const double h = std::atan2(b, a) / kDegree;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    // A pure grey has no hue, so a pair that includes one gets no hue difference.
    double dh = c1 * c2 == 0 ? 0 : h2 - h1;
    // Takes the short way round the circle: from hue 350 to hue 10 the plain difference is -340,
    // which becomes 20.
    dh += dh > 180 ? -360 : dh < -180 ? 360 : 0;
    const double dL = q.l - p.l, dC = c2 - c1;
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(dh / 2 * kDegree);
    const double lMean = (p.l + q.l) / 2, cpMean = (c1 + c2) / 2;
    // The mean hue must also lie on the short side: 350 and 10 add up to 360 and are more than 180
    // apart, so the result is (360 - 360) / 2 = 0 and not 180. When one colour is a pure grey its
    // hue is 0, and the sum is already the other colour's hue.
    double hMean = h1 + h2;
    if (c1 * c2 != 0)
        hMean =
            std::abs(h1 - h2) <= 180 ? hMean / 2 : (hMean < 360 ? hMean + 360 : hMean - 360) / 2;
    const double t =
        1 - 0.17 * std::cos((hMean - 30) * kDegree) + 0.24 * std::cos(2 * hMean * kDegree) +
        0.32 * std::cos((3 * hMean + 6) * kDegree) - 0.20 * std::cos((4 * hMean - 63) * kDegree);
    // This turn peaks at a mean hue of 275 degrees and fades quickly on both sides, so the mixed
    // chroma and hue term at the end matters only for vivid blues.
    const double turn = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + std::pow(25, 7)));
    // The lightness weight is 1 at a mean of 50 and grows towards both ends. Black and white have
    // a mean of 50 and differ by 100, so their whole difference stays 100.
    const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(2 * turn * kDegree) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

TEST(ColourDifference, AgreesWithPublishedPairs) {
    // Pairs whose CIEDE2000 difference is well known: equal, black and white, and red and a
    // slightly darker red.
    EXPECT_NEAR(ColourDifference({0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}), 0, 1e-9);
    EXPECT_NEAR(ColourDifference({0, 0, 0, 1}, {1, 1, 1, 1}), 100, 0.5);
    EXPECT_LT(ColourDifference({1, 0, 0, 1}, {0.98f, 0, 0, 1}), 1.5);
}

// Every coin of a level's catalogue can lie on the board with every other: whatever two numbers
// they carry, they must not look alike (the mystery coin included).
TEST_F(Screenshot, CoinsThatCanMeetOnOneBoardDifferClearlyInColour) {
    // Goes through the catalogue of several levels, early and late, and compares each pair of
    // coins by the colour of its material. No picture is taken, so light and shadow play no part.
    LevelSetup& levels = *UiManager::Instance->levelSetup;
    for (int level : {0, 1, 2, 7, 60, 109}) {
        // The level number is set first because AssignLevelData takes no argument; the board's
        // coins are read only after it has run.
        levels.curLevel = level;
        levels.AssignLevelData();
        std::vector<const Coin*> coins;
        for (const auto& entry : Board().allCoins)
            if (entry && entry->coinMesh)
                coins.push_back(entry.get());
        // Guards against a check that passes because there is nothing to compare: 16 coins already
        // give 120 pairs.
        ASSERT_GE(coins.size(), 16u);
        for (size_t i = 0; i < coins.size(); ++i)
            for (size_t j = i + 1; j < coins.size(); ++j) {
                // Two entries with the same number are the same coin to the player and may look
                // alike.
                if (coins[i]->coinNo == coins[j]->coinNo)
                    continue;
                SCOPED_TRACE("level " + std::to_string(level) + ": " +
                             CoinNoName(coins[i]->coinNo) + " and " + CoinNoName(coins[j]->coinNo));
                EXPECT_GT(ColourDifference(coins[i]->coinMesh->material.color,
                                           coins[j]->coinMesh->material.color),
                          20);
            }
    }
}

TEST_F(Screenshot, AFinishedGoalShowsATickInPlaceOfItsNumber) {
    PrograssionMain& progression = *UiManager::Instance->prograssionMain;
    // at throws if the level has no goal, so the test stops there instead of reading past the end.
    const PrograssionThings& goal = progression.AllCoinUis.at(0);
    engine::Transform& widget = goal.coinUi->transform();
    const auto rect = engine::Canvas::Of(widget)->ScreenRect(widget);
    // Gives the part of the widget's pixels that satisfy a test, from 0 to 1. Two pixels are left
    // out along each side so that the blended border does not count.
    auto share = [&](const Picture& picture, auto&& wanted) {
        int count = 0, all = 0;
        for (int y = static_cast<int>(rect.y) + 2; y < static_cast<int>(rect.y + rect.height) - 2;
             ++y)
            for (int x = static_cast<int>(rect.x) + 2;
                 x < static_cast<int>(rect.x + rect.width) - 2; ++x, ++all)
                count += wanted(picture.At(x, picture.height - 1 - y));
        return static_cast<double>(count) / all;
    };
    // White as drawn: the tutorial's dimming may darken it evenly.
    auto white = [](Picture::Pixel p) { return Near(p, engine::Color::White(), 12); };
    progression.GoalCompleted(0);
    host->Frames(1);
    const Picture done = Shot();
    // A white tick, not a white tile, on a tile of its own colour.
    EXPECT_GT(share(done, white), 0.08);
    // The upper limit is what tells a tick from a tile filled with white, which would pass the
    // lower limit too.
    EXPECT_LT(share(done, white), 0.45);
    engine::GameObject* doneTile = goal.coinUi->Find("DoneTile");
    ASSERT_TRUE(doneTile && doneTile->GetComponent<engine::Image>());
    const engine::Color tile = doneTile->GetComponent<engine::Image>()->color;
    EXPECT_GT(share(done, [&](Picture::Pixel p) { return Near(p, tile, 12); }), 0.3);
    // The number must be switched off, not merely hidden behind the tile.
    EXPECT_FALSE(goal.coinNo->gameObject()->activeInHierarchy());
}

// What a merge leaves on the overlay: copies of the coin flourish and the reward popup.
std::vector<engine::GameObject*> MergeLeftovers() {
    // The pointers are borrowed from the scene and stay usable only as long as the game keeps
    // those objects.
    std::vector<engine::GameObject*> found;
    const PersistentCanvas& overlay = *UiManager::Instance->allCanvas.persistent;
    for (engine::Transform* child : overlay.transform()->children()) {
        engine::GameObject* object = child->gameObject();
        // Copies are recognised by a name that begins with that of the template coin; the template
        // itself and inactive objects are left out below.
        const bool flourish = object->name.starts_with(overlay.partCoin->name);
        if (object != overlay.partCoin.get() && object->activeSelf() &&
            (flourish || object->GetComponent<GetCoinAnim>()))
            found.push_back(object);
    }
    return found;
}

// Compares pictures with and without what the merge left behind, first under the settings panel
// and then after the burst is over. In both cases hiding it must change no pixel.
TEST_F(Screenshot, AMergesFlourishGoesWithItsBurstAndStaysUnderPanels) {
    TapStack(0);
    TapStack(2);
    host->Seconds(2);
    ASSERT_EQ(Stack(2).stackStatus, StackStatus::Merge);
    ASSERT_TRUE(host->Click("Canvas/Play/MergeButton").ok());
    // Steps one frame at a time and stops at the first leftover, so the burst has only just begun
    // when the settings open. The limit of 300 frames ends the loop if none appears, and the
    // assertion below then reports it.
    for (int frame = 0; frame < 300 && MergeLeftovers().empty(); ++frame)
        host->Frames(1);
    const std::vector<engine::GameObject*> leftovers = MergeLeftovers();
    ASSERT_FALSE(leftovers.empty()) << "the merge leaves its flourish over the stack";
    // Shown again, a flourish bursts again: take this picture after the one it is compared with.
    auto withoutLeftovers = [&] {
        for (auto* object : leftovers)
            object->SetActive(false);
        Picture picture = Shot();
        for (auto* object : leftovers)
            object->SetActive(true);
        return picture;
    };

    // The settings screen opened while the flourish still bursts covers it.
    ASSERT_TRUE(host->Click("Canvas/Play/SettingsBtn").ok());
    host->Frames(2);
    auto* panel = host->engine().Find("ShellCanvas/Settings/Panel");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    const auto rect = engine::Canvas::Of(panel->transform())->ScreenRect(panel->transform());
    engine::Transform& flourish = leftovers.front()->transform();
    // Without this overlap the comparison below would prove nothing, as a flourish beside the
    // panel changes no pixel inside it.
    ASSERT_TRUE(rect.Contains(engine::Canvas::Of(flourish)->ScreenRect(flourish).Center()))
        << "the flourish is where the panel is";
    if (auto* burst = leftovers.front()->GetComponent<engine::ParticleEffect>()) {
        EXPECT_TRUE(burst->IsPlaying()) << "and still bursts";
    }
    const Picture covered = Shot();
    EXPECT_EQ(CountDifferent(covered, withoutLeftovers(), rect), 0);

    // Once its burst is over, nothing of it is drawn, though the copy lives on for a while.
    ASSERT_TRUE(host->Click("ShellCanvas/Settings/Panel/PlayBtn").ok());
    host->Seconds(3);
    // They must still be active here: if they were already gone, hiding them would change nothing
    // and the last check would pass for the wrong reason.
    for (auto* object : leftovers)
        ASSERT_TRUE(object->activeInHierarchy());
    const engine::Rect screen{0, 0, 540, 960};
    const Picture later = Shot();
    EXPECT_EQ(CountDifferent(later, withoutLeftovers(), screen), 0);
}

// Mean brightness (0..255) of a row of pixels, screen coordinates from the bottom left.
double RowBrightness(const Picture& picture, float fromX, float toX, float y) {
    // The right end is excluded, and an empty range gives 0 instead of dividing by zero.
    double sum = 0;
    int count = 0;
    const int row = picture.height - 1 - static_cast<int>(y);
    for (int x = static_cast<int>(fromX); x < static_cast<int>(toX); ++x, ++count) {
        const auto p = picture.At(x, row);
        sum += (p.r + p.g + p.b) / 3.0;
    }
    return count ? sum / count : 0;
}

TEST_F(Screenshot, TheTutorialsHintBoxStandsOutDarkInEveryStep) {
    auto* box = host->engine().Find("TutorialCanvas/TutoPanel");
    ASSERT_NE(box, nullptr);
    // A failed ASSERT leaves only this lambda, so the later steps of the tutorial are still played
    // and checked, each named by its trace.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(box->activeInHierarchy());
        const auto r = engine::Canvas::Of(box->transform())->ScreenRect(box->transform());
        const Picture picture = Shot();
        // Only the middle 80 percent of the width is measured, which keeps the box's corners out
        // of the mean.
        const float from = r.x + r.width * 0.1f, to = r.x + r.width * 0.9f;
        const float top = r.y + r.height;
        // The three rows lie just above the box, on its edge and within it: for a top at 300 they
        // are screen rows 304, 298 and 294.
        const double outside = RowBrightness(picture, from, to, top + 4);
        const double edge = RowBrightness(picture, from, to, top - 1.5f);
        const double inside = RowBrightness(picture, from, to, top - 6);
        EXPECT_LT(inside, 40) << "a dark box";
        EXPECT_GT(edge - outside, 60) << "whose edge shows against what is around it";
        EXPECT_GT(edge - inside, 60);
    };
    // The order is the tutorial's own: each action below moves it to the next step, and the waits
    // let coins land before the box is measured again.
    check("select");
    TapStack(0);
    check("move");
    TapStack(2);
    host->Seconds(1);
    check("merge");
    ASSERT_TRUE(host->Click("Canvas/Play/MergeButton").ok());
    host->Seconds(3);
    check("deal");
}

TEST_F(Screenshot, TheSettingsScreenIsDrawnOverThePlayScreen) {
    // Taken before the click, since the comparison needs the play screen without the panel.
    Picture play = Shot();
    ASSERT_TRUE(host->Click("Canvas/Play/SettingsBtn").ok());
    host->Frames(2);
    Picture settings = Shot();
    auto* panel = host->engine().Find("ShellCanvas/Settings/Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    const auto rect = engine::Canvas::Of(panel->transform())->ScreenRect(panel->transform());
    // At least a quarter of the panel's pixels must change, so a panel that is active but drawn
    // under the play screen fails.
    EXPECT_GT(CountDifferent(play, settings, rect), static_cast<int>(rect.width * rect.height / 4));
    const auto* image = panel->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_GT(
        CountNear(settings, rect.Center(), image->color, static_cast<int>(rect.width / 2), 12),
        500);
}

TEST(ScreenshotCommand, WritesAPngAndNamesTheFileItCannotWrite) {
    TempDir data;
    const auto file = data.path() / "shot.png";
    // The script goes in through standard input, which the dash after --script selects.
    auto run = RunGame({"--headless", "--data-dir", (data.path() / "d").string(), "--script", "-"},
                       "wait 1\nscreenshot " + file.string() + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto picture = engine::LoadPicture(file);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 540);
    auto bad = RunGame({"--headless", "--data-dir", (data.path() / "d").string(), "--script", "-"},
                       "screenshot /nonexistent-folder/x.png\n");
    // The run must end with status 2 and name the path in its error output, so that a script's
    // author can see which file failed.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("/nonexistent-folder/x.png"), std::string::npos) << bad.err;
}

// Sets up targets that must be left alone and checks three things for them: the command fails,
// each is still what it was, and the text file the links lead to is unchanged.
TEST(ScreenshotCommand, ReplacesOnlyARegularFile) {
    TempDir data;
    const auto& dir = data.path();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the game runs.
    std::ofstream(dir / "kept.txt") << "not a picture";
    std::filesystem::create_symlink(dir / "kept.txt", dir / "link.png");
    // Opening a pipe for writing normally waits for a reader, so a command that did not look at
    // the file's kind first could hang here.
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.png");
    // Here aside.png itself is free and only the name with .partial added is taken, by a link to
    // the text file. The command must refuse this case too.
    std::filesystem::create_symlink(dir / "kept.txt", dir / "aside.png.partial");
    const char* refused[] = {"link.png", "pipe.png", "folder.png", "aside.png"};
    for (const char* name : refused) {
        const auto target = dir / name;
        auto run = RunGame({"--headless", "--data-dir", (dir / "d").string(), "--script", "-"},
                           "screenshot " + target.string() + "\n");
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << name << ": " << run.err;
    }
    // is_symlink looks at the link and not at what it points to, so a link replaced by a picture
    // would be noticed.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.png"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "aside.png"));
    // Two of the links lead to this file, so its old text shows that neither was followed for
    // writing.
    std::ifstream kept(dir / "kept.txt");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "not a picture") << "nothing was written through a link";
}

}  // namespace
