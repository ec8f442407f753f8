/*
 * Collects the objects whose raycast-target graphics lie under one point. Run sends each root
 * through Visit, which hands canvas, placement and clip down as arguments, so one branch does not
 * affect its siblings, while next_ and hits_ are shared by the whole walk. The number an object
 * takes on the way down later settles which of two hits on equal sorting orders is on top.
 */
#include "Engine/UI/UiRaycaster.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ScrollRect.h"

namespace engine {

std::vector<GameObject*> UiRaycaster::Run(const Engine& engine) {
    hits_.clear();
    next_ = 0;
    for (GameObject* root : engine.Roots())
        Visit(*root, nullptr, {}, std::nullopt);
    std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder > b.sortingOrder;
        // Order numbers are unique within a run, so no two hits tie and the unstable std::sort
        // still gives one fixed result.
        return a.order > b.order;
    });
    std::vector<GameObject*> objects;
    objects.reserve(hits_.size());
    for (const Hit& hit : hits_)
        objects.push_back(hit.object);
    return objects;
}

void UiRaycaster::Visit(GameObject& object, const Canvas* canvas, const UiPlacement& parent,
                        std::optional<Rect> clip) {
    if (!object.activeSelf() || object.IsTemplate() || object.IsDestroyRequested())
        return;
    UiPlacement placement = parent;
    if (const auto* own = object.GetComponent<Canvas>()) {
        // A switched-off canvas neither draws nor takes presses, and neither does its tree.
        if (!own->enabled())
            return;
        canvas = own;
        // A nested canvas starts afresh: it is placed from the screen, and the clip of a scroll
        // view around it no longer applies.
        placement = UiLayout::OfCanvas(*own);
        clip.reset();
    } else if (canvas) {
        placement = UiLayout::OfChild(parent, object.transform());
    }
    // Taken before the children are visited, so a child gets a higher number than its parent, and
    // a later sibling's tree higher numbers than an earlier one's.
    const size_t order = next_++;
    if (canvas) {
        const bool inside = placement.rect.Contains(point_) && (!clip || clip->Contains(point_));
        if (inside && HasTargetGraphic(object))
            hits_.push_back({canvas->sortingOrder, order, &object});
        // Comes after the object's own test, so a scroll view's viewport clips what lies below the
        // view but not the view's own graphic.
        clip = ClipBelow(object, *canvas, placement, clip);
    }
    for (Transform* child : object.transform().children())
        Visit(*child->gameObject(), canvas, placement, clip);
}

bool UiRaycaster::HasTargetGraphic(const GameObject& object) const {
    for (const auto& component : object.components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (graphic && graphic->raycastTarget && graphic->isActiveAndEnabled())
            return true;
    }
    return false;
}

std::optional<Rect> UiRaycaster::ClipBelow(const GameObject& object, const Canvas& canvas,
                                           const UiPlacement& placement,
                                           std::optional<Rect> clip) const {
    const auto* scroll = object.GetComponent<ScrollRect>();
    if (!scroll || !scroll->isActiveAndEnabled())
        return clip;
    const GameObject* viewport = scroll->viewport.get();
    // A separate viewport has no placement at hand in this walk, so it is measured from the
    // canvas.
    const Rect view =
        viewport && viewport != &object ? canvas.ScreenRect(viewport->transform()) : placement.rect;
    // Inside nested scroll views a point has to lie in both viewports to hit anything.
    return clip ? clip->Intersect(view) : view;
}

}  // namespace engine
