#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace engine {

class Transform;
class Colored;
class Text;
struct TweenData;

// Easing curves. The default of every tween is OutQuad (fast start, soft landing), the usual
// choice for UI and coin flights.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;

enum class LoopType { Restart, Yoyo };

// A handle to a running tween (or sequence). Settings are chained right after creation:
//   Tweens::Move(t, end, 0.5f).SetDelay(0.1f).SetEase(Ease::Linear).OnComplete([]{ ... });
// A tween advances with game time in the frame's tween step, starts on the frame it is made,
// and dies with its target: once the target object is destroyed it stops without completing.
// It lands exactly on its end values at its duration, where OnComplete runs once; OnUpdate runs
// after every advance. The delay passes before the start values are read. A tween made by a
// tween callback starts in the next frame. An empty handle ignores every call.
class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenData> data) : data_(std::move(data)) {}

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // count -1: endless; 0 counts as 1. Restart jumps back to the start, Yoyo plays back (an
    // even count ends on the start values); OnComplete runs after the last loop.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // The object the tween belongs to (kill by target, dies with it); set by the factories.
    Tween& SetTarget(Object* target);
    Tween& SetId(std::string id);

    // Stops it; with complete, jumps to the end values and runs the completion callback first.
    // Safe from any callback, its own included; a tween whose target is gone just stops.
    void Kill(bool complete = false);
    bool IsActive() const;
    bool IsComplete() const;
    // Length of one loop without the delay.
    float Duration() const;
    // Seconds played since the delay ended, over all loops.
    float Elapsed() const;
    std::shared_ptr<TweenData> data() const { return data_; }

  private:
    std::shared_ptr<TweenData> data_;
};

// A timeline of tweens: Append places after what is there, Join starts with the last appended,
// Insert at a fixed time, callbacks and intervals as steps. A sequence is itself a tween.
// Its children leave the running tweens and advance only through it; set them up before adding
// them. A callback runs once each time the timeline passes it. The sequence is fixed once it
// starts. Its own ease defaults to Linear (an ease here warps the whole timeline); a restart
// loop puts every child back on the start values it read when first started.
class Sequence : public Tween {
  public:
    Sequence();
    Sequence& Append(Tween tween);
    Sequence& Join(Tween tween);
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
};

namespace Tweens {
Tween Move(Transform& target, Vector3 end, float duration);
Tween LocalMove(Transform& target, Vector3 end, float duration);
Tween MoveY(Transform& target, float endY, float duration);
// Moves to end along arcs: count hops that rise power above the straight line.
Tween Jump(Transform& target, Vector3 end, float power, int count, float duration);
Tween LocalJump(Transform& target, Vector3 end, float power, int count, float duration);
// To Euler angles, each axis the short way round.
Tween Rotate(Transform& target, Vector3 endEuler, float duration);
Tween LocalRotate(Transform& target, Vector3 endEuler, float duration);
Tween Scale(Transform& target, Vector3 end, float duration);
Tween Scale(Transform& target, float end, float duration);
// Fades the alpha of an image, a text or any other coloured thing.
Tween Fade(Colored& target, float endAlpha, float duration);
Tween ColorTo(Colored& target, Color end, float duration);
// Drives any number through a setter; owner decides its life (may be nullptr: lives until done).
Tween Number(float from, float to, float duration, std::function<void(float)> setter,
             Object* owner = nullptr);
// Writes the text in character by character (UTF-8 characters). When the text at the start is
// a prefix of end, it stays and the rest is written on; otherwise the writing starts empty.
Tween TextTo(Text& target, std::string end, float duration);
// A plain delay with a callback.
Tween Delay(float seconds, std::function<void()> callback, Object* owner = nullptr);

// Kills every tween of a target (a transform's object, a component), inside sequences too;
// exactly that object: a game object's target does not reach its components' tweens.
// Returns how many.
int Kill(Object* target, bool complete = false);
int KillAll(bool complete = false);
// Running tweens, a sequence counting once.
int ActiveCount();
}  // namespace Tweens

}  // namespace engine
