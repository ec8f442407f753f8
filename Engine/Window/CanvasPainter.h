#pragma once

#include "Engine/Window/Painter.h"
#include "Engine/Window/SceneContents.h"
#include "Engine/Window/TextPainter.h"
#include "Engine/Window/UiBox.h"

namespace engine {

class GameObject;

// Draws one canvas tree in hierarchy order (an object before its children, later siblings on
// top): images as filled shapes in their colour, texts through the text painter. Nested canvases
// are left to their own turn in the canvas order.
class CanvasPainter {
  public:
    CanvasPainter(const SceneContents& contents, Painter& painter, TextPainter& texts,
                  int screenWidth, int screenHeight)
        : contents_(contents),
          painter_(painter),
          texts_(texts),
          width_(screenWidth),
          height_(screenHeight) {}

    void Draw(const Canvas& canvas);

  private:
    void Visit(const GameObject& object, const UiBox& parent);
    void DrawGraphics(const GameObject& object, const UiBox& box);
    void DrawImage(const Image& image, PixelRect rect);
    void DrawShape(const Image& image, PixelRect rect, Color color);
    Color TintedColour(const Graphic& graphic) const;
    PixelRect ToPixels(const Rect& rect) const;

    const SceneContents& contents_;
    Painter& painter_;
    TextPainter& texts_;
    int width_;
    int height_;
};

}  // namespace engine
