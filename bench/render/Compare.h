// The render benchmark's compare mode: two builds' benchmarks run in turns (see Compare.cpp).
#pragma once

#include <string>
#include <vector>

namespace bench {

struct CompareOptions {
  std::string other;              // the other build's render_bench
  int rounds = 3;                 // each side runs twice a round: empty shader cache, then warm
  std::vector<std::string> args;  // passed to both sides (--json among them)
};

// Runs both sides and prints their medians and ratios (this build over the other); 0 when both
// reported, 2 otherwise.
int compare(const std::string& self, const CompareOptions& options);

}  // namespace bench
