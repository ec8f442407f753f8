/*
 * Opens SDL_image at run time and fills a table of its functions, once, on first use.
 */
#include "Engine/Render/ImageLibrary.h"

#include "Engine/Platform/SharedLibrary.h"

namespace engine {
namespace {

// The ABI name of every SDL_image 2.x.
constexpr const char* kImageLibrary = "libSDL2_image-2.0.so.0";

ImageLibrary OpenImage() {
    const SharedLibrary library(kImageLibrary);
    ImageLibrary image;
// X(Load) binds image.Load to the export IMG_Load.
#define ENGINE_IMAGE_BIND(name) library.Bind(image.name, "IMG_" #name);
    ENGINE_IMAGE_FUNCTIONS(ENGINE_IMAGE_BIND)
#undef ENGINE_IMAGE_BIND
    return image;
}

}  // namespace

const ImageLibrary& Image() {
    // If opening throws, the static stays uninitialised and the next call tries again.
    static const ImageLibrary image = OpenImage();
    return image;
}

}  // namespace engine
