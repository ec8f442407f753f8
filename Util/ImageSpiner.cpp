/*
 * Adds speed times the frame's delta to the local z angle, through the transform cached by Start.
 */
#include "Util/ImageSpiner.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"

void ImageSpiner::Start() {
    rtf = &gameObject()->transform();
}

void ImageSpiner::Update() {
    if (!rtf)
        return;
    engine::Vector3 e = rtf->localEulerAngles();
    e.z += speed * engine::Time::Delta();
    rtf->SetLocalEulerAngles(e);
}
