// The handlers of a player's animation events. The scene set-up binds a handler to an event name;
// an event nobody bound is offered instead, as a message of that name with the event's argument,
// to the enabled components of the animated object (Component::onMessage), so a component there
// can answer it by name, as the score pop-up's component answers its end event.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace ds {

class Component;

class AnimationEvents {
 public:
  using Handler = std::function<void(const Value& argument)>;

  // Adds a handler for events called `name`; several handlers run in the order they were bound.
  // A handler may take the event's argument or nothing.
  void on(std::string name, Handler handler);
  void on(std::string name, std::function<void()> handler);
  bool bound(std::string_view name) const;

  // Runs the handlers of each event, in order, for the player `owner`. Stops early if a handler
  // destroys the player at once (a scene replaced by hand).
  void dispatch(Component& owner, const std::vector<AnimationEvent>& events) const;

 private:
  std::vector<std::pair<std::string, Handler>> handlers_;
};

}  // namespace ds
