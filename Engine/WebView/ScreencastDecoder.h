#pragma once

#include <memory>
#include <string>

#include "Engine/Render/Picture.h"

namespace engine {

// Turns one screencast picture (Base64 of a JPEG) into an RGBA picture.
class ScreencastDecoder {
  public:
    // Nothing, with a warning, for data that is not Base64 or not a picture SDL_image reads.
    static std::shared_ptr<const Picture> Decode(const std::string& base64);
};

}  // namespace engine
