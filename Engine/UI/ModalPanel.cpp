#include "Engine/UI/ModalPanel.h"

#include "Engine/Core/Engine.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"

namespace engine {

Button* ModalPanel::Usable(const std::vector<Ref<Button>>& buttons) {
    for (const Ref<Button>& button : buttons)
        if (button && button->gameObject()->activeInHierarchy() && button->IsInteractable())
            return button.get();
    return nullptr;
}

void ModalPanel::OnEnable() {
    shownFrame_ = gameObject()->engine().time().frameCount;
}

void ModalPanel::OnDisable() {
    Engine& engine = gameObject()->engine();
    // Outside a frame the scene is being built or taken down: no press is on its way.
    if (!engine.InFrame() || shownFrame_ >= engine.time().frameCount)
        return;
    if (const Canvas* canvas = Canvas::Of(*transform()))
        engine.GetService<EventSystem>().PanelClosed(canvas->ScreenRect(*transform()));
}

}  // namespace engine
