#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Random.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/ParticleEffect.h"

namespace engine {
class GameObject;
class ParticleEffect;
class Transform;
}  // namespace engine

// The general-purpose half of the game's utility operations: list helpers, a random level
// index, free effects, the nearest active object, UI rectangles and the best balance.
// `Extensions` inherits these so callers write Extensions::ListAdds.
struct ExtensionsUtil {
    template <class T>
    static void ListAdds(std::vector<T>& list, const T& element) {
        if (std::find(list.begin(), list.end(), element) == list.end())
            list.push_back(element);
    }
    template <class T>
    static void ListRemoves(std::vector<T>& availableObject, const T& removeObject) {
        auto it = std::find(availableObject.begin(), availableObject.end(), removeObject);
        if (it != availableObject.end())
            availableObject.erase(it);
        CheckNull(availableObject);
    }
    // Drops entries that read as empty (destroyed objects, null pointers).
    template <class T>
    static void CheckNull(std::vector<T>& list) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
            if (!static_cast<bool>(list[i]))
                list.erase(list.begin() + i);
    }
    template <class T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) {
            const int j = engine::Random::Range(i, count);
            std::swap(list[i], list[j]);
        }
        return list;
    }
    // A random index of [min, max) other than the stored level; min when there is none.
    static int RandomNum(int min, int max);
    static engine::ParticleEffect* ReturnInActiveParticle(
        const std::vector<engine::ParticleEffect*>& particles);
    static engine::Transform* GetClosestActiveDoll(const std::vector<engine::Transform*>& ddList,
                                                   engine::Vector3 fromThis);
    static engine::Rect RectTransformToScreenSpace(const engine::Transform& transform);
    static void GetHighScore(engine::GameObject* highScoreObj, bool isGameOver);
};
