/*
 * Copies a surface into a tightly packed Picture row by row, because the pitch, the bytes from one
 * row to the next, can exceed width times four.
 */
#include "Engine/Window/SurfacePicture.h"

#include <cstring>

namespace engine {

Picture SurfacePicture(const SDL_Surface& surface) {
    Picture picture{surface.w, surface.h, {}};
    const size_t row = static_cast<size_t>(surface.w) * 4;
    picture.rgba.resize(row * surface.h);
    const auto* pixels = static_cast<const uint8_t*>(surface.pixels);
    for (int y = 0; y < surface.h; ++y)
        std::memcpy(&picture.rgba[row * y], pixels + static_cast<size_t>(y) * surface.pitch, row);
    return picture;
}

}  // namespace engine
