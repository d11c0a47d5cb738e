// Replays: a scripted round of each scene, from one seed, reaches the same state frame by frame,
// byte for byte: every object's place, turn, scale and active flag (every shark's position and
// heading among them), every field of the game's components (score, lives, kill counts), the
// texts on screen and the settings store's keys. Each scene's trace of per-frame hashes is kept in
// replays/; a run that differs names the first frame that does.
//
// After a deliberate change to how the game plays, write the traces again with
//   DS_REPLAY_RECORD=1 build/tests/reliability/replay_tests
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "app/Driver.h"
#include "app/Game.h"
#include "platform/core/Component.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "scenes/Assets.h"
#include "state/PersistentKeys.h"
#include "support/TempDir.h"

namespace ds::test {
namespace {

constexpr uint64_t kSeed = 11;

// FNV-1a over the bytes of what is fed to it.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
  }
  void text(std::string_view s) {
    const uint64_t n = s.size();
    bytes(&n, sizeof n);
    bytes(s.data(), s.size());
  }
  void number(float f) {
    const uint32_t b = std::bit_cast<uint32_t>(f);
    bytes(&b, sizeof b);
  }
  void vec(const Vec3& v) { number(v.x), number(v.y), number(v.z); }
};

// Components whose state follows the wall clock or other threads, not the game's frames.
bool followsTheClock(std::string_view className) { return className == "VideoPlayer"; }

// `text` with every `folder` in it written as `name`.
void nameFolder(std::string& text, const std::string& folder, const char* name) {
  for (size_t at = text.find(folder); !folder.empty() && at != std::string::npos; at = text.find(folder, at))
    text.replace(at, folder.size(), name);
}

// A field's value as text, with the run's own data folder (a new temporary one each run) written
// as "<data>" and the build's asset folder (wherever the build is) as "<assets>".
std::string fieldText(const Value& value, const std::string& dataDir) {
  std::string text = value.dump(-1, ' ', false, Value::error_handler_t::replace);
  nameFolder(text, dataDir, "<data>");
  static const std::string assets = scenes::assetDir().string();
  nameFolder(text, assets, "<assets>");
  return text;
}

void hashObject(Hasher& h, SceneObject& o, const std::string& dataDir) {
  h.text(o.name());
  const uint8_t active = o.activeSelf() ? 1 : 0;
  h.bytes(&active, 1);
  const Transform& t = o.transform();
  h.vec(t.position());
  h.vec(t.forward());
  h.vec(t.localScale());
  for (const auto& c : o.components()) {
    h.text(c->className());
    if (followsTheClock(c->className())) continue;
    const FieldTable table = FieldTable::of(*c);
    for (const std::string& name : table.fieldNames()) {
      h.text(name);
      h.text(fieldText(table.field(name)->get(), dataDir));
    }
  }
  for (size_t i = 0; i < o.childCount(); ++i) hashObject(h, *o.child(i), dataDir);
}

// A scripted round through the driver, hashed after every frame it steps.
class Round {
 public:
  Round(uint64_t seed) : game_(options(seed)), driver_(game_) {}

  void command(const Value& c) {
    const Value answer = Value::parse(driver_.handle(c.dump()));
    ASSERT_TRUE(answer.value("ok", false)) << c.dump() << " -> " << answer.dump();
  }
  void frames(int n) {
    for (int i = 0; i < n && !diverged; ++i) {
      command(Value{{"cmd", "step"}, {"frames", 1}});
      record();
    }
  }
  // A finger dragged across the screen over `n` frames, as a player aims.
  void drag(double x, double y, double dx, double dy, int n) {
    command(Value{{"cmd", "touch"}, {"phase", "began"}, {"at", {x, y}}});
    frames(1);
    for (int i = 1; i <= n; ++i) {
      command(Value{{"cmd", "touch"}, {"phase", "moved"}, {"at", {x + dx * i / n, y + dy * i / n}}});
      frames(1);
    }
    command(Value{{"cmd", "touch"}, {"phase", "ended"}, {"at", {x + dx, y + dy}}});
    frames(1);
  }
  // A tap on a control when it can be tapped (it steps one frame either way).
  void tap(const std::string& control) {
    const Value answer = Value::parse(driver_.handle(Value{{"cmd", "tap"}, {"object", control}}.dump()));
    if (!answer.value("ok", false)) command(Value{{"cmd", "step"}, {"frames", 1}});
    record();
  }
  void record() {
    trace.push_back(hash());
    const size_t at = trace.size() - 1;
    if (stopAtDifference && (at >= stopAtDifference->size() || (*stopAtDifference)[at] != trace[at])) diverged = true;
  }

  uint64_t hash() {
    Hasher h;
    World& world = game_.world();
    for (Scene* scene : {&world.survivors(), &world.activeScene()})
      for (const auto& root : scene->roots()) hashObject(h, *root, dir_.path().string());
    for (std::string_view key : keys::kAll) {
      const int v = game_.prefs().getInt(key);
      const uint8_t present = game_.prefs().hasKey(key) ? 1 : 0;
      h.text(key);
      h.bytes(&v, sizeof v);
      h.bytes(&present, 1);
    }
    return h.h;
  }

  std::vector<uint64_t> trace;
  // With a trace to follow: the round ends at the first frame that differs from it.
  const std::vector<uint64_t>* stopAtDifference = nullptr;
  bool diverged = false;

 private:
  app::Options options(uint64_t seed) {
    app::Options o;
    o.dataDir = dir_.path();
    o.seed = seed;
    o.driver = true;
    return o;
  }
  TempDir dir_;
  app::Game game_;
  app::Driver driver_;
};

// The scripted rounds: the menu with its sound switch, Hunt and Survive aimed and fired at.
std::vector<uint64_t> play(int scene, uint64_t seed, const std::vector<uint64_t>* stopAtDifference = nullptr) {
  Round r(seed);
  r.stopAtDifference = stopAtDifference;
  if (scene == 0) {
    r.command(Value{{"cmd", "load"}, {"scene", 0}});
    r.frames(30);
    r.command(Value::parse(R"({"cmd":"call","component":"MainUI","method":"SoundButtonClicked"})"));
    r.frames(30);
    r.command(Value::parse(R"({"cmd":"call","component":"MainUI","method":"SoundButtonClicked"})"));
    r.frames(60);
    return r.trace;
  }
  const bool hunt = scene == 1;
  r.command(Value{{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", hunt ? 1 : 0}});
  r.command(Value{{"cmd", "prefs"}, {"key", "SurviveKey"}, {"value", hunt ? 0 : 1}});
  r.command(Value{{"cmd", "load"}, {"scene", scene}});
  r.frames(20);
  for (int shot = 0; shot < 8 && !r.diverged; ++shot) {
    r.drag(640, 360, (shot % 3 - 1) * 120.0, (shot % 2 ? 40.0 : -30.0), 6);
    r.tap("fireButton");
    r.frames(45);
  }
  r.frames(120);
  return r.trace;
}

std::filesystem::path tracePath(int scene) {
  return std::filesystem::path(DS_REPLAY_DIR) / ("scene-" + std::to_string(scene) + ".trace");
}

// The first frame whose hash differs, or -1 when both traces agree everywhere.
long firstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

std::vector<uint64_t> readTrace(const std::filesystem::path& file) {
  std::vector<uint64_t> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    long frame = 0;
    std::string hex;
    fields >> frame >> hex;
    out.push_back(std::stoull(hex, nullptr, 16));
  }
  return out;
}

void writeTrace(const std::filesystem::path& file, int scene, const std::vector<uint64_t>& trace) {
  std::ofstream out(file);
  out << "# scene " << scene << ", seed " << kSeed << ": the state's hash after each stepped frame\n";
  for (size_t i = 0; i < trace.size(); ++i) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(trace[i]));
    out << i + 1 << ' ' << hex << '\n';
  }
}

class Replay : public ::testing::TestWithParam<int> {};

// The round played now matches the kept trace, frame by frame.
TEST_P(Replay, TheScriptedRoundMatchesItsTrace) {
  const int scene = GetParam();
  const std::vector<uint64_t> now = play(scene, kSeed);
  ASSERT_GT(now.size(), 100u);
  if (std::getenv("DS_REPLAY_RECORD")) {
    writeTrace(tracePath(scene), scene, now);
    GTEST_SKIP() << "trace written to " << tracePath(scene);
  }
  const std::vector<uint64_t> kept = readTrace(tracePath(scene));
  ASSERT_FALSE(kept.empty()) << "no trace in " << tracePath(scene);
  const long first = firstDifference(kept, now);
  EXPECT_EQ(first, -1) << "scene " << scene << " first differs from its trace at frame " << first + 1 << " of "
                       << kept.size();
}

// Another seed plays another round of a game scene: it leaves the kept trace (and stops there).
// (The menu's scripted seconds draw nothing at random: every seed gives its trace.)
class ReplayGame : public Replay {};

TEST_P(ReplayGame, AnotherSeedLeavesTheTrace) {
  const int scene = GetParam();
  const std::vector<uint64_t> kept = readTrace(tracePath(scene));
  ASSERT_FALSE(kept.empty()) << "no trace in " << tracePath(scene);
  const std::vector<uint64_t> other = play(scene, kSeed + 1, &kept);
  EXPECT_NE(firstDifference(kept, other), -1) << "a changed seed changed nothing";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Replay, ::testing::Values(0, 1, 2));
INSTANTIATE_TEST_SUITE_P(GameScenes, ReplayGame, ::testing::Values(1, 2));

}  // namespace
}  // namespace ds::test
