/*
 * Keeps the tree of scene objects, in which a parent owns its children and plain pointers lead
 * back up. Moving an object passes its unique_ptr from the old owner to the new one, and the world
 * is told of changes once the tree holds them.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace ds {

SceneObject::SceneObject(World& world, Scene& scene, uint64_t id, std::string name)
    : world_(&world), scene_(&scene), id_(id), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void SceneObject::setActive(bool active) {
  if (active_ == active) return;
  // Taken before the flag changes, so that the world hears only of a change in the effective
  // state: under an inactive parent the flag can flip without a call.
  const bool wasActive = activeInHierarchy();
  active_ = active;
  if (wasActive && !active) world_->objectDeactivated(*this);
  if (!wasActive && activeInHierarchy()) world_->objectActivated(*this);
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // an object cannot become its own descendant
  // Read while the old parent is still attached, because world position and rotation are worked
  // out through the parent chain.
  const Vec3 position = transform_.position();
  const Quat rotation = transform_.rotation();
  const bool wasActive = activeInHierarchy();
  // During the move `self` alone owns this object, so it must reach a new owner below or the
  // object would be destroyed.
  std::unique_ptr<SceneObject> self = parent_ ? parent_->detach(*this) : scene_->release(*this);
  if (parent) {
    parent_ = parent;
    if (scene_ != parent->scene_) moveToScene(*parent->scene_);
    parent->children_.push_back(std::move(self));
  } else {
    parent_ = nullptr;
    scene_->adopt(std::move(self));
  }
  // The local scale is left alone, so the world size may change with the new parent's scale.
  if (keepWorld) transform_.setPositionAndRotation(position, rotation);
  if (wasActive && !activeInHierarchy()) world_->objectDeactivated(*this);
}

// Each step takes the first child with the name and never backs up to try a namesake. An empty
// path gives nullptr, not this object.
SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& c : at->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at == this ? nullptr : at);
}

SceneObject& SceneObject::createChild(std::string name) {
  auto child = std::make_unique<SceneObject>(*world_, *scene_, world_->nextObjectId(), std::move(name));
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

Component* SceneObject::getByClassName(std::string_view className) const {
  for (const auto& c : components_)
    if (c->className() == className) return c.get();
  return nullptr;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  Component& c = *component;
  components_.push_back(std::move(component));
  // Comes last so that the component already has its object and is in the list when the world
  // handles it.
  world_->componentAttached(c);
}

std::unique_ptr<SceneObject> SceneObject::detach(SceneObject& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

void SceneObject::moveToScene(Scene& scene) {
  scene_ = &scene;
  // Each object stores its own scene pointer, so the whole subtree has to follow.
  for (auto& c : children_) c->moveToScene(scene);
}

}  // namespace ds
