// Registered instances: a component class's static `instance` slot, a weak handle that reads empty
// once its component is destroyed. Slots are reset together when a world is torn down, so nothing
// leaks from one game (or test) into the next.
//
//   class GameUI : public Component {
//     static inline Instance<GameUI> instance;
//     void onCreate() override { registerLatest(instance, *this); }
//   };
//   if (auto* ui = GameUI::instance.get()) ui->checkGameOver();   // skipped when none is live
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ds {

class InstanceSlot {
 public:
  InstanceSlot();
  virtual ~InstanceSlot();
  InstanceSlot(const InstanceSlot&) = delete;
  InstanceSlot& operator=(const InstanceSlot&) = delete;
  virtual void reset() = 0;
  virtual Component* component() const = 0;

  // Empties every slot in the program.
  static void resetAll();
  // The live component registered in the slot of the class called `className`, or nullptr.
  static Component* find(std::string_view className);
};

template <class T>
class Instance final : public InstanceSlot {
 public:
  T* get() const { return handle_.get(); }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return handle_.operator->(); }
  const Ref<T>& handle() const { return handle_; }
  void set(T& component) { handle_ = ref(component); }
  void reset() override { handle_.reset(); }
  Component* component() const override { return get(); }
  // A field of the registered instance, or the field's declared default when none is live.
  template <class F>
  F read(F T::*field) const {
    return ds::read(handle_, field);
  }

 private:
  Ref<T> handle_;
};

void keepAcrossLoads(Component& component);
void destroyObjectOf(Component& component);

// The component created last wins.
template <class T>
void registerLatest(Instance<T>& slot, T& self) {
  slot.set(self);
}

// The first live one wins and survives scene loads; a later copy destroys its own object.
// Returns whether `self` is the registered one.
template <class T>
bool registerFirstAndSurvive(Instance<T>& slot, T& self) {
  if (T* live = slot.get(); live && live != &self) {
    destroyObjectOf(self);
    return false;
  }
  slot.set(self);
  keepAcrossLoads(self);
  return true;
}

// The first live one wins; a later copy neither registers nor dies. Returns whether `self` is the
// registered one.
template <class T>
bool registerFirst(Instance<T>& slot, T& self) {
  if (T* live = slot.get(); live && live != &self) return false;
  slot.set(self);
  return true;
}

}  // namespace ds
