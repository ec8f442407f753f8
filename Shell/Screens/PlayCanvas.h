#pragma once

#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"

class DragController;

// The play screen: coin flights to the counter, pop-up texts (the countdown among them) and the
// on-screen hand pointer of the video mode.
class PlayCanvas : public engine::Component {
    ENGINE_COMPONENT(PlayCanvas)
  public:
    engine::Ref<engine::Canvas> canvasThis;
    engine::Ref<DragController> dragControls;
    engine::Ref<engine::GameObject> handleParent;
    engine::Ref<engine::Image> handleToMove;
    std::vector<engine::Ref<engine::Animator>> coinAnims;
    std::vector<engine::Ref<engine::Animator>> scaleTxtAnims;
    engine::Ref<engine::Animator> goalAnim;
    engine::Ref<engine::Animator> roundAnim;
    bool isVideo = false;
    // How far in front of the camera the hand pointer sits (the canvas's plane distance).
    float planeDistance = 10;

    void OnEnable() override;
    void Update() override;

    void PlayTxtAppearAnim(const std::string& Txt);
    void SetHandlePosition();
};
