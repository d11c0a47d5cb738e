/*
 * Keeps position, rotation and scale relative to the parent and derives world values by walking up
 * the parents on each call. World setters work backwards: they convert the wanted value into the
 * parent's space and store that.
 */
#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>  // Required for: glm::translate(), glm::scale()
#include <glm/gtc/quaternion.hpp>        // Required for: glm::mat4_cast()

#include "platform/core/SceneObject.h"

namespace ds {

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::worldMatrix() const {
  const Transform* p = parent();
  return p ? p->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

// Multiplies axis by axis and ignores rotation: under a parent scaled (2, 1, 1), a child turned 90
// degrees about z is stretched along its own y, yet the 2 is reported in x.
Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& p) {
  const Transform* parentTransform = parent();
  // With a parent at (10, 0, 0), unrotated and scaled by 2, world (14, 0, 0) is stored as (2, 0,
  // 0).
  localPosition_ = parentTransform ? parentTransform->inverseTransformPoint(p) : p;
}

void Transform::setRotation(const Quat& r) {
  const Transform* p = parent();
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * r : r);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& r) {
  setPosition(p);
  setRotation(r);
}

void Transform::translate(const Vec3& delta, bool inWorld) {
  setPosition(position() + (inWorld ? delta : ds::rotate(rotation(), delta)));
}

void Transform::rotate(const Vec3& eulerDegrees, bool inWorld) {
  const Quat q = euler(eulerDegrees);
  // Multiplying on the left turns about the world's axes, on the right about the object's own.
  if (inWorld) {
    setRotation(q * rotation());
  } else {
    setLocalRotation(localRotation_ * q);
  }
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 dir = target - position();
  if (glm::dot(dir, dir) > 0) setRotation(lookRotation(dir, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(worldMatrix() * glm::vec4(p, 1.0f)); }
// Needs each scale up the chain to be non-zero, or the matrix has no inverse.
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(worldMatrix()) * glm::vec4(p, 1.0f));
}
// Directions are only rotated, so unlike points they are unaffected by scale and position.
Vec3 Transform::transformDirection(const Vec3& d) const { return ds::rotate(rotation(), d); }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return ds::rotate(glm::inverse(rotation()), d); }

}  // namespace ds
