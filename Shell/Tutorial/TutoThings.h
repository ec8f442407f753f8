#pragma once

#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

// One tutorial step, as the scene lays it out.
struct TutoThings {
    // Matched against the task the game reports ("MERGE", "DEAL", a stack's tutorialName).
    std::string name;
    // Mirrors the step's stored key ("tutoDone" + index).
    bool done = false;
    std::string textToShow;
    // The step's darkening overlay; optional.
    engine::Ref<engine::GameObject> blackCanvas;
    // What points at the control to use, shown while the step is current.
    std::vector<engine::Ref<engine::GameObject>> setOnObjects;
};
