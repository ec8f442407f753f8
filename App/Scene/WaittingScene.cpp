#include "App/Scene/SceneKit.h"
#include "App/Scene/SceneParts.h"
#include "Deposit/Panels/WaittingUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Net/TransportContext.h"
#include "Util/ImageSpiner.h"

namespace scene {

namespace {

constexpr engine::Color kDim{0, 0, 0, 0.55f};
constexpr engine::Color kSpinner{1, 0.82f, 0.25f, 1};
constexpr engine::Vector2 kScreen{1080, 1920};

// One waiting element: the whole screen dimmed so the player sees that something is under way
// and cannot press into a half-finished purchase, a turning spinner and the line of text.
void BuildCellTemplate(engine::Engine& engine, engine::GameObject* overlay) {
    engine::GameObject* cell = MakeUi(engine, overlay, WaittingUI::kTemplateName, {}, kScreen);
    AddImage(cell, kDim);
    engine::GameObject* content = MakeUi(engine, cell, "Content", {0, 0}, {700, 300});
    engine::GameObject* spinner = MakeUi(engine, content, "Spinner", {0, 60}, {110, 110});
    // An open ring reads as "loading" even in a still picture.
    engine::Image* ring = AddImage(spinner, kSpinner, "spinner_circle", false);
    ring->type = engine::ImageType::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillAmount = 0.8f;
    spinner->AddComponent<ImageSpiner>();
    AddText(engine, content, "Text", {0, -70}, {700, 80}, "", 40);
}

// The transports reach the overlay through the hook of this engine's transport context; through
// the instance, so a hook left set after the scene has gone does nothing.
void ConnectTransports(engine::Engine& engine) {
    WaitOverlayHook& hook = TransportContext::Of(engine).overlay;
    hook.show = [](const std::string& waitName, engine::GameObject* parent,
                   const std::string& desc) {
        if (WaittingUI::Instance)
            WaittingUI::Instance->Show(waitName, parent, desc);
    };
    hook.hide = [](const std::string& waitName) {
        if (WaittingUI::Instance)
            WaittingUI::Instance->Hide(waitName);
    };
}

}  // namespace

void BuildWaitting(engine::Engine& engine) {
    engine::GameObject* overlay = engine.CreateObject("WaittingUI");
    overlay->SetActive(false);
    // Above every screen and panel, so a wait is seen whatever is open.
    overlay->AddComponent<engine::Canvas>()->sortingOrder = 100;
    BuildCellTemplate(engine, overlay);
    overlay->AddComponent<WaittingUI>();
    overlay->SetActive(true);
    ConnectTransports(engine);
}

}  // namespace scene
