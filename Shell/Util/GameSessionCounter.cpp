#include "Shell/Util/GameSessionCounter.h"

#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Settings/Settings.h"

void GameSessionCounter::Awake() {
    if (instance && instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    const std::string key(gameCountString);
    gameCounterMain = engine::Settings::GetInt(key, 0) + 1;
    engine::Settings::SetInt(key, gameCounterMain);
    gameObject()->engine().DontDestroyOnLoad(gameObject());
}

void GameSessionCounter::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}
