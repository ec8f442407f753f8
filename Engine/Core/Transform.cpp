/*
 * Converts between local and world placement and maintains the parent-child tree. World values are
 * worked out from the chain of parents on each call, and the world setters turn their argument
 * into local values before storing it. SetParent combines both halves: it reads the world
 * placement, relinks the tree and writes the placement back through those setters.
 */
#include "Engine/Core/Transform.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"

namespace engine {

Matrix4 Transform::LocalToWorld() const {
    // The recursion climbs to the root without caching, so the cost grows with depth.
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Vector3 Transform::position() const {
    return LocalToWorld().GetTranslation();
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->LocalToWorld().Inverse().MultiplyPoint(world) : world;
}

Vector3 Transform::eulerAngles() const {
    return LocalToWorld().GetEulerAngles();
}

void Transform::SetEulerAngles(Vector3 world) {
    if (!parent_) {
        SetLocalEulerAngles(world);
        return;
    }
    // Built from rotation alone, so the parent's position and scale do not enter the local angles.
    Matrix4 parentRotation = Matrix4::Rotation(parent_->eulerAngles());
    Matrix4 local = parentRotation.Inverse() * Matrix4::Rotation(world);
    localEuler_ = local.GetEulerAngles();
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return LocalToWorld().Inverse().MultiplyPoint(world);
}

void Transform::Detach() {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_)
        return;
    // Refuses a parent at or below this transform; the cycle would make LocalToWorld and root()
    // run without end.
    if (newParent && (newParent == this || newParent->IsChildOf(this)))
        return;
    // Read before Detach, since relinking changes what these return.
    const Vector3 worldPos = position();
    const Vector3 worldEuler = eulerAngles();
    const Vector3 worldScale = lossyScale();
    Detach();
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerAngles(worldEuler);
        const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::One();
        // World scale 2 under parent scale 4 gives local scale 0.5; a parent scale of 0 keeps the
        // world value instead of dividing.
        auto ratio = [](float w, float p) { return p != 0 ? w / p : w; };
        localScale_ = {ratio(worldScale.x, parentScale.x), ratio(worldScale.y, parentScale.y),
                       ratio(worldScale.z, parentScale.z)};
    }
    gameObject_->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_)
        return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the erase: with three siblings two remain, so any index from 2 up appends.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Counts a transform as a child of itself, because the walk starts at this.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (auto* t = this; t; t = t->parent_)
        if (t == ancestor)
            return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // "Panel/Title" yields "Panel" now and leaves "Title" for the next round. An empty path
        // returns this transform.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (auto* child : current->children_)
            if (child->gameObject_->name == part && !child->gameObject_->IsDestroyed()) {
                // The first match in sibling order wins; the search does not come back to try a
                // later child of the same name.
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

}  // namespace engine
