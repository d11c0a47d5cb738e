// The kill loop: a seeded scripted session through the driver (scenes, scores and best results,
// the sound switch, coin and revive keys, pauses, and the promotion caches' downloads) killed with
// SIGKILL at a random moment, again and again over one data folder. Each new process first checks
// what the killed one left: the settings store opens without a complaint, every key holds a value
// it may hold (the value it had at the last flush the killed process acknowledged, or one written
// after it), and every file the game keeps beside the store is whole: byte for byte one of the
// files the content server serves. Once its menu is built, nothing a killed write left behind may
// remain in the cache folder.
//
// With --content-server and --contentgen the loop serves the game itself: it writes two versions
// of the content tree, serves one on loopback and switches the server to the other at random
// moments, so that the cached catalogue and icon bundle get replaced while the kills go on.
//
//   ds_kill_loop --game build/src/app/deepscope --kills 1000 [--seed N] [--data-dir DIR]
//                [--content-tree DIR] [--content URL]
//                [--content-server build/tools/content-server/deepscope-content
//                 --contentgen build/tools/content-server/ds_contentgen]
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
#include <memory>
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
  // Keys the game writes by itself in the background, with the values it may write.
  std::map<std::string, std::vector<Held>> background;

  void allow(const std::string& key, Held value) {
    auto& list = mayHold[key];
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
  }
  // What the key may hold from now on: `values`, and whatever the background may write.
  void reset(const std::string& key, std::vector<Held> values) {
    mayHold[key] = std::move(values);
    if (const auto it = background.find(key); it != background.end())
      for (const Held& h : it->second) allow(key, h);
  }
  // After an acknowledged flush: what the key held before the command, or after it.
  void flushed(const std::string& key, Held before, Held after) {
    reset(key, {before});
    allow(key, after);
  }
};

struct Figures {
  int kills = 0, stores = 0, valuesChecked = 0, valuesLost = 0, storeComplaints = 0;
  int cacheFiles = 0, cachesHalfWritten = 0, cachesReplaced = 0, leftoverParts = 0, leftoversAfterStart = 0;
  int commands = 0, flushes = 0, quits = 0, versionSwitches = 0, aimedKills = 0;
};

std::string fileText(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id a temporary file of a cache replacement was named with (".NAME.part-PID-N").
std::optional<long> partOwner(const std::string& name) {
  const size_t at = name.rfind(".part-");
  if (name.empty() || name[0] != '.' || at == std::string::npos) return std::nullopt;
  try {
    return std::stol(name.substr(at + 6));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Runs a program to its end; true when it ended with 0.
bool runToEnd(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The content server the loop runs for the game: two versions of the tree, one served at a time
// through a link the server's root goes by, switched by replacing the link (a request reads one
// version's file, whole, or the other's).
class Serving {
 public:
  Serving(const std::string& server, const std::string& contentgen, const fs::path& work) : work_(work) {
    for (int v = 1; v <= 2; ++v) {
      const fs::path tree = work_ / ("content-v" + std::to_string(v));
      if (!runToEnd({contentgen, tree.string(), std::to_string(v)}))
        throw std::runtime_error("could not write the content tree " + tree.string() + " with " + contentgen);
      trees_.push_back(tree);
    }
    fs::create_symlink(trees_[0], link());
    process_ = std::make_unique<GameProcess>(
        std::vector<std::string>{server, "--root", link().string(), "--port", "0", "--stop-on-eof"},
        work_ / "content-server-stderr.txt");
    base_ = process_->line();
    if (base_.rfind("http://127.0.0.1:", 0) != 0) throw std::runtime_error("the content server said " + base_);
  }
  const std::string& base() const { return base_; }
  const std::vector<fs::path>& trees() const { return trees_; }
  int served() const { return served_; }
  // The other version from now on.
  void switchVersion() {
    served_ = served_ == 1 ? 2 : 1;
    const fs::path fresh = work_ / "served.new";
    std::error_code ec;
    fs::remove(fresh, ec);
    fs::create_symlink(trees_[static_cast<size_t>(served_ - 1)], fresh);
    fs::rename(fresh, link());
  }

 private:
  fs::path link() const { return work_ / "served"; }
  fs::path work_;
  std::vector<fs::path> trees_;
  std::unique_ptr<GameProcess> process_;
  std::string base_;
  int served_ = 1;
};

class Loop {
 public:
  Loop(std::string game, fs::path data, fs::path tree, std::string content, uint64_t seed, Serving* serving)
      : game_(std::move(game)), data_(std::move(data)), content_(std::move(content)), rng_(seed), seed_(seed),
        serving_(serving) {
    for (std::string_view k : ds::keys::kAll) keys_.emplace_back(k);
    for (int i = 0; i < 6; ++i) keys_.push_back("KillLoop" + std::to_string(i));
    for (const auto& k : keys_) model_.mayHold[k] = {Held{}};
    // Every file the server serves is a whole version a cache file may be.
    if (!tree.empty()) addWholeFiles(tree, "");
    if (serving_) {
      content_ = serving_->base();
      for (const fs::path& t : serving_->trees()) addWholeFiles(t, serving_->base());
      // Written by the downloads whenever they finish, between any two commands: the version
      // of the bundle on disk (either served version) and the video rotation, reset by a new one.
      model_.background["JsonVersionOnDevice"] = {1, 2};
      model_.background["NextGameIndex"] = {0};
      for (const auto& [key, values] : model_.background) model_.reset(key, {Held{}});
    }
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
    bool ok = check(g, errors, index, verbose);
    if (serving_) g.send(R"({"cmd":"net","reachable":true})");  // loopback counts as online
    if (last) {
      if (serving_) ok = leftoversGone(g, index) && ok;
      g.send(R"({"cmd":"quit"})");
      g.wait();
      return ok;
    }
    if (play(g, index, ok)) ++figures_.kills;
    return ok;
  }

  const Figures& figures() const { return figures_; }

 private:
  void addWholeFiles(const fs::path& tree, const std::string& base) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(tree, ec)) {
      if (!e.is_regular_file()) continue;
      std::string bytes = fileText(e.path());
      // The server names itself in the documents it serves.
      const std::string ext = e.path().extension().string();
      if (!base.empty() && (ext == ".JSON" || ext == ".json" || ext == ".m3u8"))
        for (size_t at = bytes.find("@BASE@"); at != std::string::npos; at = bytes.find("@BASE@", at + base.size()))
          bytes.replace(at, 6, base);
      wholeFiles_.insert(std::move(bytes));
    }
  }

  // Once the menu is built and its disk work done, no temporary file of a process that is gone
  // may be left in the data folder.
  bool leftoversGone(GameProcess& g, int index) {
    g.send(R"({"cmd":"load","scene":0})");
    ++figures_.commands;
    for (int i = 0; i < 600; ++i) {
      if (g.send(R"({"cmd":"paths"})").value("diskPending", 1) == 0) break;
      g.send(R"({"cmd":"step","frames":1})");
    }
    pausePending_ = false;  // a pause sent before went with those frames, flush and all
    bool ok = true;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(data_, ec)) {
      const std::optional<long> owner = partOwner(e.path().filename().string());
      if (!owner || *owner == g.pid()) continue;
      ++figures_.leftoversAfterStart;
      ok = false;
      std::cerr << "kill-loop: after kill " << index << ": " << e.path() << " is still there once the menu started\n";
    }
    return ok;
  }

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
    for (const auto& [key, value] : found) model_.reset(key, {value});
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
      if (partOwner(name)) {
        ++figures_.leftoverParts;  // a replacement that never got renamed into place
        continue;
      }
      ++figures_.cacheFiles;
      std::string bytes = fileText(e.path());
      if (!wholeFiles_.count(bytes)) {
        ++figures_.cachesHalfWritten;
        ok = false;
        std::cerr << "kill-loop: after kill " << index << ": " << e.path() << " is no whole served file\n";
      }
      // A cache file that changed since the last look was replaced by a download.
      std::string& seen = lastSeen_[e.path().string()];
      if (!seen.empty() && seen != bytes) ++figures_.cachesReplaced;
      seen = std::move(bytes);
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
      // With the loop's own server, the bundle's version on the device is now and then forgotten,
      // so that the next start fetches and replaces the bundle again.
      static const char* game[] = {"Coins", "ReviveGame", "RewardedLife", "CoinsVideo", "WatchedVideo",
                                   "JsonVersionOnDevice"};
      const std::string key = game[pick(0, serving_ ? 5 : 4)];
      const int v = key == "Coins" ? pick(0, 5000) : key == "JsonVersionOnDevice" ? 0 : pick(0, 1);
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

  // True when it ended by a kill. With the loop's own server, most sessions open the menu first
  // (which starts the downloads), and the server changes version now and then; the first time
  // the menu is built, the loop looks for leftovers (`ok` turns false when it finds any).
  bool play(GameProcess& g, int index, bool& ok) {
    scene_ = -1;
    pausePending_ = false;
    bool menuBuilt = false;
    const int commands = pick(1, 60);
    for (int i = 0; i < commands; ++i) {
      if (serving_ && chance(0.03)) {
        serving_->switchVersion();
        ++figures_.versionSwitches;
      }
      Step s = next();
      if (serving_ && i == 0 && chance(0.6)) {
        scene_ = 0;
        pausePending_ = false;  // whatever next() chose is not sent
        s = Step{R"({"cmd":"load","scene":0})", true, {}};
      }
      if (scene_ < 0 && s.line.find("\"call\"") != std::string::npos) continue;
      const bool last = i + 1 == commands;
      g.post(s.line);
      ++figures_.commands;
      if (verbose_) std::cerr << "kill-loop: " << (last ? "killed in " : "") << s.line << '\n';
      if (last) {
        // The kill lands while this command may be running: what it writes may or may not stay.
        for (const auto& [key, value] : s.writes) model_.allow(key, value);
        // Once the menu was built, half of the kills there aim at a cache write: the catalogue is
        // fetched again, the frames go one by one until its file job is under way, and the kill
        // comes at once or a few hundred microseconds later. Those frames are stepped in the menu
        // with no pause on its way, where only the downloads write keys (a round's frames write
        // others, and a pause would make them durable, unseen).
        const bool aimable = s.line.find(R"("cmd":"load")") == std::string::npos && s.line != R"({"cmd":"quit"})";
        if (serving_ && menuBuilt && scene_ == 0 && !pausePending_ && aimable && chance(0.5)) {
          g.answer();
          g.send(R"({"cmd":"call","component":"CrossPromotionAds","method":"GetJSONFile"})");
          for (int f = 0; f < 240; ++f) {
            if (g.send(R"({"cmd":"paths"})").value("diskPending", 0) > 0) break;
            g.send(R"({"cmd":"step","frames":1})");
          }
          ++figures_.aimedKills;
          sleepMicros(pick(0, 400));
        } else {
          sleepMicros(pick(0, 30'000));
        }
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
          for (const auto& [key, value] : model_.current) model_.reset(key, {value});
          ++figures_.flushes;
        }
        g.wait();
        ++figures_.quits;
        return false;
      }
      if (serving_ && !menuBuilt && s.line == R"({"cmd":"load","scene":0})" && a["ok"] == true) {
        menuBuilt = true;
        ok = leftoversGone(g, index) && ok;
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
  std::map<std::string, std::string> lastSeen_;  // each cache file's bytes at the last look
  Serving* serving_;
  Figures figures_;
  int scene_ = -1;
  bool pausePending_ = false;
  bool verbose_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string game, dataDir, tree, content, server, contentgen;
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
  cli.add_option("--content-server", server, "Serve the game from this content server (with --contentgen)");
  cli.add_option("--contentgen", contentgen, "The content tree generator, for the two versions the loop serves");
  cli.add_flag("--verbose", verbose, "A line per kill");
  CLI11_PARSE(cli, argc, argv);

  if (server.empty() != contentgen.empty()) {
    std::cerr << "kill-loop: --content-server and --contentgen go together\n";
    return 2;
  }
  if (!server.empty() && !content.empty()) {
    std::cerr << "kill-loop: --content names a server of your own; --content-server runs one\n";
    return 2;
  }
  char folder[] = "/tmp/ds-kill-loop-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const fs::path work = folder;
  if (dataDir.empty()) dataDir = (work / "data").string();
  signal(SIGPIPE, SIG_IGN);  // a write to a process that was just killed fails instead
  const auto started = std::chrono::steady_clock::now();
  bool ok = true;
  std::unique_ptr<Serving> serving;
  std::unique_ptr<Loop> looping;
  try {
    if (!server.empty()) serving = std::make_unique<Serving>(server, contentgen, work);
    looping = std::make_unique<Loop>(game, dataDir, tree, content, seed, serving.get());
  } catch (const std::exception& e) {
    std::cerr << "kill-loop: " << e.what() << '\n';
    return 2;
  }
  Loop& loop = *looping;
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
  std::cout << "kill-loop: seed " << seed << ", " << f.kills << " kills (" << f.aimedKills << " aimed at a cache write), "
            << f.commands << " commands, " << f.flushes
            << " flushes acknowledged, " << f.quits << " quits; stores checked " << f.stores << ", values checked " << f.valuesChecked
            << ", values lost " << f.valuesLost << ", store complaints " << f.storeComplaints << ", cache files "
            << f.cacheFiles << ", caches half-written " << f.cachesHalfWritten << ", left-over partial files "
            << f.leftoverParts << ", left over once the menu started " << f.leftoversAfterStart << ", caches replaced "
            << f.cachesReplaced << ", server version switches " << f.versionSwitches << "; " << static_cast<int>(seconds)
            << " s\n";
  serving.reset();
  if (ok) fs::remove_all(work);
  return ok ? 0 : 1;
}
