#pragma once

#include <SDL.h>

namespace engine {

// The SDL2 functions the renderer, the window and the sound call, by their names without the
// "SDL_" prefix.
// clang-format off
#define ENGINE_SDL_FUNCTIONS(X) \
    X(InitSubSystem) X(QuitSubSystem) X(GetError) X(GetHint) \
    X(SetHint) X(free) X(Delay) X(GetPerformanceCounter) \
    X(GetPerformanceFrequency) X(OpenURL) X(GL_GetProcAddress) X(CreateWindow) \
    X(DestroyWindow) X(GetWindowID) X(PollEvent) X(PushEvent) \
    X(StartTextInput) X(StopTextInput) X(IsTextInputActive) X(GetClipboardText) \
    X(SetClipboardText) X(CreateRenderer) X(CreateSoftwareRenderer) X(DestroyRenderer) \
    X(GetRendererInfo) X(GetRendererOutputSize) X(RenderSetLogicalSize) X(RenderGetLogicalSize) \
    X(RenderSetClipRect) X(SetRenderDrawColor) X(SetRenderDrawBlendMode) X(RenderClear) \
    X(RenderFillRectF) X(RenderFillRects) X(RenderDrawLinesF) X(RenderGeometry) \
    X(RenderCopy) X(RenderCopyF) X(RenderFlush) X(RenderPresent) \
    X(RenderReadPixels) X(CreateTexture) X(CreateTextureFromSurface) X(DestroyTexture) \
    X(QueryTexture) X(UpdateTexture) X(LockTexture) X(UnlockTexture) \
    X(SetTextureBlendMode) X(SetTextureColorMod) X(SetTextureAlphaMod) X(CreateRGBSurfaceWithFormat) \
    X(CreateRGBSurfaceWithFormatFrom) X(ConvertSurfaceFormat) X(FreeSurface) X(ConvertPixels) \
    X(IntersectRect) X(RWFromConstMem)
// clang-format on

// SDL2, opened the first time something draws, opens a window or plays, instead of linked: with
// the window systems, sound servers and graphics libraries it brings it was half of what every
// start loaded, and a headless run that never draws a picture needs none of it. SDL_ttf,
// SDL_image and SDL_mixer, opened the same way, find this very library as theirs, so the
// process holds one SDL.
struct SdlLibrary {
#define ENGINE_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    ENGINE_SDL_FUNCTIONS(ENGINE_SDL_POINTER)
#undef ENGINE_SDL_POINTER
};

// Opens SDL2 on the first call; throws std::runtime_error when it cannot be opened.
const SdlLibrary& Sdl();

}  // namespace engine
