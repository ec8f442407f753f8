#include <iostream>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "App/Scene/SceneParts.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/Window/SdlAudioBackend.h"
#include "Engine/Window/Window.h"

int RunWindow(const CommandLine& args) {
    if (!engine::DisplayAvailable()) {
        std::cout << "No display found: playing the headless demo instead of the window.\n";
        return RunDemo(args);
    }
    GameOptions options = OptionsOf(args);
    options.frameSeconds = 0;  // the real clock
    GameHost host(std::move(options));
    engine::Engine& engine = host.engine();
    engine.GetService<engine::Audio>().SetBackend(std::make_unique<engine::SdlAudioBackend>());
    engine::Window window(engine);
    if (!window.IsOpen()) {
        std::cout << "The window could not open: playing the headless demo instead.\n";
        return RunDemo(args);
    }
    window.HoldDrawingUntil([&engine] { return scene::BoardLaid(engine); });
    auto& ui = engine.GetService<engine::EventSystem>();
    // A web view with the focus takes the keys before the UI's field does.
    window.OnKeyboard(
        [&](const std::string& text) {
            if (!engine.input().OfferKeys({text, false}))
                ui.TypeText(text);
        },
        [&] {
            if (!engine.input().OfferKeys({"", true}))
                ui.PressBackspace();
        });
    window.OnKeys(
        [&](engine::WindowKey key) {
            using Key = engine::EventSystem::Key;
            static constexpr Key kKeys[] = {Key::Tab, Key::ShiftTab, Key::Enter, Key::Escape};
            ui.PressKey(kKeys[static_cast<int>(key)]);
        },
        [&](const std::string& text) {
            if (!engine.input().OfferKeys({text, false}))
                ui.Paste(text);
        });
    window.Run();
    return 0;
}
