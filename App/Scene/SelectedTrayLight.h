#pragma once

#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

class GameManager;
class StackMain;

namespace scene {

// Lights the tray of the stack the player picked coins from, for as long as it holds the
// selection: the raised run alone is easy to miss. It only shows what the board says; nothing in
// the rules reads it.
class SelectedTrayLight : public engine::Component {
    ENGINE_COMPONENT(SelectedTrayLight)
  public:
    struct Tray {
        engine::Ref<StackMain> stack;
        engine::Ref<engine::GameObject> light;
    };

    engine::Ref<GameManager> board;
    std::vector<Tray> trays;

    void Update() override;
};

}  // namespace scene
