#pragma once

#include <SDL.h>

#include "Engine/Render/Picture.h"

namespace engine {

// The pixels of a surface of any format as RGBA, rows from the top, without the row padding.
Picture SurfacePicture(const SDL_Surface& surface);

}  // namespace engine
