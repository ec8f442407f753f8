#pragma once

#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Canvas.h"

namespace scene {

// Puts the tutorial's hints away while the shop or a payment panel is open: they point at the
// board, which the player is not looking at then, and over a pack list or behind a dimmed form
// they only confuse. The tutorial itself goes on as it was; only its canvas stops drawing.
class TutorialCover : public engine::Component {
    ENGINE_COMPONENT(TutorialCover)
  public:
    engine::Ref<engine::Canvas> tutorial;
    // Scene paths: any of the screens shown, or any child of the panel parents shown, covers
    // the tutorial. Paths, since the payment panels are laid out after the tutorial.
    std::vector<std::string> screenPaths;
    std::vector<std::string> panelParentPaths;

    bool Covered() const;
    void Start() override;
    void Update() override;

  private:
    std::vector<engine::Ref<engine::GameObject>> screens_;
    std::vector<engine::Ref<engine::GameObject>> panelParents_;
};

}  // namespace scene
