/*
 * Drives the play screen frame by frame: in video mode a mouse press or release moves the hand
 * pointer into place, then informs the drag controller and fades the pointer. Outside that mode
 * the frame update does nothing. Pop-up texts share the first animator in scaleTxtAnims, so a text
 * that arrives while it is playing is dropped.
 */
#include "Shell/Screens/PlayCanvas.h"

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Transform.h"
#include "Engine/Tween/Tween.h"
#include "Shell/Input/DragController.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/UiManager.h"

void PlayCanvas::OnEnable() {
    if (UiManager::Instance)
        UiManager::Instance->RefreshCoinText();
}

void PlayCanvas::Update() {
    if (!isVideo)
        return;
    const auto& input = engine::Engine::Current().input();
    const bool pressed = input.GetMouseButtonDown();
    const bool released = input.GetMouseButtonUp();
    if (!pressed && !released)
        return;
    SetHandlePosition();
    if (dragControls)
        dragControls->SetMovingStatus(pressed);
    // A press fades the pointer in and a release fades it out; a frame with both counts as a
    // press.
    if (handleToMove)
        engine::Tweens::Fade(*handleToMove, pressed ? 1.0f : 0.0f, 0.1f);
}

void PlayCanvas::PlayTxtAppearAnim(const std::string& Txt) {
    engine::Animator* anim = scaleTxtAnims.empty() ? nullptr : scaleTxtAnims.front().get();
    if (!anim || anim->IsPlaying())
        return;
    engine::Transform* label = anim->transform()->GetChild(0);
    if (auto* text = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr)
        text->text = Txt;
    anim->Play();
}

void PlayCanvas::SetHandlePosition() {
    if (!isVideo || !handleParent)
        return;
    const engine::Camera* camera = engine::Camera::main();
    if (!camera)
        return;
    handleParent->transform().SetPosition(
        Extensions::SetHandlePositionScreenSpace(*camera, planeDistance));
}
