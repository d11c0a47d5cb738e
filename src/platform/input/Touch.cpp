/*
 * Converts touch phases to and from text through kNames, which is indexed by enum value and so
 * must keep TouchPhase's order. A failed parse leaves out unchanged.
 */
#include "platform/input/Touch.h"

#include <iterator>

namespace ds {

namespace {
constexpr const char* kNames[] = {"began", "moved", "stationary", "ended", "cancelled"};
}

const char* touchPhaseName(TouchPhase phase) {
  const auto i = static_cast<size_t>(phase);
  return i < std::size(kNames) ? kNames[i] : "unknown";
}

bool parseTouchPhase(std::string_view text, TouchPhase& out) {
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (text == kNames[i]) {
      out = static_cast<TouchPhase>(i);
      return true;
    }
  }
  return false;
}

}  // namespace ds
