#pragma once

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

// One goal of the level: the coin to discover and its widget.
struct PrograssionThings {
    // The goal coin's member name ("Coin16"), matched against each discovery.
    std::string coinName;
    // The widget (its animation, when it has one, highlights the goal sought now), its
    // background, and the label with the goal's number.
    engine::Ref<engine::GameObject> coinUi;
    engine::Ref<engine::Image> imageBg;
    engine::Ref<engine::Text> coinNo;
    // Where the discovered coin flies for this goal.
    engine::Ref<engine::GameObject> worldPos;
};
