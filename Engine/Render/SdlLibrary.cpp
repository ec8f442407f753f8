/*
 * Fills a table of SDL function pointers from the shared library and hands out that one table.
 */
#include "Engine/Render/SdlLibrary.h"

#include "Engine/Platform/SharedLibrary.h"

namespace engine {
namespace {

// The ABI name of every SDL 2.x.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

SdlLibrary OpenSdl() {
    const SharedLibrary library(kSdlLibrary);
    SdlLibrary sdl;
#define ENGINE_SDL_BIND(name) library.Bind(sdl.name, "SDL_" #name);
    ENGINE_SDL_FUNCTIONS(ENGINE_SDL_BIND)
#undef ENGINE_SDL_BIND
    return sdl;
}

}  // namespace

const SdlLibrary& Sdl() {
    // If OpenSdl throws, the static stays uninitialised and the next call tries again.
    static const SdlLibrary sdl = OpenSdl();
    return sdl;
}

}  // namespace engine
