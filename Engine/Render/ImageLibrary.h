#pragma once

#include <SDL_image.h>

namespace engine {

// The SDL_image functions the pictures and the web view's frames need, by their names without
// the "IMG_" prefix.
// clang-format off
#define ENGINE_IMAGE_FUNCTIONS(X) \
    X(Init) X(Load) X(Load_RW) X(SavePNG)
// clang-format on

// SDL_image, with its PNG, JPEG, TIFF and WebP decoders, opened when a picture is first read or
// written rather than linked (see SdlLibrary.h).
struct ImageLibrary {
#define ENGINE_IMAGE_POINTER(name) decltype(&::IMG_##name) name = nullptr;
    ENGINE_IMAGE_FUNCTIONS(ENGINE_IMAGE_POINTER)
#undef ENGINE_IMAGE_POINTER
};

// Opens SDL_image on the first call; throws std::runtime_error when it cannot be opened.
const ImageLibrary& Image();

}  // namespace engine
