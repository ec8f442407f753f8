#pragma once

#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

// Coin sounds played by the animation events of coin visuals.
class CoinsScript : public engine::Component {
    ENGINE_COMPONENT(CoinsScript)
  public:
    std::vector<engine::Ref<engine::AudioSource>> audios;

    // Only with sound on and the source at index enabled: a low vibration, and the sound itself
    // only outside play (menus and end screens); an index out of range does nothing.
    void PlayThisCoinSound(int index);
};
