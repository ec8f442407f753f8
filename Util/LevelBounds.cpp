/*
 * Treats the positions of the border objects as an axis-aligned box and clamps, draws or converts
 * points against it. Left and right bound x, down and up bound y, back and forward bound z. The
 * positions are read anew on each call, so moved borders take effect at once.
 */
#include "Util/LevelBounds.h"

#include <algorithm>

#include "Engine/Core/Random.h"

using engine::Vector2;
using engine::Vector3;

namespace {
// An unset reference counts as the origin, so callers need no null checks of their own.
Vector3 Pos(const engine::Ref<engine::GameObject>& o) {
    return o ? o->transform().position() : Vector3{};
}
}  // namespace

bool LevelBounds::HasAllLimits() const {
    const Limits& l = allLimits;
    return l.leftBorder && l.rightBorder && l.forwardBorder && l.backBorder && l.upBorder &&
           l.downBorder;
}

Vector3 LevelBounds::GetCenterPoint(const std::vector<engine::Ref<engine::GameObject>>& t) {
    if (t.empty())
        return {};
    Vector3 lo = Pos(t[0]);
    Vector3 hi = lo;
    for (size_t i = 1; i < t.size(); ++i) {
        const Vector3 p = Pos(t[i]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The middle of the bounding box, not the average: x values 0, 1 and 10 give 5, not 3.67.
    return (lo + hi) * 0.5f;
}

Vector3 LevelBounds::GetCenterPos() const {
    return GetCenterPoint(limiters);
}

Vector3 LevelBounds::GivePosition(Vector3 p) const {
    const Limits& l = allLimits;
    // std::clamp requires low <= high, so the inner max collapses a swapped pair of borders to the
    // lower one's coordinate.
    return {
        std::clamp(p.x, Pos(l.leftBorder).x, std::max(Pos(l.leftBorder).x, Pos(l.rightBorder).x)),
        std::clamp(p.y, Pos(l.downBorder).y, std::max(Pos(l.downBorder).y, Pos(l.upBorder).y)),
        std::clamp(p.z, Pos(l.backBorder).z,
                   std::max(Pos(l.backBorder).z, Pos(l.forwardBorder).z))};
}

Vector3 LevelBounds::GetRandomPos() const {
    const Limits& l = allLimits;
    return {engine::Random::Range(Pos(l.leftBorder).x, Pos(l.rightBorder).x), 0,
            engine::Random::Range(Pos(l.backBorder).z, Pos(l.forwardBorder).z)};
}

Vector3 LevelBounds::GiveWorldPos(Vector2 drawPosition) const {
    const Limits& l = allLimits;
    const float down = Pos(l.downBorder).y;
    const float back = Pos(l.backBorder).z;
    // drawPosition.x runs along z and drawPosition.y along height, while x stays midway. With back
    // 10 and forward 30, a drawPosition.x of 0.25 gives z 15.
    return {(Pos(l.leftBorder).x + Pos(l.rightBorder).x) / 2,
            down + drawPosition.y * (Pos(l.upBorder).y - down),
            back + drawPosition.x * (Pos(l.forwardBorder).z - back)};
}

// Reverses GiveWorldPos for height and depth: y and z hold the fractions, which fall outside 0 to
// 1 for a point beyond the borders.
Vector3 LevelBounds::provideLocalCoordinates(const engine::Transform& thisTransform) const {
    const Limits& l = allLimits;
    const Vector3 p = thisTransform.position();
    const float down = Pos(l.downBorder).y;
    const float back = Pos(l.backBorder).z;
    const float height = Pos(l.upBorder).y - down;
    const float depth = Pos(l.forwardBorder).z - back;
    // Flat limits have no inside to measure against.
    return {0, height != 0 ? (p.y - down) / height : 0, depth != 0 ? (p.z - back) / depth : 0};
}
