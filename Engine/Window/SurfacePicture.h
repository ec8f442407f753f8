#pragma once

#include <SDL.h>

#include "Engine/Window/Picture.h"

namespace engine {

// The pixels of an RGBA32 surface, rows from the top, without the row padding.
Picture SurfacePicture(const SDL_Surface& surface);

}  // namespace engine
