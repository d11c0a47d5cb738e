// The listeners of a control's click, each added with a handle by which it is removed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ds {

class ClickEvent {
 public:
  // Names one added listener; a default-made handle names none.
  struct Handle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(Handle, Handle) = default;
  };

  // Adds a listener, called after those added before it. An empty function is not added.
  Handle add(std::function<void()> listener);
  // Removes the listener; false when the handle names none of this event's listeners.
  bool remove(Handle handle);
  void clear() { listeners_.clear(); }
  size_t count() const { return listeners_.size(); }

  // Calls every listener once, in the order added. The list is read when the call begins: a
  // listener that adds or removes listeners changes the next click, not this one.
  void invoke() const;

 private:
  uint64_t next_ = 1;
  std::vector<std::pair<uint64_t, std::function<void()>>> listeners_;
};

}  // namespace ds
