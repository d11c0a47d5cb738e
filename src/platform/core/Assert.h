// Programmer errors (a required scene reference missing) go through one handler; tests turn it
// into a failure, the game logs the message and aborts.
#pragma once

#include <functional>
#include <string_view>

namespace ds {

using AssertHandler = std::function<void(std::string_view message, const char* file, int line)>;

// Replaces the handler; returns the previous one. The default logs to stderr and aborts.
AssertHandler setAssertHandler(AssertHandler handler);
void assertFailed(std::string_view message, const char* file, int line);

}  // namespace ds

#define DS_REQUIRE(cond, message)                                  \
  do {                                                             \
    if (!(cond)) ::ds::assertFailed((message), __FILE__, __LINE__); \
  } while (false)
