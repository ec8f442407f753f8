#pragma once

#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

// One tutorial step, as the scene lays it out.
struct TutoThings {
    std::string name;
    bool done = false;
    std::string textToShow;
    engine::Ref<engine::GameObject> blackCanvas;
    std::vector<engine::Ref<engine::GameObject>> setOnObjects;
};
