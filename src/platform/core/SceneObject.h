// A scene object: a name, a transform with parent and children, an active flag, a tag, a layer
// and components. Objects are owned by their scene (or by the run, once marked to survive scene
// loads); children by their parent; components by their object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

namespace ds {

class Component;
class Scene;
class World;

class SceneObject {
 public:
  SceneObject(World& world, Scene& scene, uint64_t id, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);  // 0..31

  // The object's own flag; it takes effect only while every parent is active too. Deactivating
  // ends the timed routines of every component below.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const { return parent_; }
  SceneObject* root();
  // Moves this object under `parent` (nullptr: to the scene's roots). With keepWorld the world
  // position and rotation stay as they are, otherwise the local ones do.
  void setParent(SceneObject* parent, bool keepWorld = true);
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // A direct child by name, or a path of names separated by '/'.
  SceneObject* find(std::string_view path) const;
  // Creates a child of this object.
  SceneObject& createChild(std::string name);

  // Adds a component; it is created (its creation hook runs) at once, or at the end of the scene
  // or template build that is under way.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  template <class T>
  T* get() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->get<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* getInChildren() const;
  Component* getByClassName(std::string_view className) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  World& world() const { return *world_; }
  Scene& scene() const { return *scene_; }
  const Lifetime& lifetime() const { return lifetime_; }
  // True once destruction has been requested; the object lives until the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class World;
  friend class Scene;
  void attach(std::unique_ptr<Component> component);
  std::unique_ptr<SceneObject> detach(SceneObject& child);
  void moveToScene(Scene& scene);

  World* world_;
  Scene* scene_;
  uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool destroyRequested_ = false;
  Transform transform_{*this};
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Lifetime lifetime_;
};

inline Ref<SceneObject> ref(SceneObject* o) { return o ? Ref<SceneObject>(o, o->lifetime().watch()) : Ref<SceneObject>(); }
inline Ref<SceneObject> ref(SceneObject& o) { return ref(&o); }

template <class T>
T* SceneObject::getInChildren() const {
  if (T* t = get<T>()) return t;
  for (const auto& c : children_)
    if (T* t = c->getInChildren<T>()) return t;
  return nullptr;
}

}  // namespace ds
