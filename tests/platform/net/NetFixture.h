// A network on its own, with the internet counted as reachable (the tests' server is on
// loopback, and CI machines may have no network at all), and a way to wait for a result.
#pragma once

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/Net.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"

namespace ds::test {

inline NetSettings testNetSettings(double totalSeconds = 10) {
  NetSettings s;
  s.probeInterfaces = false;
  s.connectSeconds = 5;
  s.totalSeconds.fill(totalSeconds);
  return s;
}

// Hands results over until the request is done (each hand-over is what a frame's start does);
// false when it is still under way after `limit` of real time, which only a broken test sees.
inline bool waitDone(Net& net, const HttpRequestRef& request, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!request->isDone() && std::chrono::steady_clock::now() < end) {
    net.deliver();
    if (!request->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return request->isDone();
}

}  // namespace ds::test
