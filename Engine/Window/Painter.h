#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "Engine/Core/Math.h"

namespace engine {

// A point in the renderer's own coordinates: pixels from the top left, y down.
struct PixelPoint {
    float x = 0, y = 0;
};

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Colour arithmetic the painters share.
Color Multiply(Color a, Color b);
// Darker (factor < 1) or lighter, alpha kept.
Color Shade(Color c, float factor);

// Filled shapes on an SDL renderer, all as triangles through SDL_RenderGeometry so every back-end
// (software included) draws them the same way, with alpha blending.
class Painter {
  public:
    explicit Painter(SDL_Renderer* renderer);

    SDL_Renderer* renderer() const { return renderer_; }
    void Clear(Color color);
    // A convex polygon, points in order around it (either direction).
    void FillConvex(std::span<const PixelPoint> points, Color color);
    // Quads between two rings of points (the side of a coin): ring a[i], a[i+1], b[i+1], b[i].
    void FillBand(std::span<const PixelPoint> a, std::span<const PixelPoint> b, Color color);
    void FillRect(PixelRect rect, Color color);
    void FillRoundedRect(PixelRect rect, float radius, Color color);
    void FillEllipse(PixelPoint centre, float rx, float ry, Color color);
    // The part of an ellipse swept clockwise from twelve o'clock through fraction (0..1) of a
    // turn: radial timers.
    void FillPie(PixelPoint centre, float rx, float ry, float fraction, Color color);
    void Outline(std::span<const PixelPoint> points, Color color);
    // Draws the texture into rect, its pixels multiplied by colour.
    void DrawTexture(SDL_Texture* texture, PixelRect rect, Color color);

  private:
    bool Drawable(std::span<const PixelPoint> points) const;
    void Submit(Color color);

    SDL_Renderer* renderer_;
    std::vector<PixelPoint> points_;
    std::vector<int> indices_;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace engine
