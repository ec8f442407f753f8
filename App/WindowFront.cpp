#include <iostream>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/InputField.h"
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
    // Text input (and the system's input method) starts when a field takes the focus.
    window.WantsText([&] {
        const engine::GameObject* selected = ui.currentSelectedGameObject();
        return (selected && selected->GetComponent<engine::InputField>()) ||
               engine.input().OverlayTakesKeys();
    });
    window.Run();
    return 0;
}
