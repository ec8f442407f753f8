/*
 * Looks up the configured scene paths once in Start, then on each Update turns the tutorial's
 * canvas on or off to match what Covered finds.
 */
#include "App/Scene/TutorialCover.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"

namespace scene {

void TutorialCover::Start() {
    engine::Engine& engine = gameObject()->engine();
    for (const std::string& path : screenPaths)
        screens_.push_back(engine.Find(path));
    for (const std::string& path : panelParentPaths)
        panelParents_.push_back(engine.Find(path));
}

bool TutorialCover::Covered() const {
    for (const auto& screen : screens_)
        if (screen && screen->activeInHierarchy())
            return true;
    for (const auto& parent : panelParents_) {
        if (!parent || !parent->activeInHierarchy())
            continue;
        // The parent is already known to be active in the hierarchy, so a child's own flag decides
        // whether it shows.
        for (engine::Transform* child : parent->transform().children())
            if (child->gameObject()->activeSelf())
                return true;
    }
    return false;
}

void TutorialCover::Update() {
    if (!tutorial)
        return;
    const bool shown = !Covered();
    if (tutorial->enabled() != shown)
        tutorial->SetEnabled(shown);
}

}  // namespace scene
