#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/GuardedCall.h"

namespace engine {

Audio& Audio::Current() {
    return Engine::Current().GetService<Audio>();
}

AudioBackend* Audio::OpenBackend() {
    if (maker_) {
        // Taken first: the maker runs once, even when it throws.
        const BackendMaker make = std::move(maker_);
        maker_ = nullptr;
        GuardedCall(
            "Audio back-end, asked to start", [&] { backend_ = make(); }, LogLevel::Warning);
    }
    return backend_.get();
}

}  // namespace engine
