#include "App/Scene/SceneParts.h"

namespace scene {

void BuildScreens(engine::Engine&) {}

}  // namespace scene
