#pragma once

#include <functional>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

// The home screen: the level number and a cover that swallows taps during the first second.
class HomeCanvas : public engine::Component {
    ENGINE_COMPONENT(HomeCanvas)
  public:
    engine::Ref<engine::Text> levelTxt;
    // The cover, hidden one second after the screen starts.
    engine::Ref<engine::GameObject> blockingImg;
    // The stored level number to show; the level counters live in the game layer above the
    // shell, so the scene wires this. Unwired, the label keeps the text it was built with.
    std::function<int()> displayLevel;

    void Start() override;

    // "Level " and the number with at least two digits.
    static std::string LevelLabel(int displayLevel);
};
