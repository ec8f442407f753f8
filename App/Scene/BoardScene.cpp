#include "App/Scene/SceneParts.h"

namespace scene {

void BuildBoard(engine::Engine&) {}

}  // namespace scene
