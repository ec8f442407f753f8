/*
 * Picks a level index, a free effect or the nearest active object, works out a screen rectangle
 * and keeps the best balance. The methods hold no state of their own: level, coins and record are
 * read from the settings at each call, and only GetHighScore writes there.
 */
#include "Util/ExtensionsUtil.h"

#include <limits>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/ParticleEffect.h"
#include "Util/StoredKeys.h"

namespace {
// The balance as the screens store it ("Coins", 170 for a new player).
int StoredCoins() {
    return engine::Settings::GetInt(std::string(StoredKeys::Coins), 170);
}
}  // namespace

int ExtensionsUtil::RandomNum(int min, int max) {
    const int level = engine::Settings::GetInt(std::string(StoredKeys::Level), 0);
    // A range holding nothing but the current level would never end the draw.
    if (max - min <= 0 || (max - min == 1 && min == level)) {
        engine::Log::Warning("RandomNum: no level index other than the current one in range");
        return min;
    }
    int value = level;
    // The guard above ensures that another value exists. With min 3, max 5 and level 3, draws
    // repeat until 4 comes.
    while (value == level)
        value = engine::Random::Range(min, max);
    return value;
}

engine::ParticleEffect* ExtensionsUtil::ReturnInActiveParticle(
    const std::vector<engine::ParticleEffect*>& particles) {
    for (auto* p : particles)
        if (p && !p->IsPlaying())
            return p;
    // When no effect is idle the first entry is reused, so the result may be playing already, or
    // null.
    return particles.empty() ? nullptr : particles[0];
}

engine::Transform* ExtensionsUtil::GetClosestActiveDoll(
    const std::vector<engine::Transform*>& ddList, engine::Vector3 fromThis) {
    engine::Transform* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (auto* t : ddList) {
        if (!t || !t->gameObject()->activeInHierarchy())
            continue;
        const engine::Vector3 d = t->position() - fromThis;
        // Squared distances sort like real ones, which saves the square root.
        const float sq = engine::Vector3::Dot(d, d);
        // The strict comparison keeps the earlier entry on a tie.
        if (sq < bestDistance) {
            bestDistance = sq;
            best = t;
        }
    }
    return best;
}

engine::Rect ExtensionsUtil::RectTransformToScreenSpace(const engine::Transform& transform) {
    const engine::Vector3 scale = transform.lossyScale();
    const engine::Vector3 pos = transform.position();
    engine::Rect r;
    r.width = transform.size().x * scale.x;
    r.height = transform.size().y * scale.y;
    // The pivot is a fraction of the size: position 100, width 40 and pivot 0.5 put the edge at
    // 80.
    r.x = pos.x - r.width * transform.pivot().x;
    r.y = pos.y - r.height * transform.pivot().y;
    return r;
}

void ExtensionsUtil::GetHighScore(engine::GameObject* highScoreObj, bool isGameOver) {
    const int coins = StoredCoins();
    if (coins < engine::Settings::GetInt(std::string(StoredKeys::HighCoins), 0)) {
        if (highScoreObj)
            highScoreObj->SetActive(false);
        return;
    }
    // A balance equal to the record also gets here. At game over the record is stored but the
    // object is left as it is.
    engine::Settings::SetInt(std::string(StoredKeys::HighCoins), coins);
    if (highScoreObj && !isGameOver)
        highScoreObj->SetActive(true);
}
