/*
 * Holds one replaceable handler for the whole program and passes each failed requirement to it.
 */
#include "platform/core/Assert.h"

#include <cstdio>   // Required for: std::fprintf()
#include <cstdlib>  // Required for: std::abort()
#include <utility>

namespace ds {
namespace {

void abortHandler(std::string_view message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: %.*s\n", file, line, static_cast<int>(message.size()), message.data());
  std::abort();
}

AssertHandler& handler() {
  // Made on first use, so it is ready even for calls during the static initialisation of other
  // source files.
  static AssertHandler current = abortHandler;
  return current;
}

}  // namespace

AssertHandler setAssertHandler(AssertHandler next) { return std::exchange(handler(), std::move(next)); }

void assertFailed(std::string_view message, const char* file, int line) { handler()(message, file, line); }

}  // namespace ds
