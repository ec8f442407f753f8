/*
 * Builds the tweens game code asks for: movement, turns, scale, colour, text, plain numbers and
 * delays. A property builder fills a PropertyTween with a getter, a setter, an end value and a mix
 * function, then Play hands it to the current engine's TweenManager and wraps it in a handle.
 * Getters and setters hold raw component pointers, so they depend on the subject set in Make to
 * end the tween once the object is gone. The kill and count calls go to the same manager and give
 * 0 when no engine runs.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Core/GameObject.h"
#include "Engine/Tween/PropertyTween.h"
#include "Engine/Tween/TweenManager.h"
#include "Engine/UI/Graphic.h"

namespace engine::Tweens {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
size_t CodePoints(const std::string& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Bytes taken by the first n characters, so a cut never splits a UTF-8 sequence.
size_t BytesOf(const std::string& s, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((s[i] & 0xC0) == 0x80)
            continue;
        // Here i is the first byte of character number seen, counted from 0, so the cut falls just
        // before character n. When the text has n characters or fewer, the loop runs out and the
        // whole size is returned.
        if (seen++ == n)
            return i;
    }
    return s.size();
}

// The first round(k * length) characters of the end text; a start text that is a prefix of it
// stays and the rest is written on from there ("Score: " -> "Score: 120").
std::string Reveal(const std::string& from, const std::string& to, float k) {
    const double total = static_cast<double>(CodePoints(to));
    const double kept = to.starts_with(from) ? static_cast<double>(CodePoints(from)) : 0;
    // For "Score: " to "Score: 120", kept is 7 and total 10, so k = 0.5 shows 7 + round(1.5) = 9
    // characters, "Score: 12". The clamp matters when k leaves 0..1: a negative count must not
    // reach the cast to size_t.
    const double shown = std::clamp(kept + std::round(k * (total - kept)), 0.0, total);
    return to.substr(0, BytesOf(to, static_cast<size_t>(shown)));
}

// How each kind of value blends between its start and end.
float Blend(float a, float b, float k) {
    // k is not clamped, so an eased progress above 1 carries the value past b.
    return a + (b - a) * k;
}
Vector3 Blend(const Vector3& a, const Vector3& b, float k) {
    return Vector3::Lerp(a, b, k);
}
Color Blend(const Color& a, const Color& b, float k) {
    return Color::Lerp(a, b, k);
}
std::string Blend(const std::string& a, const std::string& b, float k) {
    return Reveal(a, b, k);
}

template <class T>
std::shared_ptr<PropertyTween<T>> Make(Object* target, float duration) {
    auto tween = std::make_shared<PropertyTween<T>>();
    tween->duration = TweenData::CheckedSeconds(duration, "duration");
    tween->SetTarget(target);
    tween->SetSubject(target);
    // The value type picks the Blend overload. Builders that need another path, such as JumpTo and
    // RotateTo, replace mix afterwards.
    tween->mix = [](const T& from, const T& to, float k) { return Blend(from, to, k); };
    return tween;
}

Tween Play(std::shared_ptr<TweenData> tween) {
    // Passes a copy of the pointer, so the manager and the returned handle share one tween. With
    // no engine running, the handle refers to a tween that is already stopped.
    TweenManager::Play(tween);
    return Tween(std::move(tween));
}

std::function<Vector3()> PositionOf(Transform* t, bool world) {
    if (world)
        return [t] { return t->position(); };
    return [t] { return t->localPosition(); };
}

std::function<void(const Vector3&)> PlaceAt(Transform* t, bool world) {
    if (world)
        return [t](const Vector3& p) { t->SetPosition(p); };
    return [t](const Vector3& p) { t->SetLocalPosition(p); };
}

Tween MoveTo(Transform& target, Vector3 end, float duration, bool world) {
    auto tween = Make<Vector3>(target.gameObject(), duration);
    tween->get = PositionOf(&target, world);
    tween->set = PlaceAt(&target, world);
    tween->to = end;
    return Play(tween);
}

Tween JumpTo(Transform& target, Vector3 end, float power, int count, float duration, bool world) {
    auto tween = Make<Vector3>(target.gameObject(), duration);
    tween->get = PositionOf(&target, world);
    tween->set = PlaceAt(&target, world);
    tween->to = end;
    // A count of zero or less still makes one hop.
    const float hops = static_cast<float>(std::max(count, 1));
    // The hops follow the eased progress, so an ease changes the speed, not the path.
    tween->mix = [power, hops](const Vector3& from, const Vector3& to, float k) {
        Vector3 p = Vector3::Lerp(from, to, k);
        // The fraction of the current hop: with 2 hops, k = 0.25 gives 0.5, the top of the first
        // arc, and k = 0.5 gives 0, back on the straight line. At k = 1 it is 0 again, so the jump
        // lands on the end point with no height added.
        const float hop = k * hops - std::floor(k * hops);
        p.y += power * std::sin(std::numbers::pi_v<float> * hop);
        return p;
    };
    return Play(tween);
}

// Per axis the short way round: 350 to 10 turns 20 degrees, not 340.
float ShortestTurn(float from, float to) {
    // fmod keeps the sign and leaves less than a full turn: 350 to 10 gives -340, and adding 360
    // makes it 20. An exact half turn comes out as +180 either way.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

Tween RotateTo(Transform& target, Vector3 endEuler, float duration, bool world) {
    auto tween = Make<Vector3>(target.gameObject(), duration);
    Transform* t = &target;
    if (world) {
        tween->get = [t] { return t->eulerAngles(); };
        tween->set = [t](const Vector3& e) { t->SetEulerAngles(e); };
    } else {
        tween->get = [t] { return t->localEulerAngles(); };
        tween->set = [t](const Vector3& e) { t->SetLocalEulerAngles(e); };
    }
    tween->to = endEuler;
    tween->mix = [](const Vector3& a, const Vector3& b, float k) {
        // Adds part of the turn to the start angle, so 350 to 10 finishes at 370, the same
        // direction under another number. Whole turns are lost: from 0 to 720 nothing moves.
        return Vector3{a.x + ShortestTurn(a.x, b.x) * k, a.y + ShortestTurn(a.y, b.y) * k,
                       a.z + ShortestTurn(a.z, b.z) * k};
    };
    return Play(tween);
}

}  // namespace

Tween Move(Transform& target, Vector3 end, float duration) {
    return MoveTo(target, end, duration, true);
}

Tween LocalMove(Transform& target, Vector3 end, float duration) {
    return MoveTo(target, end, duration, false);
}

Tween MoveY(Transform& target, float endY, float duration) {
    auto tween = Make<float>(target.gameObject(), duration);
    Transform* t = &target;
    tween->get = [t] { return t->position().y; };
    // Only y: x and z stay free for whatever else moves the object meanwhile.
    tween->set = [t](const float& y) {
        Vector3 p = t->position();
        p.y = y;
        t->SetPosition(p);
    };
    tween->to = endY;
    return Play(tween);
}

Tween Jump(Transform& target, Vector3 end, float power, int count, float duration) {
    return JumpTo(target, end, power, count, duration, true);
}

Tween LocalJump(Transform& target, Vector3 end, float power, int count, float duration) {
    return JumpTo(target, end, power, count, duration, false);
}

Tween Rotate(Transform& target, Vector3 endEuler, float duration) {
    return RotateTo(target, endEuler, duration, true);
}

Tween LocalRotate(Transform& target, Vector3 endEuler, float duration) {
    return RotateTo(target, endEuler, duration, false);
}

Tween Scale(Transform& target, Vector3 end, float duration) {
    auto tween = Make<Vector3>(target.gameObject(), duration);
    Transform* t = &target;
    tween->get = [t] { return t->localScale(); };
    tween->set = [t](const Vector3& s) { t->SetLocalScale(s); };
    tween->to = end;
    return Play(tween);
}

Tween Scale(Transform& target, float end, float duration) {
    return Scale(target, Vector3{end, end, end}, duration);
}

Tween Fade(Colored& target, float endAlpha, float duration) {
    // The cast finds the Object behind the Colored interface, so that the tween can watch its
    // lifetime; it yields null if there is none.
    auto tween = Make<float>(dynamic_cast<Object*>(&target), duration);
    Colored* c = &target;
    tween->get = [c] { return c->GetColor().a; };
    // Only alpha: the colour itself may change (or be tweened) during the fade.
    tween->set = [c](const float& a) {
        Color color = c->GetColor();
        color.a = a;
        c->SetColor(color);
    };
    tween->to = endAlpha;
    return Play(tween);
}

Tween ColorTo(Colored& target, Color end, float duration) {
    auto tween = Make<Color>(dynamic_cast<Object*>(&target), duration);
    Colored* c = &target;
    tween->get = [c] { return c->GetColor(); };
    // Writes the whole colour, alpha included, so with a Fade on the same target the tween applied
    // last in a frame decides the alpha.
    tween->set = [c](const Color& color) { c->SetColor(color); };
    tween->to = end;
    return Play(tween);
}

Tween Number(float from, float to, float duration, std::function<void(float)> setter,
             Object* owner) {
    auto tween = Make<float>(owner, duration);
    // The start is the number passed in, not a value read from an object; owner only serves to
    // find the tween for a kill and to end it when the owner goes.
    tween->get = [from] { return from; };
    tween->set = [setter = std::move(setter)](const float& v) {
        // Calling an empty std::function would throw, so a missing setter just lets the time pass.
        if (setter)
            setter(v);
    };
    tween->to = to;
    return Play(tween);
}

Tween TextTo(Text& target, std::string end, float duration) {
    auto tween = Make<std::string>(&target, duration);
    Text* text = &target;
    tween->get = [text] { return text->text; };
    tween->set = [text](const std::string& s) { text->text = s; };
    tween->to = std::move(end);
    return Play(tween);
}

Tween Delay(float seconds, std::function<void()> callback, Object* owner) {
    // A plain TweenData animates nothing: its duration is the wait and its completion callback is
    // the action. It writes to no object, so it has a target but no subject.
    auto tween = std::make_shared<TweenData>();
    tween->duration = TweenData::CheckedSeconds(seconds, "delay");
    tween->onComplete = std::move(callback);
    tween->SetTarget(owner);
    return Play(tween);
}

// A null target kills nothing and gives 0. The count includes matching children inside sequences.
int Kill(Object* target, bool complete) {
    auto* manager = TweenManager::OfCurrentEngine();
    return manager ? manager->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
    auto* manager = TweenManager::OfCurrentEngine();
    return manager ? manager->KillAll(complete) : 0;
}

int ActiveCount() {
    auto* manager = TweenManager::OfCurrentEngine();
    return manager ? manager->ActiveCount() : 0;
}

}  // namespace engine::Tweens
