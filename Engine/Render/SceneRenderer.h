#pragma once

#include <cstdint>

#include "Engine/Render/OverlayPainter.h"
#include "Engine/Render/Painter.h"
#include "Engine/Render/SceneContents.h"
#include "Engine/Render/TextCache.h"

namespace engine {

class Engine;
class Projector;

// Draws one frame of an engine's scene onto an SDL renderer whose (logical) size is the engine's
// screen size. In order: the camera's background; the bodies of every MeshRenderer from far to
// near, with the labels in the world among them (a label over a coin goes under the coins above
// it) and then the particle bursts in the world; the canvases by sortingOrder, each with the
// bursts inside it on top of its own elements. The game is not known here:
// whatever the scene holds is drawn. Last, the screen overlays (web views) above it all.
class SceneRenderer {
  public:
    // surface: the software renderer's target, when the caller owns it (see Painter).
    explicit SceneRenderer(SDL_Renderer* renderer, RenderOptions options = {},
                           SDL_Surface* surface = nullptr);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws without presenting, so the caller decides where the picture goes.
    void Draw(Engine& engine);
    // A value that changes whenever Draw would draw a different picture, found without
    // drawing: a window need not redraw a scene in which nothing moved.
    uint64_t Fingerprint(Engine& engine);
    const TextCache& texts() const { return texts_; }

  private:
    void DrawWorld(const Projector& projector);
    void DrawCanvases(int height);
    void DrawWorldBursts(const Projector& projector);

    Painter painter_;
    OverlayPainter overlays_;
    TextCache texts_;
    SceneContents contents_;
};

}  // namespace engine
