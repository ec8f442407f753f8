/*
 * Converts an SDL surface into a tightly packed RGBA picture with one ConvertPixels call.
 */
#include "Engine/Render/SurfacePicture.h"

#include "Engine/Render/SdlLibrary.h"

namespace engine {

Picture SurfacePicture(const SDL_Surface& surface) {
    Picture picture{surface.w, surface.h, {}};
    const int row = surface.w * 4;
    picture.rgba.resize(static_cast<size_t>(row) * surface.h);
    // On failure the picture keeps its size but is all zeros, which is fully transparent.
    if (Sdl().ConvertPixels(surface.w, surface.h, surface.format->format, surface.pixels,
                            surface.pitch, SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), row) != 0)
        picture.rgba.assign(picture.rgba.size(), 0);
    return picture;
}

}  // namespace engine
