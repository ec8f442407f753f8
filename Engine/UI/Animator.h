#pragma once

#include <map>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace engine {

// A player of named clips of known length (the scene gives clip names and lengths); playing one
// runs it for its length in game time. A clip the animator does not know is not played (a
// warning is logged), so a typo shows instead of an animation that never ends.
class Animator : public Component {
    ENGINE_COMPONENT(Animator)
  public:
    std::map<std::string, float> clips;  // name -> length in seconds
    std::string defaultClip;
    bool loop = false;

    void Play(const std::string& clip = {});
    void Stop();
    bool IsPlaying() const;
    const std::string& currentClip() const { return current_; }
    float ClipLength(const std::string& clip) const;
    // 0..1 through the current clip (1 once it has run out, 0 after Stop).
    float NormalizedTime() const;
    void Update() override;

  private:
    double Elapsed() const;
    std::string current_;
    double startedAt_ = 0;
    bool playing_ = false;
    bool finished_ = false;
};

}  // namespace engine
