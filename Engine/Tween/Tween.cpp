/*
 * Forwards calls on a tween handle to the TweenData it shares. Copies of a handle steer the same
 * tween. On an empty handle the setters and Kill do nothing, and the queries return false or 0.
 */
#include "Engine/Tween/Tween.h"

#include <algorithm>

#include "Engine/Tween/TweenData.h"

namespace engine {
Tween& Tween::SetDelay(float seconds) {
    if (data_)
        data_->delay = TweenData::CheckedSeconds(seconds, "delay");
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (data_)
        data_->ease = ease;
    return *this;
}

// Any negative count is stored as -1 and 0 becomes 1, so -5 is endless and 0 plays once.
Tween& Tween::SetLoops(int count, LoopType type) {
    if (!data_)
        return *this;
    data_->loops = count < 0 ? -1 : std::max(count, 1);
    data_->loopType = type;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (data_)
        data_->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (data_)
        data_->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    if (data_)
        data_->SetTarget(target);
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (data_)
        data_->id = std::move(id);
    return *this;
}

void Tween::Kill(bool complete) {
    if (data_)
        data_->Kill(complete);
}

// Turns false as soon as the target is gone, even before the next advance has stopped the tween.
bool Tween::IsActive() const {
    return data_ && data_->IsActive() && !data_->TargetGone();
}

bool Tween::IsComplete() const {
    return data_ && data_->IsComplete();
}

float Tween::Duration() const {
    return data_ ? static_cast<float>(data_->duration) : 0.0f;
}

float Tween::Elapsed() const {
    return data_ ? static_cast<float>(data_->Elapsed()) : 0.0f;
}

}  // namespace engine
