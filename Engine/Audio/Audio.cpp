/*
 * Looks the audio service up on the current engine at each call.
 */
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Engine.h"

namespace engine {

Audio& Audio::Current() {
    return Engine::Current().GetService<Audio>();
}

}  // namespace engine
