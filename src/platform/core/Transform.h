// Position, rotation and scale of a scene object, local to its parent, with the world values
// derived from the parent chain.
#pragma once

#include "platform/math/Math.h"

namespace ds {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject& object() const { return *owner_; }
  Transform* parent() const;

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) { localPosition_ = p; }
  void setLocalRotation(const Quat& r) { localRotation_ = glm::normalize(r); }
  void setLocalScale(const Vec3& s) { localScale_ = s; }
  Vec3 localEulerAngles() const { return ds::eulerAngles(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(ds::euler(e)); }

  Vec3 position() const;            // in the world
  Quat rotation() const;            // in the world
  Vec3 lossyScale() const;          // the world scale, ignoring any shear from rotated parents
  void setPosition(const Vec3& p);  // keeps the object where the parent chain puts it
  void setRotation(const Quat& r);
  Vec3 eulerAngles() const { return ds::eulerAngles(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(euler(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& r);

  Vec3 forward() const { return ds::forward(rotation()); }
  Vec3 right() const { return ds::right(rotation()); }
  Vec3 up() const { return ds::up(rotation()); }
  void setForward(const Vec3& f) { setRotation(lookRotation(f)); }

  void translate(const Vec3& delta, bool inWorld = false);   // local axes unless inWorld
  void rotate(const Vec3& eulerDegrees, bool inWorld = false);
  void lookAt(const Vec3& target, const Vec3& worldUp = upVec());

  glm::mat4 localMatrix() const;
  glm::mat4 worldMatrix() const;
  Vec3 transformPoint(const Vec3& p) const;           // local to world
  Vec3 inverseTransformPoint(const Vec3& p) const;    // world to local
  Vec3 transformDirection(const Vec3& d) const;       // rotation only
  Vec3 inverseTransformDirection(const Vec3& d) const;

 private:
  SceneObject* owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
};

}  // namespace ds
