/*
 * Moves a content object under a viewport and reports its place as a 0..1 position on each axis.
 * SetNormalizedPosition and DragBy convert their request and end in ScrollBy, which clamps in
 * screen pixels, moves the content in its parent's units and recomputes normalizedPosition from
 * the result. Screen y grows upward here, so the far end of the vertical axis is the top.
 */
#include "Engine/UI/ScrollRect.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"

namespace engine {
namespace {

// How far the content's start edge may shift along one axis so the content still covers the
// viewport; content smaller than the viewport is pinned to one end instead.
float ClampShift(float start, float size, float viewStart, float viewSize, float shift,
                 bool pinToFarEnd) {
    // A 300 pixel content in a viewport from 0 to 100 may start anywhere from -200 to 0, so at
    // start 0 a shift of -250 comes back as -200.
    float lowest = viewStart + viewSize - size;
    float highest = viewStart;
    // Without this, lowest would exceed highest, which std::clamp does not allow. A 60 pixel
    // content pinned to the far end of a viewport from 0 to 100 starts at 40.
    if (size < viewSize)
        lowest = highest = pinToFarEnd ? viewStart + viewSize - size : viewStart;
    return std::clamp(start + shift, lowest, highest) - start;
}

float Ratio(float numerator, float denominator, float fallback) {
    // Content no larger than the viewport has no travel to divide by.
    if (denominator <= 0)
        return fallback;
    return std::clamp(numerator / denominator, 0.0f, 1.0f);
}

}  // namespace

bool ScrollRect::Measure(const Canvas*& canvas, Rect& view, Rect& shown) const {
    GameObject* moving = content.get();
    // ScrollBy dereferences the parent after a true result, so content without one has to fail
    // here.
    if (!moving || !moving->transform().parent())
        return false;
    canvas = Canvas::Of(moving->transform());
    if (!canvas)
        return false;
    const GameObject* window = viewport ? viewport.get() : gameObject();
    view = canvas->ScreenRect(window->transform());
    shown = canvas->ScreenRect(moving->transform());
    return true;
}

void ScrollRect::ScrollBy(Vector2 delta) {
    GameObject* moving = content.get();
    if (!moving)
        return;
    Transform& t = moving->transform();
    delta = {horizontal ? delta.x : 0, vertical ? delta.y : 0};
    const Canvas* canvas = nullptr;
    Rect view, shown;
    if (Measure(canvas, view, shown)) {
        // Bounds are screen rectangles, so the shift is clamped in pixels and converted back.
        const Vector2 ppu = canvas->PixelsPerUnit(*t.parent());
        if (horizontal && ppu.x != 0)
            delta.x = ClampShift(shown.x, shown.width, view.x, view.width, delta.x * ppu.x, false) /
                      ppu.x;
        if (vertical && ppu.y != 0)
            delta.y =
                ClampShift(shown.y, shown.height, view.y, view.height, delta.y * ppu.y, true) /
                ppu.y;
    }
    t.SetLocalPosition(t.localPosition() + Vector3{delta.x, delta.y, 0});
    UpdateNormalizedPosition();
}

void ScrollRect::DragBy(Vector2 screenDelta) {
    GameObject* moving = content.get();
    if (!moving)
        return;
    const Canvas* canvas = Canvas::Of(moving->transform());
    const Transform* parent = moving->transform().parent();
    if (!canvas || !parent) {
        // With no canvas or parent there is no pixel scale, so the delta is taken as local units.
        ScrollBy(screenDelta);
        return;
    }
    const Vector2 ppu = canvas->PixelsPerUnit(*parent);
    ScrollBy({ppu.x != 0 ? screenDelta.x / ppu.x : 0, ppu.y != 0 ? screenDelta.y / ppu.y : 0});
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    const Canvas* canvas = nullptr;
    Rect view, shown;
    if (!Measure(canvas, view, shown))
        return;
    const float targetX = view.x - std::clamp(position.x, 0.0f, 1.0f) * (shown.width - view.width);
    // With a viewport from 0 to 100 and a content 300 high, position 1 targets -200, where the top
    // edges meet, and position 0 targets 0, where the bottom edges meet.
    const float targetY =
        view.y - std::clamp(position.y, 0.0f, 1.0f) * (shown.height - view.height);
    // Going through DragBy leaves a disabled axis where it is.
    DragBy({targetX - shown.x, targetY - shown.y});
}

void ScrollRect::UpdateNormalizedPosition() {
    const Canvas* canvas = nullptr;
    Rect view, shown;
    if (!Measure(canvas, view, shown))
        return;
    normalizedPosition = {Ratio(view.x - shown.x, shown.width - view.width, 0),
                          Ratio(view.y - shown.y, shown.height - view.height, 1)};
}

}  // namespace engine
