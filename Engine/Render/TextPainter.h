#pragma once

#include "Engine/Render/Painter.h"
#include "Engine/Render/TextCache.h"
#include "Engine/UI/Graphic.h"

namespace engine {

// Puts a Text's string on screen with the cached glyph textures: in a UI rectangle (aligned,
// centred vertically, shrunk to the rectangle's width rather than wrapped or cut) or centred on a
// point (labels in the world).
class TextPainter {
  public:
    TextPainter(TextCache& cache, Painter& painter) : cache_(cache), painter_(painter) {}

    void DrawInRect(const Text& text, PixelRect rect, float pixelSize, Color color);
    void DrawCentred(const Text& text, PixelPoint centre, float pixelSize, Color color);

  private:
    TextCache& cache_;
    Painter& painter_;
};

}  // namespace engine
