#pragma once

#include <memory>

#include "Engine/Render/SdlLibrary.h"
#include "Engine/Render/TtfLibrary.h"

namespace engine {

// Owning handles for SDL objects, so every early return frees what was made before it.
struct SdlDeleter {
    void operator()(SDL_Window* p) const { Sdl().DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { Sdl().DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { Sdl().DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { Sdl().FreeSurface(p); }
    void operator()(TTF_Font* p) const { Ttf().CloseFont(p); }
};

template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

}  // namespace engine
