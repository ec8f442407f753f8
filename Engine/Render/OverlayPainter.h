#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "Engine/Render/SdlPtr.h"

namespace engine {

class Engine;
class Painter;

// Draws the engine's screen overlays on an SDL renderer whose logical size is the screen. Each
// overlay keeps a texture of its own that is uploaded again only when its picture changes.
class OverlayPainter {
  public:
    explicit OverlayPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
    // While the painter takes a fingerprint, the overlays are only folded into it.
    void Draw(Engine& engine, int screenHeight, Painter& painter);

  private:
    struct Slot {
        SdlPtr<SDL_Texture> texture;
        const void* picture = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
    };
    SDL_Texture* TextureFor(Slot& slot, const struct ScreenOverlay& overlay);

    SDL_Renderer* renderer_;
    std::vector<Slot> slots_;
};

}  // namespace engine
