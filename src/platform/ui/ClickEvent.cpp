/*
 * Keeps click listeners in the order added, each under an id that its handle carries for later
 * removal.
 */
#include "platform/ui/ClickEvent.h"

#include <algorithm>

namespace ds {

ClickEvent::Handle ClickEvent::add(std::function<void()> listener) {
  if (!listener) return {};
  // Ids start at 1 and only rise, so 0 stays free for the empty handle and an old handle cannot
  // match a newer listener.
  const uint64_t id = next_++;
  listeners_.emplace_back(id, std::move(listener));
  return Handle{id};
}

bool ClickEvent::remove(Handle handle) {
  const auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == handle.id; });
  if (!handle || it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

void ClickEvent::invoke() const {
  const auto snapshot = listeners_;  // a copy: listeners may change the list, or this event's owner
  for (const auto& [id, listener] : snapshot) listener();
}

}  // namespace ds
