#pragma once

#include "Engine/Render/Painter.h"
#include "Engine/Render/SceneContents.h"
#include "Engine/Render/TextPainter.h"
#include "Engine/UI/UiLayout.h"

namespace engine {

class GameObject;

// Draws one canvas tree in hierarchy order (an object before its children, later siblings on
// top): images as filled shapes in their colour, texts through the text painter. Nested canvases
// are left to their own turn in the canvas order.
class CanvasPainter {
  public:
    CanvasPainter(const SceneContents& contents, Painter& painter, TextPainter& texts,
                  int screenHeight)
        : contents_(contents), painter_(painter), texts_(texts), height_(screenHeight) {}

    void Draw(const Canvas& canvas);

  private:
    void Visit(const GameObject& object, const UiPlacement& parent);
    void DrawGraphics(const GameObject& object, const UiPlacement& box);
    void DrawImage(const Image& image, PixelRect rect);
    void DrawShape(const Image& image, PixelRect rect, Color color);
    void DrawTick(PixelRect rect, Color color);
    Color TintedColour(const Graphic& graphic) const;
    PixelRect ToPixels(const Rect& rect) const;

    const SceneContents& contents_;
    Painter& painter_;
    TextPainter& texts_;
    int height_;
};

}  // namespace engine
