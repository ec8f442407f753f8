#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "App/Scene/SceneParts.h"
#include "App/SessionRecorder.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/InputField.h"
#include "Engine/Window/SdlAudioBackend.h"
#include "Engine/Window/Window.h"

namespace {

const char* KeyName(engine::WindowKey key) {
    static constexpr const char* kNames[] = {"tab", "shift-tab", "enter", "escape"};
    return kNames[static_cast<int>(key)];
}

}  // namespace

void WireKeyboard(engine::Window& window, engine::Engine& engine, SessionRecorder* recorder) {
    auto& ui = engine.GetService<engine::EventSystem>();
    window.OnKeyboard(
        [&engine, &ui, recorder](const std::string& text) {
            if (recorder)
                recorder->Text(text);
            if (!engine.input().OfferKeys({text, false}))
                ui.TypeText(text);
        },
        [&engine, &ui, recorder] {
            if (recorder)
                recorder->Key("backspace");
            if (!engine.input().OfferKeys({"", true}))
                ui.PressBackspace();
        });
    window.OnKeys(
        [&ui, recorder](engine::WindowKey key) {
            using Key = engine::EventSystem::Key;
            static constexpr Key kKeys[] = {Key::Tab, Key::ShiftTab, Key::Enter, Key::Escape};
            if (recorder)
                recorder->Key(KeyName(key));
            ui.PressKey(kKeys[static_cast<int>(key)]);
        },
        [&engine, &ui, recorder](const std::string& text) {
            if (recorder)
                recorder->Paste(text);
            if (!engine.input().OfferKeys({text, false}))
                ui.Paste(text);
        });
    // Text input (and the system's input method) starts when a field takes the focus.
    window.WantsText([&engine, &ui] {
        const engine::GameObject* selected = ui.currentSelectedGameObject();
        return (selected && selected->GetComponent<engine::InputField>()) ||
               engine.input().OverlayTakesKeys();
    });
}

namespace {

// Each frame's pointer events are written before the frame that handles them.
void RecordFrames(engine::Window& window, engine::Engine& engine, SessionRecorder& recorder,
                  const std::function<void()>& beforeFrame) {
    recorder.Attach(engine);
    window.Run([&engine, &recorder, &beforeFrame] {
        beforeFrame();
        recorder.BeforeFrame(engine.input());
    });
    recorder.Finish();
}

}  // namespace

int RunWindow(const CommandLine& args) {
    if (!engine::DisplayAvailable()) {
        std::cout << "No display found: playing the headless demo instead of the window.\n";
        return RunDemo(args);
    }
    GameOptions options = OptionsOf(args);
    options.frameSeconds = 0;  // the real clock
    std::unique_ptr<std::ofstream> recordFile;
    // Made before the game, so it outlives every hook the game holds of it.
    std::unique_ptr<SessionRecorder> recorder;
    if (args.record) {
        recordFile = std::make_unique<std::ofstream>(*args.record, std::ios::trunc);
        if (!*recordFile) {
            std::cerr << "error: cannot write the session to " << args.record->string() << '\n';
            return 2;
        }
        // A replay repeats the game only with its seed and its clock of whole frames.
        if (!options.seed)
            options.seed = std::random_device{}();
        options.frameSeconds = 1.0 / 60.0;
        recorder = std::make_unique<SessionRecorder>(*recordFile, *options.seed);
    }
    GameHost host(std::move(options));
    engine::Engine& engine = host.engine();
    engine.GetService<engine::Audio>().SetBackendMaker(
        [] { return std::make_unique<engine::SdlAudioBackend>(); });
    engine::Window window(engine);
    if (!window.IsOpen()) {
        std::cout << "The window could not open: playing the headless demo instead.\n";
        return RunDemo(args);
    }
    window.HoldDrawingUntil([&engine] { return scene::BoardLaid(engine); });
    WireKeyboard(window, engine, recorder.get());
    // The sound device opens once the first picture is up, before the frame that can hear the
    // player's first press: the game shows that much sooner, and a sound asked for earlier opens
    // it there and then.
    const auto openSound = [&window, &engine] {
        if (window.PicturesShown() > 0)
            engine.GetService<engine::Audio>().OpenBackend();
    };
    if (recorder)
        RecordFrames(window, engine, *recorder, openSound);
    else
        window.Run(openSound);
    return 0;
}
