/*
 * Walks a canvas tree from the top, passing each object's placement down so that children are laid
 * out against their parent, and paints the images and texts it meets. Layout has y growing upwards
 * and the painter has it growing downwards; ToPixels flips each rectangle once, and the drawing
 * methods after it work in pixels. Images go from DrawImage, which handles colour and partial
 * fills, to DrawShape, which picks the outline from the sprite's name.
 */
#include "Engine/Render/CanvasPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Engine/Core/GameObject.h"

namespace engine {
namespace {

enum class SpriteShape { Rectangle, Ellipse, Triangle, Tick };

// Sprites are not loaded from files: a name says which simple shape stands in for it.
SpriteShape ShapeOf(const std::string& sprite) {
    std::string name(sprite.size(), ' ');
    std::transform(sprite.begin(), sprite.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    // Words match anywhere in the name and the first group to match wins: "Checkbox" becomes a
    // tick, but "CoinArrow" an ellipse.
    if (has("circle") || has("dot") || has("coin") || has("ball") || has("knob"))
        return SpriteShape::Ellipse;
    if (has("arrow") || has("pointer") || has("triangle"))
        return SpriteShape::Triangle;
    if (has("tick") || has("check") || has("truemark"))
        return SpriteShape::Tick;
    return SpriteShape::Rectangle;
}

// A component whose destruction has been requested can still be in its object's list, so enabled()
// alone is not enough.
bool Live(const Component& component) {
    return component.enabled() && !component.IsDestroyRequested();
}

}  // namespace

void CanvasPainter::Draw(const Canvas& canvas) {
    const UiPlacement box = UiLayout::OfCanvas(canvas);
    // The canvas's own object is drawn here and not through Visit, which turns back at any object
    // holding a Canvas.
    DrawGraphics(*canvas.gameObject(), box);
    for (const Transform* child : canvas.transform()->children())
        Visit(*child->gameObject(), box);
}

void CanvasPainter::Visit(const GameObject& object, const UiPlacement& parent) {
    // Returning here skips the whole subtree, so activeSelf is enough: children of an inactive
    // object are never reached.
    if (!object.activeSelf() || object.GetComponent<Canvas>())
        return;
    const UiPlacement box = UiLayout::OfChild(parent, object.transform());
    DrawGraphics(object, box);
    for (const Transform* child : object.transform().children())
        Visit(*child->gameObject(), box);
}

void CanvasPainter::DrawGraphics(const GameObject& object, const UiPlacement& box) {
    const PixelRect rect = ToPixels(box.rect);
    for (const auto& component : object.components()) {
        if (!Live(*component))
            continue;
        if (const auto* image = dynamic_cast<const Image*>(component.get()))
            DrawImage(*image, rect);
        else if (const auto* text = dynamic_cast<const Text*>(component.get()))
            texts_.DrawInRect(*text, rect, text->fontSize * std::abs(box.pixelsPerUnit.y),
                              TintedColour(*text));
    }
}

void CanvasPainter::DrawImage(const Image& image, PixelRect rect) {
    const Color color = TintedColour(image);
    if (color.a <= 0 || rect.w <= 0 || rect.h <= 0)
        return;
    // A full image takes the plain path whatever its fill method, so a radial one shows its
    // sprite's shape at 1 and an elliptical pie below that.
    if (image.type != ImageType::Filled || image.fillAmount >= 1) {
        DrawShape(image, rect, color);
        return;
    }
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (image.fillMethod == FillMethod::Radial360) {
        painter_.FillPie({rect.x + rect.w / 2, rect.y + rect.h / 2}, rect.w / 2, rect.h / 2, fill,
                         color);
        return;
    }
    // A bar fills from the left or from the bottom: the shape is drawn clipped to that part.
    SDL_Rect clip{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
                  static_cast<int>(std::ceil(rect.w)), static_cast<int>(std::ceil(rect.h))};
    if (image.fillMethod == FillMethod::Horizontal) {
        clip.w = static_cast<int>(std::lround(rect.w * fill));
    } else {
        // Pixel y grows downwards, so filling from the bottom moves the clip's top down: 100
        // pixels high at 0.3 gives h = 30 and a shift of 70.
        const int h = static_cast<int>(std::lround(rect.h * fill));
        clip.y += clip.h - h;
        clip.h = h;
    }
    if (clip.w <= 0 || clip.h <= 0)
        return;
    painter_.SetClip(&clip);
    // The shape keeps its full size under the clip, so a growing bar uncovers it instead of
    // stretching it. The clip must be lifted afterwards or later drawing would be cut to it.
    DrawShape(image, rect, color);
    painter_.SetClip(nullptr);
}

void CanvasPainter::DrawShape(const Image& image, PixelRect r, Color color) {
    switch (ShapeOf(image.sprite)) {
        case SpriteShape::Ellipse:
            painter_.FillEllipse({r.x + r.w / 2, r.y + r.h / 2}, r.w / 2, r.h / 2, color);
            return;
        case SpriteShape::Triangle: {
            const PixelPoint corners[] = {
                {r.x + r.w / 2, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
            painter_.FillConvex(corners, color);
            return;
        }
        case SpriteShape::Tick:
            DrawTick(r, color);
            return;
        case SpriteShape::Rectangle:
            break;
    }
    // The corner radius is a quarter of the shorter side: 80 by 40 gives 10.
    if (image.rounded)
        painter_.FillRoundedRect(r, std::min(r.w, r.h) * 0.25f, color);
    else
        painter_.FillRect(r, color);
}

// A check mark: a short stroke down to the bottom left of the middle and a long one up to the
// top right, as thick bars that overlap where they meet.
void CanvasPainter::DrawTick(PixelRect r, Color color) {
    const float thickness = std::min(r.w, r.h) * 0.16f;
    auto at = [&](float fx, float fy) { return PixelPoint{r.x + r.w * fx, r.y + r.h * fy}; };
    auto bar = [&](PixelPoint from, PixelPoint to) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float length = std::hypot(dx, dy);
        // A bar without length has no direction, and the division below would be by zero.
        if (length <= 0)
            return;
        // The line's direction turned by a right angle and scaled to half the thickness; adding
        // and subtracting it at both ends gives the four corners.
        const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
        const PixelPoint corners[] = {{from.x + nx, from.y + ny},
                                      {to.x + nx, to.y + ny},
                                      {to.x - nx, to.y - ny},
                                      {from.x - nx, from.y - ny}};
        painter_.FillConvex(corners, color);
    };
    const PixelPoint joint = at(0.40f, 0.80f);
    bar(at(0.14f, 0.52f), joint);
    // The long bar starts a little down and left of the joint to cover the notch between the
    // strokes. In a 100 by 100 box the thickness is 16, so it starts at (35.2, 84.8) and not (40,
    // 80).
    bar({joint.x - thickness * 0.3f, joint.y + thickness * 0.3f}, at(0.88f, 0.20f));
}

Color CanvasPainter::TintedColour(const Graphic& graphic) const {
    // Tints are looked up by the graphic's address; one without an entry keeps its own colour.
    const auto it = contents_.tints.find(&graphic);
    return it == contents_.tints.end() ? graphic.color : Multiply(graphic.color, it->second);
}

PixelRect CanvasPainter::ToPixels(const Rect& r) const {
    // The rectangle's upper edge becomes its pixel y: on a screen 1000 high, y = 100 with height
    // 50 gives 850.
    return {r.x, height_ - r.y - r.height, r.width, r.height};
}

}  // namespace engine
