#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "App/GameHost.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/Window/Screenshot.h"
#include "Game/Board/GameManager.h"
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
    const float sum = c.r + c.g + c.b;
    if (sum <= 0)
        return p.r + p.g + p.b <= tolerance;
    const float brightness = (p.r + p.g + p.b) / (255.0f * sum);
    if (brightness < 0.4f || brightness > 1.25f)
        return false;
    auto off = [&](int drawn, float wanted) {
        return std::abs(drawn - wanted * brightness * 255) <= static_cast<float>(tolerance);
    };
    return off(p.r, c.r) && off(p.g, c.g) && off(p.b, c.b);
}

// How many pixels of a square around a screen point (bottom-left origin) are near a colour.
int CountNear(const Picture& picture, Vector2 screen, Color colour, int radius,
              int tolerance = 28) {
    int count = 0;
    const int cx = static_cast<int>(screen.x), cy = picture.height - 1 - static_cast<int>(screen.y);
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            count += Near(picture.At(x, y), colour, tolerance);
    return count;
}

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
    Screenshot() {
        engine::Log::SetEcho(false);
        host.emplace(SeededOptions(dir.path(), 4));
        host->Seconds(2);
    }
    ~Screenshot() override { engine::Log::SetEcho(true); }

    Picture Shot() { return engine::testing_support::RenderOrEmpty(host->engine()); }
    GameManager& Board() {
        return *host->engine().Find("GameManager")->GetComponent<GameManager>();
    }
    StackMain& Stack(int i) { return *Board().allStack[static_cast<size_t>(i)]; }
    Vector2 ScreenOf(Vector3 world) {
        const Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The coin's body colour shows on its top face around the number label in its middle.
    int CoinPixels(const Picture& picture, const Coin& coin) {
        const auto& mesh = *coin.coinMesh;
        int count = 0;
        for (Vector3 local :
             {Vector3{0.32f, 0.5f, 0}, Vector3{-0.32f, 0.5f, 0}, Vector3{0, 0.5f, -0.32f}})
            count += CountNear(picture, ScreenOf(mesh.transform()->TransformPoint(local)),
                               mesh.material.color, 2);
        return count;
    }
    void TapStack(int i) {
        EXPECT_TRUE(host->TapObject(Stack(i).gameObject()).ok());
        host->Frames(1);
    }

    TempDir dir;
    std::optional<GameHost> host;
};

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
    EXPECT_GT(
        CountNear(picture, rect.Center(), counter.color, static_cast<int>(rect.height / 2), 60), 20)
        << "the counter's digits are drawn";
}

TEST_F(Screenshot, ASelectedRunIsDrawnRaised) {
    const Coin& top = *Stack(0).stackedCoins.back();
    const Vector3 before = top.coinMesh->transform()->position();
    TapStack(0);
    host->Seconds(0.5);
    engine::Transform& coin = *top.transform();
    const Vector3 raisedAt = coin.position();
    ASSERT_GT(top.coinMesh->transform()->position().y, before.y + 0.2f);
    Picture raised = Shot();
    // The same frame with only that coin put back down: the raise is what the picture shows.
    coin.SetPosition(raisedAt - Vector3{0, top.coinMesh->transform()->position().y - before.y, 0});
    Picture lowered = Shot();
    coin.SetPosition(raisedAt);
    EXPECT_GT(CoinPixels(raised, top), 20);
    const Vector2 face = ScreenOf(top.coinMesh->transform()->TransformPoint({0, 0.5f, 0}));
    EXPECT_GT(CountDifferent(lowered, raised, {face.x - 30, face.y - 30, 60, 60}), 100);
}

TEST_F(Screenshot, AStackInMergeShowsItsGlowAndADealShowsCoinsInFlight) {
    TapStack(0);
    TapStack(2);
    host->Seconds(2);
    ASSERT_EQ(Stack(2).stackStatus, StackStatus::Merge);
    ASSERT_TRUE(Stack(2).glow && Stack(2).glow->activeSelf());
    Picture withGlow = Shot();
    Stack(2).glow->SetActive(false);
    Picture withoutGlow = Shot();
    Stack(2).glow->SetActive(true);
    const Vector2 centre = ScreenOf(Stack(2).transform()->position());
    EXPECT_GT(CountDifferent(withGlow, withoutGlow, {centre.x - 60, centre.y - 60, 120, 120}), 200);

    EXPECT_TRUE(host->Click("Canvas/Play/MergeButton").ok());
    host->Seconds(3);
    EXPECT_TRUE(host->Click("Canvas/Play/DealButton").ok());
    host->Frames(20);
    // A coin in flight is a disc that is not sitting in any slot of any stack.
    int flying = 0, drawn = 0;
    Picture midDeal = Shot();
    for (auto* root : host->engine().Roots())
        for (auto* mesh : root->GetComponentsInChildren<engine::MeshRenderer>()) {
            if (mesh->shape != engine::MeshShape::Disc || !mesh->isActiveAndEnabled())
                continue;
            if (mesh->transform()->root()->gameObject()->name == "Board")
                continue;
            ++flying;
            drawn += CountNear(midDeal, ScreenOf(mesh->transform()->position()),
                               mesh->material.color, 3) > 0;
        }
    EXPECT_GT(flying, 0) << "the deal's coins fly in from outside the board";
    EXPECT_GT(drawn, 0);
}

TEST_F(Screenshot, TheSettingsScreenIsDrawnOverThePlayScreen) {
    Picture play = Shot();
    ASSERT_TRUE(host->Click("Canvas/Play/SettingsBtn").ok());
    host->Frames(2);
    Picture settings = Shot();
    auto* panel = host->engine().Find("ShellCanvas/Settings/Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    const auto rect = engine::Canvas::Of(panel->transform())->ScreenRect(panel->transform());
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
    auto run = RunGame({"--headless", "--data-dir", (data.path() / "d").string(), "--script", "-"},
                       "wait 1\nscreenshot " + file.string() + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto picture = engine::LoadPicture(file);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 540);
    auto bad = RunGame({"--headless", "--data-dir", (data.path() / "d").string(), "--script", "-"},
                       "screenshot /nonexistent-folder/x.png\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("/nonexistent-folder/x.png"), std::string::npos) << bad.err;
}

}  // namespace
