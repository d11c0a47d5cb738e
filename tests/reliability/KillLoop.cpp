// The kill loop: a seeded scripted session through the driver (scenes, scores and best results,
// the sound switch, coin and revive keys, pauses) killed with SIGKILL at a random moment, again
// and again over one data folder. Each new process first checks what the killed one left: the
// settings store opens without a complaint, every key holds a value it may hold (the value it had
// at the last flush the killed process acknowledged, or one written after it), and every file the
// game keeps beside the store is whole: byte for byte one of the files the content server serves.
//
//   ds_kill_loop --game build/src/app/deepscope --kills 1000 [--seed N] [--data-dir DIR]
//                [--content-tree DIR] [--content URL]
//
// It prints one line of figures at the end and fails (exit 1) when anything was lost or broken.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"
#include "state/PersistentKeys.h"

namespace fs = std::filesystem;
using nlohmann::json;

using ds::test::GameProcess;

namespace {

using Held = std::optional<int>;  // a key's value; nothing while it was never written

std::string show(const Held& h) { return h ? std::to_string(*h) : "absent"; }

// What each key may hold on disk, from what the session saw.
struct Model {
  std::map<std::string, Held> current;             // as last read from the game
  std::map<std::string, std::vector<Held>> mayHold;  // values that may be on disk

  void allow(const std::string& key, Held value) {
    auto& list = mayHold[key];
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
  }
  // After an acknowledged flush: what the key held before the command, or after it.
  void flushed(const std::string& key, Held before, Held after) {
    mayHold[key] = {before};
    allow(key, after);
  }
};

struct Figures {
  int kills = 0, stores = 0, valuesChecked = 0, valuesLost = 0, storeComplaints = 0;
  int cacheFiles = 0, cachesHalfWritten = 0, leftoverParts = 0, commands = 0, flushes = 0, quits = 0;
};

std::string fileText(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Loop {
 public:
  Loop(std::string game, fs::path data, fs::path tree, std::string content, uint64_t seed)
      : game_(std::move(game)), data_(std::move(data)), content_(std::move(content)), rng_(seed), seed_(seed) {
    for (std::string_view k : ds::keys::kAll) keys_.emplace_back(k);
    for (int i = 0; i < 6; ++i) keys_.push_back("KillLoop" + std::to_string(i));
    for (const auto& k : keys_) model_.mayHold[k] = {Held{}};
    // Every file the server serves is a whole version a cache file may be.
    std::error_code ec;
    if (!tree.empty())
      for (const auto& e : fs::recursive_directory_iterator(tree, ec))
        if (e.is_regular_file()) wholeFiles_.insert(fileText(e.path()));
  }

  // One process: it checks what the last one left, then plays until it is killed (or quits). The
  // last round only checks, and quits.
  bool round(int index, bool verbose, bool last = false) {
    const fs::path errors = data_.parent_path() / "kill-loop-stderr.txt";
    std::vector<std::string> args = {game_, "--driver", "--seed", std::to_string(seed_ + static_cast<uint64_t>(index)),
                                     "--data-dir", data_.string()};
    if (!content_.empty()) args.insert(args.end(), {"--content", content_});
    GameProcess g(args, errors);
    // Now and then the kill comes while the process is still starting.
    if (!last && chance(0.08)) {
      sleepMicros(std::uniform_int_distribution<int>(0, 60'000)(rng_));
      g.kill();
      ++figures_.kills;
      return true;
    }
    verbose_ = verbose;
    const bool ok = check(g, errors, index, verbose);
    if (last) {
      g.send(R"({"cmd":"quit"})");
      g.wait();
      return ok;
    }
    if (play(g)) ++figures_.kills;
    return ok;
  }

  const Figures& figures() const { return figures_; }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  static void sleepMicros(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

  Held read(GameProcess& g, const std::string& key) {
    const json a = g.send(json{{"cmd", "prefs"}, {"key", key}}.dump());
    if (!a.value("ok", false)) throw std::runtime_error("prefs read failed: " + a.dump());
    return a["present"].get<bool>() ? Held{a["value"].get<int>()} : Held{};
  }
  std::map<std::string, Held> readAll(GameProcess& g) {
    std::map<std::string, Held> out;
    for (const auto& k : keys_) out[k] = read(g, k);
    return out;
  }

  // The fresh process's look at what the killed one left.
  bool check(GameProcess& g, const fs::path& errors, int index, bool verbose) {
    bool ok = true;
    const std::map<std::string, Held> found = readAll(g);
    ++figures_.stores;
    for (const auto& [key, value] : found) {
      ++figures_.valuesChecked;
      const auto& may = model_.mayHold[key];
      if (std::find(may.begin(), may.end(), value) == may.end()) {
        ++figures_.valuesLost;
        ok = false;
        std::string allowed;
        for (const Held& h : may) allowed += (allowed.empty() ? "" : " or ") + show(h);
        std::cerr << "kill-loop: after kill " << index << ", " << key << " reads " << show(value) << "; it may only be "
                  << allowed << '\n';
      }
    }
    model_.current = found;
    for (const auto& [key, value] : found) model_.mayHold[key] = {value};
    // The store's own complaints (a file it could not read, moved aside) are on standard error.
    std::istringstream lines(fileText(errors));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("settings:", 0) == 0) {
        ++figures_.storeComplaints;
        ok = false;
        std::cerr << "kill-loop: after kill " << index << ": " << line << '\n';
      }
    // Every other file in the data folder is whole: one of the served files, byte for byte.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(data_, ec)) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      if (name.rfind("settings.db", 0) == 0 || name == "deepscope.json") continue;
      // The app events' journal only ever grows: a kill may cut its last line short (the next
      // start drops it), but every whole line before it is one event as it was written.
      if (name == "events.jsonl") {
        std::istringstream journal(fileText(e.path()));
        for (std::string line; std::getline(journal, line);) {
          if (journal.eof()) break;  // the last line, without its end: may be cut short
          if (!nlohmann::json::accept(line)) {
            ok = false;
            std::cerr << "kill-loop: after kill " << index << ": an event in " << e.path() << " is broken: " << line
                      << '\n';
          }
        }
        continue;
      }
      if (name[0] == '.' && name.find(".part-") != std::string::npos) {
        ++figures_.leftoverParts;  // a replacement that never got renamed into place
        continue;
      }
      ++figures_.cacheFiles;
      if (!wholeFiles_.count(fileText(e.path()))) {
        ++figures_.cachesHalfWritten;
        ok = false;
        std::cerr << "kill-loop: after kill " << index << ": " << e.path() << " is no whole served file\n";
      }
    }
    if (verbose)
      std::cerr << "kill-loop: kill " << index << " checked, " << (ok ? "all well" : "FAULTS") << '\n';
    return ok;
  }

  // A command and the keys it is known to write, for when the kill lands while it runs.
  struct Step {
    std::string line;
    bool flushes = false;
    std::vector<std::pair<std::string, Held>> writes;
  };

  Step next() {
    Step s;
    const int what = pick(0, 99);
    if (what < 8) {
      scene_ = pick(0, 2);
      s.line = json{{"cmd", "load"}, {"scene", scene_}}.dump();
      s.flushes = true;
    } else if (what < 40) {
      s.line = json{{"cmd", "step"}, {"frames", pick(1, 8)}}.dump();
      if (pausePending_) s.flushes = true, pausePending_ = false;
    } else if (what < 55) {
      const std::string key = "KillLoop" + std::to_string(pick(0, 5));
      const int v = pick(-1000, 100000);
      s.line = json{{"cmd", "prefs"}, {"key", key}, {"value", v}}.dump();
      s.writes = {{key, v}};
    } else if (what < 65) {
      static const char* game[] = {"Coins", "ReviveGame", "RewardedLife", "CoinsVideo", "WatchedVideo"};
      const std::string key = game[pick(0, 4)];
      const int v = key == "Coins" ? pick(0, 5000) : pick(0, 1);
      s.line = json{{"cmd", "prefs"}, {"key", key}, {"value", v}}.dump();
      s.writes = {{key, v}};
    } else if (what < 88) {
      if (scene_ == 0) {
        s.line = R"({"cmd":"call","component":"MainUI","method":"SoundButtonClicked"})";
        const Held sc = model_.current["SC"];
        s.writes = {{"SC", sc && *sc == 1 ? 0 : 1}};
      } else {
        static const char* calls[] = {
            R"({"cmd":"call","component":"GameUI","method":"increaseScore","args":[5]})",
            R"({"cmd":"call","component":"GameUI","method":"increaseScore","args":[10]})",
            R"({"cmd":"call","component":"GameUI","method":"loseLife"})",
            R"({"cmd":"call","component":"GameUI","method":"playerDead"})",
            R"({"cmd":"call","component":"GameUI","method":"checkGameOver"})",
            R"({"cmd":"call","component":"GameManager","method":"gameRevive"})",
        };
        s.line = calls[pick(0, 5)];
      }
    } else if (what < 99) {
      s.line = R"({"cmd":"app","paused":true})";
      pausePending_ = true;  // the pause, and its flush, come with the next stepped frame
    } else {
      s.line = R"({"cmd":"quit"})";
      s.flushes = true;
    }
    return s;
  }

  // True when it ended by a kill.
  bool play(GameProcess& g) {
    scene_ = -1;
    pausePending_ = false;
    const int commands = pick(1, 60);
    for (int i = 0; i < commands; ++i) {
      Step s = next();
      if (scene_ < 0 && s.line.find("\"call\"") != std::string::npos) continue;
      const bool last = i + 1 == commands;
      g.post(s.line);
      ++figures_.commands;
      if (verbose_) std::cerr << "kill-loop: " << (last ? "killed in " : "") << s.line << '\n';
      if (last) {
        // The kill lands while this command may be running: what it writes may or may not stay.
        for (const auto& [key, value] : s.writes) model_.allow(key, value);
        sleepMicros(pick(0, 30'000));
        g.kill();
        return true;
      }
      json a;
      try {
        a = g.answer();
      } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + " after " + s.line);
      }
      if (!a.contains("ok")) throw std::runtime_error("an answer without \"ok\": " + a.dump());
      if (s.line == R"({"cmd":"quit"})") {
        // Everything it held is durable now, and the process ends.
        if (a["ok"] == true) {
          for (const auto& [key, value] : model_.current) model_.mayHold[key] = {value};
          ++figures_.flushes;
        }
        g.wait();
        ++figures_.quits;
        return false;
      }
      const std::map<std::string, Held> before = model_.current;
      model_.current = readAll(g);
      for (const auto& [key, value] : model_.current) {
        if (s.flushes && a["ok"] == true) {
          model_.flushed(key, before.at(key), value);
        } else {
          model_.allow(key, value);
        }
      }
      if (s.flushes && a["ok"] == true) ++figures_.flushes;
    }
    return false;  // not reached: the last command is always killed
  }

  std::string game_;
  fs::path data_;
  std::string content_;
  std::mt19937_64 rng_;
  uint64_t seed_;
  std::vector<std::string> keys_;
  Model model_;
  std::set<std::string> wholeFiles_;
  Figures figures_;
  int scene_ = -1;
  bool pausePending_ = false;
  bool verbose_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string game, dataDir, tree, content;
  int kills = 100;
  uint64_t seed = 1;
  bool verbose = false;
  CLI::App cli{"Kills a scripted game session again and again and checks what each kill left"};
  cli.add_option("--game", game, "The deepscope binary")->required();
  cli.add_option("--kills", kills, "How many kills")->check(CLI::Range(1, 1'000'000));
  cli.add_option("--seed", seed, "Seed of the script and of the game");
  cli.add_option("--data-dir", dataDir, "The data folder (default: a new one under the temporary folder)");
  cli.add_option("--content-tree", tree, "The content server's tree: the whole files a cache file may be");
  cli.add_option("--content", content, "The promotion server's address for the game");
  cli.add_flag("--verbose", verbose, "A line per kill");
  CLI11_PARSE(cli, argc, argv);

  fs::path work;
  if (dataDir.empty()) {
    char folder[] = "/tmp/ds-kill-loop-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    work = folder;
    dataDir = (work / "data").string();
  }
  signal(SIGPIPE, SIG_IGN);  // a write to a process that was just killed fails instead
  const auto started = std::chrono::steady_clock::now();
  Loop loop(game, dataDir, tree, content, seed);
  bool ok = true;
  try {
    for (int i = 0; loop.figures().kills < kills; ++i) ok = loop.round(i, verbose) && ok;
    // One last fresh process checks what the last kill left.
    ok = loop.round(kills, verbose, true) && ok;
  } catch (const std::exception& e) {
    std::cerr << "kill-loop: " << e.what() << '\n';
    ok = false;
  }
  const Figures& f = loop.figures();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "kill-loop: seed " << seed << ", " << kills << " kills, " << f.commands << " commands, " << f.flushes
            << " flushes acknowledged, " << f.quits << " quits; stores checked " << f.stores << ", values checked " << f.valuesChecked
            << ", values lost " << f.valuesLost << ", store complaints " << f.storeComplaints << ", cache files "
            << f.cacheFiles << ", caches half-written " << f.cachesHalfWritten << ", left-over partial files "
            << f.leftoverParts << "; " << static_cast<int>(seconds) << " s\n";
  if (!work.empty() && ok) fs::remove_all(work);
  return ok ? 0 : 1;
}
