// render_bench --compare OTHER: this build's benchmark and another build's, run one after the
// other in turns on the same machine, so that the figures share the machine's load; then the
// medians of each side and their ratios. Every round runs each side twice in a shader cache of its
// own: first empty (a fresh install), then warm from that first run (as a player's second start).
#include "Compare.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bench {

namespace {

// Runs `binary` with `args` and the shader cache in `cacheDir`; its JSON line, or nothing when it
// failed or printed none.
std::optional<nlohmann::json> runOnce(const std::string& binary, const std::vector<std::string>& args,
                                      const std::filesystem::path& cacheDir) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return std::nullopt;
  }
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);  // the game's own log lines
    close(out[0]);
    close(out[1]);
    setenv("MESA_SHADER_CACHE_DIR", cacheDir.c_str(), 1);
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    unsetenv("MESA_GLSL_CACHE_DISABLE");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  // The last line that is a JSON object.
  size_t end = text.size();
  while (end > 0) {
    const size_t start = text.rfind('\n', end - 1) == std::string::npos ? 0 : text.rfind('\n', end - 1) + 1;
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line.front() == '{') {
      nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
      if (!parsed.is_discarded()) return parsed;
    }
    if (start == 0) break;
    end = start - 1;
  }
  return std::nullopt;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

using Runs = std::vector<std::optional<nlohmann::json>>;  // one per round, empty when it failed

// A run's figure, or nothing when it did not report it. A build from before the early first
// picture reports none: its first picture is its first frame.
std::optional<double> value(const std::optional<nlohmann::json>& run, const char* key) {
  if (!run) return std::nullopt;
  if (run->contains(key) && (*run)[key].is_number()) return (*run)[key].get<double>();
  if (std::string(key) == "first_picture_ms" && run->contains("first_frame_ms")) return (*run)["first_frame_ms"].get<double>();
  return std::nullopt;
}

// One side's figure over the rounds: the median, or nothing when no run reported it.
std::optional<double> figure(const Runs& runs, const char* key) {
  std::vector<double> values;
  for (const auto& run : runs)
    if (const std::optional<double> v = value(run, key)) values.push_back(*v);
  if (values.empty()) return std::nullopt;
  return median(values);
}

// Both sides' medians, their ratio, and the lowest and highest of the rounds' own ratios (each
// round's two runs met the machine at about the same time): how far one round's answer can be
// trusted.
void row(const char* label, const char* key, const Runs& mine, const Runs& theirs) {
  const std::optional<double> a = figure(mine, key), b = figure(theirs, key);
  const auto show = [](std::optional<double> v) {
    char text[32] = "-";
    if (v) std::snprintf(text, sizeof text, "%.2f", *v);
    return std::string(text);
  };
  char ratio[32] = "-";
  if (a && b && *b > 0) std::snprintf(ratio, sizeof ratio, "%.3f", *a / *b);
  std::vector<double> perRound;
  for (size_t r = 0; r < mine.size() && r < theirs.size(); ++r) {
    const std::optional<double> x = value(mine[r], key), y = value(theirs[r], key);
    if (x && y && *y > 0) perRound.push_back(*x / *y);
  }
  char spread[48] = "-";
  if (perRound.size() > 1)
    std::snprintf(spread, sizeof spread, "%.3f-%.3f", *std::min_element(perRound.begin(), perRound.end()),
                  *std::max_element(perRound.begin(), perRound.end()));
  std::printf("  %-34s %12s %12s %8s %13s\n", label, show(a).c_str(), show(b).c_str(), ratio, spread);
}

void heading(const char* what) { std::printf("  %-34s %12s %12s %8s %13s\n", what, "this", "other", "ratio", "rounds' ratios"); }

}  // namespace

int compare(const std::string& self, const CompareOptions& options) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("deepscope-render-compare-" + std::to_string(getpid()));
  Runs runs[2][2];  // [side][cold, warm], one per round
  const std::string sides[2] = {self, options.other};
  int failures = 0;
  for (int round = 0; round < options.rounds; ++round) {
    // The sides take turns going first, so neither always meets the machine as the other left it.
    for (int k = 0; k < 2; ++k) {
      const int side = (round + k) % 2;
      const std::filesystem::path cache = root / ("round" + std::to_string(round) + "-side" + std::to_string(side));
      std::error_code ignored;
      std::filesystem::remove_all(cache, ignored);
      std::filesystem::create_directories(cache, ignored);
      for (int warm = 0; warm < 2; ++warm) {
        std::optional<nlohmann::json> result = runOnce(sides[side], options.args, cache);
        if (!result) ++failures;
        std::fprintf(stderr, "render_bench: round %d, %s, %s cache: %s\n", round + 1, side == 0 ? "this build" : "other build",
                     warm ? "warm" : "cold", result ? "done" : "failed");
        runs[side][warm].push_back(std::move(result));
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  const auto none = [](const Runs& r) { return std::none_of(r.begin(), r.end(), [](const auto& run) { return run.has_value(); }); };
  if (none(runs[0][1]) || none(runs[1][1])) {
    std::fprintf(stderr, "render_bench: a side reported nothing; is %s a render_bench?\n", options.other.c_str());
    return 2;
  }

  std::printf("render_bench --compare: this build (%s) against %s, %d rounds in turns, medians of the rounds\n",
              self.c_str(), options.other.c_str(), options.rounds);
  heading("warm shader cache");
  row("frame time median, ms", "median_ms", runs[0][1], runs[1][1]);
  row("frame time 99th percentile, ms", "p99_ms", runs[0][1], runs[1][1]);
  row("worst frame, ms", "worst_ms", runs[0][1], runs[1][1]);
  row("worst frame after the first second", "worst_after_1s_ms", runs[0][1], runs[1][1]);
  row("frames over 50 ms after 1 s", "stalls_after_1s", runs[0][1], runs[1][1]);
  row("processor time a frame, ms", "cpu_ms_per_frame", runs[0][1], runs[1][1]);
  row("of it the game's thread, ms", "game_thread_cpu_ms_per_frame", runs[0][1], runs[1][1]);
  row("peak resident memory, MB", "peak_rss_mb", runs[0][1], runs[1][1]);
  row("launch to first picture, ms", "first_picture_ms", runs[0][1], runs[1][1]);
  row("launch to first frame of play, ms", "first_frame_ms", runs[0][1], runs[1][1]);
  heading("empty shader cache");
  row("launch to first picture, ms", "first_picture_ms", runs[0][0], runs[1][0]);
  row("launch to first frame of play, ms", "first_frame_ms", runs[0][0], runs[1][0]);
  row("worst frame, ms", "worst_ms", runs[0][0], runs[1][0]);
  row("worst frame after the first second", "worst_after_1s_ms", runs[0][0], runs[1][0]);
  row("frames over 50 ms after 1 s", "stalls_after_1s", runs[0][0], runs[1][0]);
  row("frame time median, ms", "median_ms", runs[0][0], runs[1][0]);
  row("peak resident memory, MB", "peak_rss_mb", runs[0][0], runs[1][0]);
  if (failures > 0) std::printf("  (%d runs failed and are left out)\n", failures);
  return 0;
}

}  // namespace bench
