#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace engine {

class Button;

// A panel over the rest of the UI: a dialog, a form, a screen that covers the board. The event
// system gives the topmost one the keys a desktop player expects (Escape presses its way out,
// Enter its main button, Tab walks its input fields), and a panel that goes away still takes
// the presses aimed at it in the frame it closes in, so none falls through to what lay beneath.
class ModalPanel : public Component {
    ENGINE_COMPONENT(ModalPanel)
  public:
    // The first of each list that is shown and interactable is the one used: a panel may have
    // several ways out, of which only one is on screen at a time.
    std::vector<Ref<Button>> closeButtons;
    std::vector<Ref<Button>> mainButtons;

    // The first shown, interactable button of the list, or nothing.
    static Button* Usable(const std::vector<Ref<Button>>& buttons);

    void OnEnable() override;
    void OnDisable() override;

  private:
    // A panel shown and gone in one frame was never drawn: nothing was aimed at it.
    uint64_t shownFrame_ = 0;
};

}  // namespace engine
