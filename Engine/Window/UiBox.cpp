/*
 * Works out screen boxes from the canvas down: CanvasBox gives the root, and BoxBelow applies
 * ChildBox once per level, each result being the next one's parent.
 */
#include "Engine/Window/UiBox.h"

#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"

namespace engine {

UiBox CanvasBox(const Canvas& canvas, int screenWidth, int screenHeight) {
    const Vector2 reference = canvas.referenceResolution;
    // A 1080 by 1920 reference on a 540 by 1200 screen gives scale 0.5 and a 540 by 960 box at y =
    // 120.
    const float scale = reference.x > 0 ? screenWidth / reference.x : 1.0f;
    const float w = reference.x * scale, h = reference.y * scale;
    return {{(screenWidth - w) / 2, (screenHeight - h) / 2, w, h}, {scale, scale}};
}

UiBox ChildBox(const UiBox& parent, const Transform& child) {
    const Vector3 offset = child.localPosition();
    const Vector3 scale = child.localScale();
    const Vector2 ppu{parent.pixelsPerUnit.x * scale.x, parent.pixelsPerUnit.y * scale.y};
    const Vector2 centre = parent.rect.Center();
    // The offset counts in the parent's units, while the size below also takes the child's own
    // scale.
    const Vector2 pivotPoint{centre.x + offset.x * parent.pixelsPerUnit.x,
                             centre.y + offset.y * parent.pixelsPerUnit.y};
    const float w = child.size().x * ppu.x, h = child.size().y * ppu.y;
    Rect rect{pivotPoint.x - child.pivot().x * w, pivotPoint.y - child.pivot().y * h, w, h};
    // A mirrored element (negative scale) still covers a rectangle of positive size.
    if (rect.width < 0) {
        // x = 100 with width -40 becomes x = 60 with width 40.
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return {rect, ppu};
}

UiBox BoxBelow(const Canvas& canvas, const Transform& uiObject, int screenWidth, int screenHeight) {
    std::vector<const Transform*> chain;
    for (const Transform* t = &uiObject; t && t != canvas.transform(); t = t->parent())
        chain.push_back(t);
    UiBox box = CanvasBox(canvas, screenWidth, screenHeight);
    // The walk up put the object first and its topmost ancestor last, so the chain is read
    // backwards to have each parent's box ready.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        box = ChildBox(box, **it);
    return box;
}

}  // namespace engine
