#pragma once

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

// One goal of the level: the coin to discover and its widget.
struct PrograssionThings {
    std::string coinName;
    engine::Ref<engine::GameObject> coinUi;
    engine::Ref<engine::Image> imageBg;
    engine::Ref<engine::Text> coinNo;
    engine::Ref<engine::GameObject> worldPos;
};
