/*
 * Finds the canvas of a UI object and its scale to the screen, and intersects rectangles.
 * Placement is left to UiLayout, which is asked again on each call.
 */
#include "Engine/UI/Canvas.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/UiLayout.h"

namespace engine {

Rect Rect::Intersect(const Rect& o) const {
    const float left = std::max(x, o.x);
    const float bottom = std::max(y, o.y);
    const float right = std::min(x + width, o.x + o.width);
    const float top = std::min(y + height, o.y + o.height);
    // Rectangles that lie apart give a negative extent: left 15 and right 10 make -5, stored as 0.
    return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

void Canvas::Awake() {
    gameObject()->engine().GetService<EventSystem>();
}

float Canvas::ScaleFactor() const {
    // Guards the division below; a 540 pixel screen with a 1080 reference gives 0.5.
    if (referenceResolution.x <= 0)
        return 1;
    return static_cast<float>(gameObject()->engine().input().screenWidth) / referenceResolution.x;
}

Rect Canvas::ScreenRect(const Transform& uiObject) const {
    return UiLayout::Of(*this, uiObject).rect;
}

Vector2 Canvas::PixelsPerUnit(const Transform& uiObject) const {
    return UiLayout::Of(*this, uiObject).pixelsPerUnit;
}

Canvas* Canvas::Of(const Transform& uiObject) {
    // Starts at the object itself, so a nested canvas wins over the outer one.
    for (const Transform* t = &uiObject; t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<Canvas>())
            return canvas;
    return nullptr;
}

}  // namespace engine
