/*
 * Computes the screen rectangles of UI objects from the canvas downward. Each step takes the
 * parent's placement and yields the child's, so a parent has to be placed before its children; Of
 * rebuilds that path for a single object.
 */
#include "Engine/UI/UiLayout.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/Engine.h"

namespace engine {

UiPlacement UiLayout::OfCanvas(const Canvas& canvas) {
    const auto& input = canvas.gameObject()->engine().input();
    const float scale = canvas.ScaleFactor();
    const float w = canvas.referenceResolution.x * scale;
    const float h = canvas.referenceResolution.y * scale;
    // Centres the canvas on the screen: 800 pixels of a 1000 pixel width put x at 100.
    const Rect rect{(input.screenWidth - w) / 2, (input.screenHeight - h) / 2, w, h};
    return {rect, {scale, scale}};
}

UiPlacement UiLayout::OfChild(const UiPlacement& parent, const Transform& child) {
    const Vector3 offset = child.localPosition();
    const Vector3 localScale = child.localScale();
    const Vector2 ppu{parent.pixelsPerUnit.x * localScale.x, parent.pixelsPerUnit.y * localScale.y};
    const Vector2 centre = parent.rect.Center();
    // The offset runs from the parent's centre in the parent's scale; the child's own scale
    // affects only its size and what lies below it.
    const Vector2 pivotPoint{centre.x + offset.x * parent.pixelsPerUnit.x,
                             centre.y + offset.y * parent.pixelsPerUnit.y};
    const float w = child.size().x * ppu.x;
    const float h = child.size().y * ppu.y;
    Rect rect{pivotPoint.x - child.pivot().x * w, pivotPoint.y - child.pivot().y * h, w, h};
    // A mirrored element (negative scale) still covers a rectangle of positive size.
    if (rect.width < 0) {
        // An x of 100 with width -40 becomes an x of 60 with width 40.
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    // ppu keeps its sign, so the children of a mirrored element are mirrored too.
    return {rect, ppu};
}

UiPlacement UiLayout::Of(const Canvas& canvas, const Transform& uiObject) {
    const Transform* root = canvas.transform();
    std::vector<const Transform*> chain;
    for (const Transform* t = &uiObject; t && t != root; t = t->parent())
        chain.push_back(t);
    UiPlacement placement = OfCanvas(canvas);
    // The chain was gathered from the object upward, so it is walked backwards to place parents
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        placement = OfChild(placement, **it);
    return placement;
}

}  // namespace engine
