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
    // Told of each press and release in hand-pointer mode.
    engine::Ref<DragController> dragControls;
    // The hand pointer: the object placed under the pointer, and the image that fades in on a
    // press and out on the release.
    engine::Ref<engine::GameObject> handleParent;
    engine::Ref<engine::Image> handleToMove;
    // Coin flights to the counter, and pop-up texts; the first pop-up shows the countdown digits
    // (its first child holds the label) and the scene must give at least one.
    std::vector<engine::Ref<engine::Animator>> coinAnims;
    std::vector<engine::Ref<engine::Animator>> scaleTxtAnims;
    // Players the scene's own bindings use.
    engine::Ref<engine::Animator> goalAnim;
    engine::Ref<engine::Animator> roundAnim;
    // Hand-pointer mode; with it off the screen ignores the pointer.
    bool isVideo = false;
    // How far in front of the camera the hand pointer sits (the canvas's plane distance).
    float planeDistance = 10;

    void OnEnable() override;
    void Update() override;

    // Shows Txt on the first pop-up, unless that pop-up still plays (each countdown digit
    // shows once per pop-up).
    void PlayTxtAppearAnim(const std::string& Txt);
    void SetHandlePosition();
};
