#include "Engine/UI/UiRaycaster.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ScrollRect.h"

namespace engine {
namespace {

// Root index, then the sibling index at each level down to the object.
std::vector<int> DrawingPath(const GameObject& object, const std::vector<GameObject*>& roots) {
    std::vector<int> path;
    const Transform* t = &object.transform();
    for (; t->parent(); t = t->parent())
        path.push_back(t->GetSiblingIndex());
    const auto root = std::find(roots.begin(), roots.end(), t->gameObject());
    path.push_back(static_cast<int>(root - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

void UiRaycastTargets::Add(Graphic* graphic) {
    graphics_.push_back(graphic);
}

void UiRaycastTargets::Remove(Graphic* graphic) {
    // The order of the list means nothing (hits are sorted by drawing order), so the last entry
    // fills the gap.
    const auto found = std::find(graphics_.begin(), graphics_.end(), graphic);
    if (found == graphics_.end())
        return;
    *found = graphics_.back();
    graphics_.pop_back();
}

std::vector<GameObject*> UiRaycaster::Run(Engine& engine) {
    hits_.clear();
    for (Graphic* graphic : engine.GetService<UiRaycastTargets>().All()) {
        if (!graphic->raycastTarget || !graphic->isActiveAndEnabled())
            continue;
        GameObject* object = graphic->gameObject();
        // A second graphic on an object already hit.
        if (std::any_of(hits_.begin(), hits_.end(),
                        [&](const Hit& hit) { return hit.object == object; }))
            continue;
        const Canvas* canvas = nullptr;
        if (Hits(*object, canvas))
            hits_.push_back({canvas->sortingOrder, {}, object});
    }
    return Ordered(engine);
}

// Placed from its canvas down, as the canvas draws it: a switched-off canvas anywhere above hides
// the whole tree, a canvas nested in another is a root of its own, and every scroll view between
// the canvas and the object clips it.
bool UiRaycaster::Hits(GameObject& object, const Canvas*& canvas) {
    chain_.clear();
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        GameObject* link = t->gameObject();
        if (!link->activeSelf() || link->IsTemplate() || link->IsDestroyRequested())
            return false;
        chain_.push_back(link);
    }
    size_t top = 0;
    for (size_t i = chain_.size(); i-- > 0;) {
        const auto* own = chain_[i]->GetComponent<Canvas>();
        if (!own)
            continue;
        if (!own->enabled())
            return false;
        canvas = own;
        top = i;
    }
    if (!canvas)
        return false;
    UiPlacement placement = UiLayout::OfCanvas(*canvas);
    std::optional<Rect> clip;
    for (size_t i = top;; --i) {
        if (i != top)
            placement = UiLayout::OfChild(placement, chain_[i]->transform());
        if (i == 0)
            break;
        clip = ClipBelow(*chain_[i], *canvas, placement, clip);
    }
    return placement.rect.Contains(point_) && (!clip || clip->Contains(point_));
}

std::vector<GameObject*> UiRaycaster::Ordered(Engine& engine) {
    if (hits_.size() > 1) {
        const std::vector<GameObject*> roots = engine.Roots();
        for (Hit& hit : hits_)
            hit.path = DrawingPath(*hit.object, roots);
        std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
            if (a.sortingOrder != b.sortingOrder)
                return a.sortingOrder > b.sortingOrder;
            return a.path > b.path;
        });
    }
    std::vector<GameObject*> objects;
    objects.reserve(hits_.size());
    for (const Hit& hit : hits_)
        objects.push_back(hit.object);
    return objects;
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
