/*
 * Delivers each animation event to the handlers bound to its name or, when there are none, as a
 * message to the enabled components on the owner's object. Both `on` overloads fill one list, and
 * its binding order is the order in which handlers run.
 */
#include "platform/anim/AnimationEvents.h"

#include "platform/core/Component.h"

namespace ds {

void AnimationEvents::on(std::string name, Handler handler) {
  if (handler) handlers_.emplace_back(std::move(name), std::move(handler));
}

void AnimationEvents::on(std::string name, std::function<void()> handler) {
  // The wrapper drops the argument. An empty function must be refused before wrapping, because the
  // lambda around it would count as a valid handler and throw when called.
  if (handler) on(std::move(name), Handler([h = std::move(handler)](const Value&) { h(); }));
}

bool AnimationEvents::bound(std::string_view name) const {
  for (const auto& h : handlers_)
    if (h.first == name) return true;
  return false;
}

void AnimationEvents::dispatch(Component& owner, const std::vector<AnimationEvent>& events) const {
  const Ref<Component> self = ref(owner);
  for (const AnimationEvent& event : events) {
    if (!self) return;
    if (bound(event.name)) {
      // A copy: a handler may bind further handlers on this player.
      const auto handlers = handlers_;
      for (const auto& [name, handler] : handlers) {
        if (!self) return;
        if (name == event.name) handler(event.argument);
      }
      continue;
    }
    SceneObject& object = owner.object();
    // By index: a handler may add components.
    for (size_t i = 0; i < object.components().size() && self; ++i) {
      Component& c = *object.components()[i];
      if (c.enabled()) c.onMessage(event.name, event.argument);
    }
  }
}

}  // namespace ds
