#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Render/RenderOptions.h"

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

// Filled shapes on an SDL renderer with alpha blending. Every shape is made of convex polygons,
// filled the way the renderer does best (see PolygonFill).
class Painter {
  public:
    // surface: the software renderer's own target, when it is an ARGB8888 surface of the
    // picture's size. Filled rows are then written straight into it: SDL's rectangle fill uses
    // non-temporal stores, which make every short row a trip to memory.
    Painter(SDL_Renderer* renderer, PolygonFill fill, SDL_Surface* surface = nullptr);

    SDL_Renderer* renderer() const { return renderer_; }
    PolygonFill fill() const { return fill_; }
    // The picture's size in the renderer's coordinates: nothing is filled outside it.
    void SetTargetSize(int width, int height);
    // Only this part of the picture is drawn on (nullptr: all of it).
    void SetClip(const SDL_Rect* clip);

    void Clear(Color color);
    // A convex polygon, points in order around it (either direction).
    void FillConvex(std::span<const PixelPoint> points, Color color);
    void FillRect(PixelRect rect, Color color);
    void FillRoundedRect(PixelRect rect, float radius, Color color);
    void FillEllipse(PixelPoint centre, float rx, float ry, Color color);
    // The part of an ellipse swept clockwise from twelve o'clock through fraction (0..1) of a
    // turn: radial timers.
    void FillPie(PixelPoint centre, float rx, float ry, float fraction, Color color);
    void Outline(std::span<const PixelPoint> points, Color color);
    // Draws the texture into rect, its pixels multiplied by colour.
    void DrawTexture(SDL_Texture* texture, PixelRect rect, Color color);
    // What a texture shows, for the fingerprint (a texture's address can be reused).
    void NoteContent(std::string_view content);

    // Between these two nothing is drawn: every call above only folds what it would have drawn
    // into a fingerprint, so a caller learns whether the picture would differ from the last one
    // for the price of walking the scene, without filling a pixel.
    void BeginFingerprint();
    uint64_t EndFingerprint();
    // While fingerprinting: folds the values in (plain values without padding) and says so, so
    // the caller draws nothing; a drawing that follows from these values alone can be folded
    // in this way instead of being worked out.
    template <class... Values>
    bool Folded(const Values&... values) {
        if (!fingerprinting_)
            return false;
        (FoldBytes(&values, sizeof(values)), ...);
        return true;
    }

  private:
    void FoldBytes(const void* data, size_t size);

    struct Span {
        int x, y, w;
    };
    // Sets colour and blend mode; false when there is nothing to draw.
    bool UseColour(Color color);
    void FillTriangles(std::span<const PixelPoint> points, SDL_Color color);
    void CutIntoRows(std::span<const PixelPoint> points);
    void FillSpans(SDL_Color color);
    void WriteSpans(SDL_Color color);

    SDL_Renderer* renderer_;
    PolygonFill fill_;
    SDL_Surface* surface_;
    int width_ = 0, height_ = 0;
    SDL_Rect clip_{0, 0, 0, 0};
    std::vector<PixelPoint> ring_;
    std::vector<int> indices_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<Span> spans_;
    std::vector<SDL_Rect> rects_;
    std::vector<float> left_, right_;
    bool fingerprinting_ = false;
    uint64_t fingerprint_ = 0;
};

}  // namespace engine
