/*
 * Declares a node of the scene tree that stores its placement relative to its parent and derives
 * world values on request. Local setters write the fields directly, while world setters go through
 * the parent's matrix. Moving a parent therefore moves its descendants without touching their
 * fields.
 */
#pragma once

#include <string_view>
#include <vector>

#include "Engine/Core/Math.h"

namespace engine {

class GameObject;

// Position, rotation and scale relative to the parent, plus the rectangle that UI objects carry
// (size and pivot in the parent's units).
class Transform {
  public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    // Parent and children refer to each other by address, so a copy would not be linked into the
    // tree.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 e) { localEuler_ = NormalizeEuler(e); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 world);
    Vector3 lossyScale() const { return LocalToWorld().GetScale(); }

    // Size and pivot take no part in the matrix; changing them moves no child.
    Matrix4 LocalMatrix() const { return Matrix4::TRS(localPosition_, localEuler_, localScale_); }
    Matrix4 LocalToWorld() const;
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const;
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }

    // UI rectangle.
    Vector2 size() const { return size_; }
    void SetSize(Vector2 s) { size_ = s; }
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 p) { pivot_ = p; }

    Transform* parent() const { return parent_; }
    // Keeps the world placement unless worldPositionStays is false.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A live view: reparenting or reordering children during a loop over it invalidates the
    // iterators.
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // The huge index is clamped by SetSiblingIndex to the end of the list.
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* ancestor) const;
    // A descendant by slash path of names ("Panel/Title"); nullptr when absent.
    Transform* Find(std::string_view path) const;
    Transform* root();

  private:
    friend class GameObject;
    friend class Engine;
    // Unlinks from the parent but leaves the local values as they are, so the world placement may
    // change.
    void Detach();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    // Mirrors the children's parent_ pointers, in sibling order; SetParent and Detach update both
    // sides together.
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Vector3 localEuler_{};
    Vector3 localScale_{1, 1, 1};
    Vector2 size_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
