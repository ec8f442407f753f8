#pragma once

#include "Engine/Core/Math.h"

namespace engine {

// Anything with a colour that fades and colour tweens can drive (images, texts, materials).
class Colored {
  public:
    virtual ~Colored() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace engine
