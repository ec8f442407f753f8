#pragma once

#include <SDL_ttf.h>

namespace engine {

// The SDL_ttf functions the text cache calls, by their names without the "TTF_" prefix.
// clang-format off
#define ENGINE_TTF_FUNCTIONS(X) \
    X(Init) X(Quit) X(OpenFontRW) X(CloseFont) \
    X(SetFontSize) X(SetFontWrappedAlign) X(RenderUTF8_Blended) X(RenderUTF8_Blended_Wrapped)
// clang-format on

// SDL_ttf, with FreeType and HarfBuzz behind it, opened when the first text is drawn rather
// than linked (see SdlLibrary.h).
struct TtfLibrary {
#define ENGINE_TTF_POINTER(name) decltype(&::TTF_##name) name = nullptr;
    ENGINE_TTF_FUNCTIONS(ENGINE_TTF_POINTER)
#undef ENGINE_TTF_POINTER
};

// Opens SDL_ttf on the first call; throws std::runtime_error when it cannot be opened.
const TtfLibrary& Ttf();

}  // namespace engine
