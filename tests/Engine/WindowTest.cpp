/*
 * Drives real SDL windows on the dummy video driver with simulated mouse, keyboard, window and
 * close events, and checks what comes out the other side. Input takes two steps: the pump turns
 * queued window events into engine input or handler calls, and the engine frame then lets the UI
 * react and draws. Tests therefore simulate, pump and, where a button or picture is concerned, run
 * a frame before they look. The fixture holds the engine and the environment setting, and each
 * test builds its own window on that engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Engine/Window/Window.h"
#include "Support/RenderScene.h"

namespace engine {
namespace {

using namespace testing_support;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may stop being valid after setenv. A null value removes the variable for the duration
    // of the scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Guards for the same variable can nest: the inner one is destroyed first and puts back what
    // the outer one had set.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Held as a bare pointer, so the name must outlive the guard; string literals do.
    const char* name_;
    // Empty when the variable did not exist, which is different from existing with an empty value:
    // the destructor then removes it again.
    std::optional<std::string> old_;
};

// A window on SDL's dummy video driver: real SDL windows, renderers and event queues, no screen.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest() : driver_("SDL_VIDEODRIVER", "dummy") {}

    // Hands the pointer events over from the engine's queue before a frame can consume them. Only
    // for windows expected to stay open, since a closed one makes the pump return false.
    std::vector<PointerEvent> Pumped(Window& window) {
        EXPECT_TRUE(window.PumpEvents());
        return engine.input().TakeQueued();
    }

    // Must stay above the engine: members are built in this order and destroyed in reverse, so the
    // driver is chosen before the engine exists and restored after it is gone.
    ScopedEnv driver_;
    Engine engine;
};

TEST_F(WindowTest, OpensAPortraitWindowWithARenderer) {
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    EXPECT_FALSE(window.RendererName().empty());
}

TEST_F(WindowTest, WindowShowsWhatTheOffscreenPictureShows) {
    AddGameCamera(engine);
    AddCoinDisc(engine);
    auto* root = AddCanvas(engine)->gameObject();
    auto* bar = engine.CreateObject("Bar", &root->transform());
    bar->transform().SetLocalPosition({0, 800, 0});
    bar->transform().SetSize({1000, 150});
    bar->AddComponent<Image>()->color = {0.2f, 0.3f, 0.8f, 0.7f};
    bar->AddComponent<Text>()->text = "Level 3";

    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    // Two routes to the same scene: what the window displays, and a picture rendered without it.
    const auto shown = window.Capture();
    const auto offscreen = RenderToPicture(engine);
    ASSERT_TRUE(shown && offscreen);
    ASSERT_EQ(shown->width, 540);
    ASSERT_EQ(shown->height, 960);
    // Counts matching pixels, four bytes each, by red (offset 0) and blue (offset 2) with a
    // tolerance of 8. The bytes promote to int, so a negative difference survives until abs.
    size_t same = 0;
    for (size_t i = 0; i < shown->rgba.size(); i += 4)
        same += std::abs(shown->rgba[i] - offscreen->rgba[i]) <= 8 &&
                std::abs(shown->rgba[i + 2] - offscreen->rgba[i + 2]) <= 8;
    // 540 x 960 is 518400 pixels, so more than 513216 must match. The remaining one percent leaves
    // room for small differences along edges.
    EXPECT_GT(same, shown->rgba.size() / 4 * 99 / 100);
}

TEST_F(WindowTest, MouseBecomesTouchesCountedFromTheBottomLeft) {
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    window.SimulateMouseMove(10, 10);  // hovering is not touching
    window.SimulateMouse(true, 100, 200);
    window.SimulateMouseMove(120, 260);
    window.SimulateMouse(false, 130, 300);
    window.SimulateMouseMove(140, 310);  // released: hovering again

    const std::vector<PointerEvent> events = Pumped(window);
    // Five calls give three events, because the moves before the press and after the release are
    // dropped.
    ASSERT_EQ(events.size(), 3u);
    const PointerPhase phases[] = {PointerPhase::Began, PointerPhase::Moved, PointerPhase::Ended};
    // Window rows count down from the top and engine positions count up from the bottom, both
    // taken at the pixel's centre: column 100 becomes 100.5, and row 200 becomes 960 - 200.5 =
    // 759.5.
    const Vector2 places[] = {{100.5f, 759.5f}, {120.5f, 699.5f}, {130.5f, 659.5f}};
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].phase, phases[i]);
        EXPECT_NEAR(events[i].position.x, places[i].x, 0.01f);
        EXPECT_NEAR(events[i].position.y, places[i].y, 0.01f);
        EXPECT_TRUE(events[i].fromMouse);
    }
}

TEST_F(WindowTest, ResizedWindowStillMapsTheMouseOntoTheEngineScreen) {
    // Half the engine's screen: the picture is scaled down, and the mouse scaled back up.
    Window window(engine, {"small", 270, 480, true});
    ASSERT_TRUE(window.IsOpen());
    engine.Frame();  // draws once, which settles the picture's scale
    window.SimulateMouse(true, 135, 120);
    window.SimulateMouse(false, 135, 120);
    const std::vector<PointerEvent> events = Pumped(window);
    ASSERT_EQ(events.size(), 2u);
    // Scaled by two, 135 becomes 270 and row 120 becomes (480 - 120) * 2 = 720. Taking the pixel's
    // centre shifts each result by one, to 271 and 719, which the tolerance of 1.5 allows.
    EXPECT_NEAR(events[0].position.x, 270, 1.5f);
    EXPECT_NEAR(events[0].position.y, 720, 1.5f);
}

TEST_F(WindowTest, ClickInTheWindowPressesTheButtonUnderIt) {
    auto* root = AddCanvas(engine)->gameObject();
    auto* object = engine.CreateObject("Deal", &root->transform());
    // The canvas has two units to a picture pixel here, so -600 lies 300 pixels below the middle
    // row 480, at row 780. The height of 160 covers rows 740 to 820, which leaves the later click
    // at row 600 well outside.
    object->transform().SetLocalPosition({0, -600, 0});
    object->transform().SetSize({400, 160});
    object->AddComponent<Image>();
    int clicks = 0;
    object->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    // The button's centre is 300 pixels below the middle of the 540x960 picture.
    window.SimulateMouse(true, 270, 780);
    window.SimulateMouse(false, 270, 780);
    // The pump only queues the press and release; the button hears of them in the engine frame
    // that follows.
    ASSERT_TRUE(window.PumpEvents());
    engine.Frame();
    EXPECT_EQ(clicks, 1);

    // A click above the button misses it.
    window.SimulateMouse(true, 270, 600);
    window.SimulateMouse(false, 270, 600);
    ASSERT_TRUE(window.PumpEvents());
    engine.Frame();
    EXPECT_EQ(clicks, 1);
}

// True when the bytes end on a character boundary (no multi-byte character cut short).
bool EndsWhole(const std::string& s) {
    size_t i = s.size();
    int continuation = 0;
    // Continuation bytes have the form 10xxxxxx, so stepping back over them finds the byte that
    // starts the last character. The cast matters where char is signed.
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    // The start was reached without a lead byte: an empty string is whole, a run of bare
    // continuation bytes is not.
    if (i == 0)
        return continuation == 0;
    const auto lead = static_cast<unsigned char>(s[i - 1]);
    // The lead byte tells the character's length. For "€" (E2 82 AC) two continuation bytes match
    // length 3; cut after 82, one byte is left where two are needed, and the answer is false.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return continuation == length - 1;
}

TEST_F(WindowTest, LongTextArrivesWholeInPiecesCutBetweenCharacters) {
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    std::vector<std::string> pieces;
    int backspaces = 0;
    window.OnKeyboard([&](const std::string& text) { pieces.push_back(text); },
                      [&] { ++backspaces; });
    // Longer than one SDL text event holds, with characters of two to four bytes everywhere.
    std::string typed;
    // One round is 1 + 2 + 3 + 4 = 10 bytes, so the whole text is 120 bytes and a cut at a fixed
    // byte count could easily land inside a character.
    for (int i = 0; i < 12; ++i)
        typed += "aü€😀";
    window.SimulateText(typed);
    window.SimulateBackspace();
    window.SimulateBackspace();
    ASSERT_TRUE(window.PumpEvents());

    // With a single piece the boundary check below would prove nothing about cutting.
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(EndsWhole(piece)) << piece;
        joined += piece;
    }
    // Comparing the joined text catches lost, repeated and reordered pieces alike.
    EXPECT_EQ(joined, typed);
    EXPECT_EQ(backspaces, 2);
}

TEST_F(WindowTest, KeyboardTextAndBackspaceReachTheFocusedField) {
    auto* root = AddCanvas(engine)->gameObject();
    auto* object = engine.CreateObject("Name", &root->transform());
    object->AddComponent<Image>();
    auto* field = object->AddComponent<InputField>();
    auto& events = engine.GetService<EventSystem>();
    // The handlers below pass text to the event system, not to the field, so the field receives it
    // only by being the selected object.
    events.SetSelectedGameObject(object);

    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    window.OnKeyboard([&](const std::string& text) { events.TypeText(text); },
                      [&] { events.PressBackspace(); });
    const std::string typed = "player.one@example.org, a long name indeed";
    window.SimulateText(typed);
    window.SimulateBackspace();
    ASSERT_TRUE(window.PumpEvents());
    // The backspace was simulated after the text and has to be handled after it too. The text is
    // plain ASCII, so one character less is one byte less.
    EXPECT_EQ(field->text(), typed.substr(0, typed.size() - 1));
}

TEST_F(WindowTest, FormKeysAndThePastedClipboardReachTheirHandlers) {
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    std::vector<WindowKey> keys;
    std::vector<std::string> pasted;
    window.OnKeys([&](WindowKey key) { keys.push_back(key); },
                  [&](const std::string& text) { pasted.push_back(text); });
    for (WindowKey key : {WindowKey::Tab, WindowKey::ShiftTab, WindowKey::Enter, WindowKey::Escape})
        window.SimulateKey(key);
    window.SimulatePaste("4000 0000 0000 3063");
    ASSERT_TRUE(window.PumpEvents());
    // Comparing whole lists checks the order as well, that Shift+Tab arrives as a key of its own,
    // and that the paste does not show up as a key.
    EXPECT_EQ(keys, (std::vector<WindowKey>{WindowKey::Tab, WindowKey::ShiftTab, WindowKey::Enter,
                                            WindowKey::Escape}));
    EXPECT_EQ(pasted, std::vector<std::string>{"4000 0000 0000 3063"});
}

TEST_F(WindowTest, AddressesGoToTheDesktopOnlyWhileTheWindowIsOpen) {
    Platform& platform = engine.GetService<Platform>();
    {
        // The inner scope destroys the window before the checks below, which is when the opener
        // has to be gone again.
        Window window(engine);
        ASSERT_TRUE(window.IsOpen());
        EXPECT_TRUE(platform.opener) << "the desktop's handler opens what the game asks for";
    }
    EXPECT_FALSE(platform.opener) << "without the window, addresses are only recorded";
    // Opening an address still reports success without an opener, so the game need not care
    // whether a window exists.
    EXPECT_TRUE(platform.OpenURL("https://example.com/"));
    EXPECT_EQ(platform.openedUrls, std::vector<std::string>{"https://example.com/"});
}

// What the game hears of the application leaving and regaining the foreground.
class FocusLog : public Component {
    ENGINE_COMPONENT(FocusLog)
  public:
    void OnApplicationFocus(bool focused) override { heard += focused ? "focus " : "blur "; }
    void OnApplicationPause(bool paused) override { heard += paused ? "pause " : "resume "; }
    // Callbacks append a word and a space, so one string comparison checks which were called, how
    // often and in what order.
    std::string heard;
};

TEST_F(WindowTest, DrawsOnlyWhenThePictureChangesAndNothingWhileMinimised) {
    AddGameCamera(engine);
    MeshRenderer* coin = AddCoinDisc(engine);
    auto* root = AddCanvas(engine)->gameObject();
    auto* label = engine.CreateObject("Label", &root->transform())->AddComponent<Text>();
    label->text = "100";
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    // Pumps and draws like the real loop, and returns how many new pictures were shown over that
    // many frames.
    auto framesShown = [&](int frames) {
        const uint64_t before = window.PicturesShown();
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(window.PumpEvents());
            engine.Frame();
        }
        return window.PicturesShown() - before;
    };
    EXPECT_EQ(framesShown(5), 1u) << "the first picture, then nothing moves";

    struct Step {
        const char* what;
        std::function<void()> act;
        uint64_t shown;
    };
    // The order of the rows matters, as each starts from the state the previous one left. The
    // label changed while minimised, for example, is drawn once the window is restored.
    const Step steps[] = {
        {"a coin changes colour", [&] { coin->material.color.r = 0.2f; }, 1},
        {"a coin moves",
         [&] {
             coin->transform()->SetPosition({0.5f, 0, 0});
         },
         1},
        {"a label changes", [&] { label->text = "110"; }, 1},
        {"the system lost the picture", [&] { window.SimulateWindowEvent(WindowEvent::Exposed); },
         1},
        {"minimised", [&] { window.SimulateWindowEvent(WindowEvent::Minimised); }, 0},
        {"a change while minimised", [&] { label->text = "120"; }, 0},
        {"restored", [&] { window.SimulateWindowEvent(WindowEvent::Restored); }, 1},
        {"hidden", [&] { window.SimulateWindowEvent(WindowEvent::Hidden); }, 0},
        {"a change while hidden", [&] { coin->material.color.g = 0.1f; }, 0},
        {"shown again", [&] { window.SimulateWindowEvent(WindowEvent::Shown); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Four frames per step: a change must cost one picture, not one for each frame after it.
        EXPECT_EQ(framesShown(4), step.shown);
    }
}

TEST_F(WindowTest, FocusMinimiseAndRestoreReachTheGameAsFocusAndPause) {
    auto* log = engine.CreateObject("Listener")->AddComponent<FocusLog>();
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    // The rows form one sequence. What counts is whether the game is away, not the single event,
    // so the return is also reported once: at the restore, and not again when focus follows.
    const std::pair<WindowEvent, const char*> events[] = {
        {WindowEvent::FocusLost, "blur pause "},
        {WindowEvent::FocusGained, "focus resume "},
        {WindowEvent::Minimised, "blur pause "},
        // Losing the focus too once minimised is one departure, not two.
        {WindowEvent::FocusLost, ""},
        {WindowEvent::Restored, "focus resume "},
        {WindowEvent::FocusGained, ""},
    };
    for (const auto& [event, heard] : events) {
        SCOPED_TRACE(static_cast<int>(event));
        // Cleared for each row, so that an empty expectation really means that nothing was called.
        log->heard.clear();
        window.SimulateWindowEvent(event);
        ASSERT_TRUE(window.PumpEvents());
        EXPECT_EQ(log->heard, heard);
    }
    EXPECT_TRUE(Platform::Current().hasFocus());

    // A finger down when the window goes away is lifted, not left pressed.
    window.SimulateMouse(true, 100, 100);
    window.SimulateWindowEvent(WindowEvent::Minimised);
    const std::vector<PointerEvent> pointer = Pumped(window);
    // The press and its cancellation; no release was simulated.
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[1].phase, PointerPhase::Canceled);
    EXPECT_FALSE(Platform::Current().hasFocus());
}

TEST_F(WindowTest, RunSleepsBetweenFramesInsteadOfSpinning) {
    AddGameCamera(engine);
    AddCoinDisc(engine);
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    // A slow rate, so that even a build that makes every frame ten times dearer spends most of
    // each period waiting.
    engine.time().targetFrameRate = 20;
    int frames = 0;
    // Processor time and wall time are taken side by side: sleeping advances only the second,
    // spinning advances both.
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    // The tenth callback closes the window before its frame, leaving nine periods of 50 ms, or
    // 0.45 s. The limit of 0.425 s below gives half a period of slack.
    window.Run([&] {
        if (++frames == 10)
            window.Close();
    });
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // Nine frame periods of 1/20 s were waited for, and waiting costs nothing.
    EXPECT_GT(wall, 8.5 / 20);
    EXPECT_LT(cpu, wall / 2);
}

TEST_F(WindowTest, ClosingEndsTheLoopAfterTheFramesBeforeIt) {
    Window window(engine);
    ASSERT_TRUE(window.IsOpen());
    int calls = 0;
    // The close request is an event that waits for the next pump, so the third frame still runs
    // and the frame count reaches 3.
    window.Run([&] {
        if (++calls == 3)
            window.SimulateClose();
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(engine.time().frameCount, 3u);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_FALSE(window.PumpEvents());

    // Close from the frame callback stops before the engine frame.
    Window second(engine);
    ASSERT_TRUE(second.IsOpen());
    second.Run([&] { second.Close(); });
    // Both windows share one engine, so the count still stands at 3 from the first loop.
    EXPECT_EQ(engine.time().frameCount, 3u);
}

TEST_F(WindowTest, WindowThatCannotOpenStaysClosedAndHarmless) {
    // Overrides the fixture's dummy driver for this test only.
    ScopedEnv broken("SDL_VIDEODRIVER", "no-such-driver");
    // Has to exist before the window, whose constructor logs the error.
    Log::Capture capture;
    Window window(engine);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "No window"));
    window.SimulateMouse(true, 1, 1);
    EXPECT_FALSE(window.PumpEvents());
    // Has to return at once; a loop that waited for a close event would hang the test here.
    window.Run();
    engine.Frame();
    EXPECT_TRUE(engine.input().TakeQueued().empty());
}

TEST_F(WindowTest, DisplayIsAvailableOnlyWithADesktopSession) {
    {
        ScopedEnv noX("DISPLAY", nullptr);
        ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
        // The dummy driver could start, so the missing session alone decides the answer.
        EXPECT_FALSE(DisplayAvailable());
    }
    {
        // A session is named, and the (dummy) video system starts. A named bus keeps the
        // system's message bus library from trying to start one for the made-up display.
        ScopedEnv x("DISPLAY", ":99");
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        EXPECT_TRUE(DisplayAvailable());
        // The session is still named, but the video system no longer starts: both are needed.
        ScopedEnv broken("SDL_VIDEODRIVER", "no-such-driver");
        EXPECT_FALSE(DisplayAvailable());
    }
}

}  // namespace
}  // namespace engine
