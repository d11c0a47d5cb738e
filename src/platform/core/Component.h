// The base of every component: the hooks the runtime calls, in the frame order of World::step,
// and the few services a component reaches through its object.
#pragma once

#include <string_view>

#include "platform/core/FieldVisitor.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace ds {

class World;
class Scene;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual std::string_view className() const = 0;
  // Lists the component's public fields and operations (see FieldVisitor.h).
  virtual void visit(FieldVisitor&) {}

  // A disabled component gets no frame, physics, GUI or end-of-frame hooks; its routines go on.
  bool enabled() const { return enabled_; }
  // Turning a created component on while its object is active calls its onEnable hook.
  void setEnabled(bool on);
  // Enabled and on an object active in its hierarchy.
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

  SceneObject& object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }
  Scene& scene() const { return object_->scene(); }
  const Lifetime& lifetime() const { return lifetime_; }
  template <class T>
  T* get() const {
    return object_->get<T>();
  }

  // Starts a timed routine owned by this component; its first step runs before this returns.
  // A routine started on an inactive object is dropped after that step, as it could never resume.
  void startRoutine(Routine routine);
  // Ends every routine of this component (at once for waiting ones; a running one at its next wait).
  void stopAllRoutines();

  // Hooks, in the order the runtime calls them.
  virtual void onCreate() {}      // when its scene or template is built, before anything else touches it
  // Each time it begins to count as active and enabled: right after its creation when it already
  // does, when its object (or a parent) is activated, and when it is enabled again.
  virtual void onEnable() {}
  virtual void onStart() {}       // just before its first frame, once every component created with it exists
  virtual void onPhysicsStep() {} // each physics step, before the bodies are integrated
  virtual void onFrame() {}       // each frame
  virtual void onGui() {}         // the immediate-mode GUI pass
  virtual void onEndOfFrame() {}  // after rendering
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationFocus(bool /*focused*/) {}
  virtual void onDestroy() {}
  // A named message sent up the hierarchy (sendMessageUpwards); answer true when handled.
  virtual bool onMessage(std::string_view /*name*/, const Value& /*argument*/) { return false; }

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  Lifetime lifetime_;
};

// A handle to a component, typed as the caller wants it.
template <class T>
  requires std::derived_from<T, Component>
Ref<T> ref(T* c) {
  // Through the base: a component may have a field of that name (a particle's lifetime).
  return c ? Ref<T>(c, static_cast<const Component*>(c)->lifetime().watch()) : Ref<T>();
}
template <class T>
  requires std::derived_from<T, Component>
Ref<T> ref(T& c) {
  return ref(&c);
}

// Offers the message to every enabled component of `object` and of each of its parents, nearest
// first; components that do not handle the name ignore it. Answers whether any handled it.
bool sendMessageUpwards(SceneObject& object, std::string_view name, const Value& argument = Value());

// Lists a component's enabled switch as the field "enabled" of its visitor: the platform's
// components (cameras, lights, colliders, sources, animators, graphics) all show it this way.
void visitEnabled(FieldVisitor& v, Component& component);

}  // namespace ds

// Declares a component's class name, for the driver and for lookups by name.
#define DS_COMPONENT(Name)                                   \
 public:                                                     \
  static constexpr std::string_view kClassName = #Name;      \
  std::string_view className() const override { return kClassName; }
