// Small steps on scene references that the game components take all the time. A reference the
// scene set-up left empty (or whose target is gone) is skipped, as a call through an empty handle
// always is.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace ds {

inline void setActive(const Ref<SceneObject>& object, bool active) {
  if (SceneObject* o = object.get()) o->setActive(active);
}

// "Active in the scene": the object and every parent are active.
inline bool activeInHierarchy(const Ref<SceneObject>& object) {
  const SceneObject* o = object.get();
  return o && o->activeInHierarchy();
}

inline void setText(const Ref<Text>& label, std::string text) {
  if (Text* t = label.get()) t->text = std::move(text);
}

template <class T>
bool isEnabled(const Ref<T>& component) {
  const T* c = component.get();
  return c && c->enabled();
}

// Enables or disables the component T on an object (a button stays visible but ignores clicks).
template <class T>
void setComponentEnabled(const Ref<SceneObject>& object, bool on) {
  if (SceneObject* o = object.get())
    if (T* c = o->get<T>()) c->setEnabled(on);
}

}  // namespace ds
