/*
 * Declares a component that answers position queries about a box marked out by scene objects. The
 * six borders in Limits serve clamping, random points and conversion to and from fractions of the
 * box, while the centre query works from a separate list.
 */
#pragma once

#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

// The six borders of the play area.
struct Limits {
    engine::Ref<engine::GameObject> leftBorder;
    engine::Ref<engine::GameObject> rightBorder;
    engine::Ref<engine::GameObject> forwardBorder;
    engine::Ref<engine::GameObject> backBorder;
    engine::Ref<engine::GameObject> upBorder;
    engine::Ref<engine::GameObject> downBorder;
};

class LevelBounds : public engine::Component {
    ENGINE_COMPONENT(LevelBounds)
  public:
    // Read only by GetCenterPos; changing the borders in allLimits does not move that centre.
    std::vector<engine::Ref<engine::GameObject>> limiters;
    Limits allLimits;
    engine::Color colrMain{0, 1, 0, 1};

    engine::Vector3 GetCenterPos() const;
    engine::Vector3 GivePosition(engine::Vector3 currentPos) const;
    // y is always 0, whatever the up and down borders are.
    engine::Vector3 GetRandomPos() const;
    engine::Vector3 GiveWorldPos(engine::Vector2 drawPosition) const;
    engine::Vector3 provideLocalCoordinates(const engine::Transform& thisTransform) const;
    // True when every border is set; the operations above give the origin otherwise.
    bool HasAllLimits() const;

  private:
    static engine::Vector3 GetCenterPoint(const std::vector<engine::Ref<engine::GameObject>>& t);
};
