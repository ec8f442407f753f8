#pragma once

#include "Engine/Render/Painter.h"
#include "Engine/UI/ParticleEffect.h"

namespace engine {

// A playing particle effect as a ring of dots flying out from its centre and fading as the
// burst runs out. Each effect scatters its dots its own way, the same way every frame.
class BurstPainter {
  public:
    explicit BurstPainter(Painter& painter) : painter_(painter) {}

    // radius: how far, in pixels, the dots travel by the end of the burst.
    void Draw(const ParticleEffect& effect, PixelPoint centre, float radius);

  private:
    Painter& painter_;
};

}  // namespace engine
