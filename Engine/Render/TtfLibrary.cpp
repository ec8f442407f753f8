/*
 * Fills a table of SDL_ttf function pointers by name, once, when the first caller asks for it.
 */
#include "Engine/Render/TtfLibrary.h"

#include "Engine/Platform/SharedLibrary.h"

namespace engine {
namespace {

// The ABI name of every SDL_ttf 2.x.
constexpr const char* kTtfLibrary = "libSDL2_ttf-2.0.so.0";

TtfLibrary OpenTtf() {
    const SharedLibrary library(kTtfLibrary);
    TtfLibrary ttf;
#define ENGINE_TTF_BIND(name) library.Bind(ttf.name, "TTF_" #name);
    ENGINE_TTF_FUNCTIONS(ENGINE_TTF_BIND)
#undef ENGINE_TTF_BIND
    return ttf;
}

}  // namespace

const TtfLibrary& Ttf() {
    // If OpenTtf throws, the static stays uninitialised and the next call tries again.
    static const TtfLibrary ttf = OpenTtf();
    return ttf;
}

}  // namespace engine
