#include "App/Scene/SceneParts.h"

namespace scene {

void BuildShell(engine::Engine&) {}

}  // namespace scene
