/*
 * Intersects a ray with a box by narrowing the stretch tMin to tMax axis by axis in local space,
 * where the faces line up with the axes, then measures the distance in world space.
 */
#include "Engine/Core/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/Transform.h"

namespace engine {

float BoxCollider::Raycast(const Ray& ray) const {
    const Matrix4 toLocal = transform()->LocalToWorld().Inverse();
    const Vector3 o = toLocal.MultiplyPoint(ray.origin) - center;
    const Vector3 d = toLocal.MultiplyVector(ray.direction);
    const Vector3 half = size * 0.5f;
    float tMin = -std::numeric_limits<float>::infinity();
    float tMax = std::numeric_limits<float>::infinity();
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {half.x, half.y, half.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces, so dividing is no use: the ray misses unless it starts
        // between them.
        if (std::abs(ds[axis]) < 1e-9f) {
            if (std::abs(os[axis]) > hs[axis])
                return -1;
            continue;
        }
        float t1 = (-hs[axis] - os[axis]) / ds[axis];
        float t2 = (hs[axis] - os[axis]) / ds[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax)
            return -1;
    }
    if (tMax < 0)
        return -1;
    // From z -5 towards +z, a unit box gives 4.5 and 5.5, and 4.5 is taken. From inside, tMin is
    // negative and the exit face counts.
    const float tLocal = tMin >= 0 ? tMin : tMax;
    const Vector3 hitWorld = transform()->LocalToWorld().MultiplyPoint(o + center + d * tLocal);
    return Vector3::Distance(ray.origin, hitWorld);
}

}  // namespace engine
