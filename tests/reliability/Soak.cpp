// The soak: scripted Hunt and Survive rounds through the driver for a set time (shots, revives,
// game overs, menu round trips), one game process all along, its resident memory sampled at a set
// interval. It fails when the game stops answering, answers a command with an error, or ends with
// anything but a clean exit (a sanitizer build reports leaks and faults that way).
//
//   ds_soak --game build-sanitize/src/app/deepscope --minutes 60 --sample-seconds 60
#include <CLI/CLI.hpp>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "GameProcess.h"

namespace fs = std::filesystem;
using ds::test::GameProcess;
using nlohmann::json;

namespace {

long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game;
  double minutes = 2, sampleSeconds = 15;
  uint64_t seed = 1;
  CLI::App cli{"Plays scripted rounds for a while and samples the game's resident memory"};
  cli.add_option("--game", game, "The deepscope binary")->required();
  cli.add_option("--minutes", minutes, "How long to play")->check(CLI::PositiveNumber);
  cli.add_option("--sample-seconds", sampleSeconds, "Seconds between memory samples")->check(CLI::PositiveNumber);
  cli.add_option("--seed", seed, "Seed of the game and the script");
  CLI11_PARSE(cli, argc, argv);

  char folder[] = "/tmp/ds-soak-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const fs::path work = folder;
  signal(SIGPIPE, SIG_IGN);
  GameProcess g({game, "--driver", "--seed", std::to_string(seed), "--data-dir", (work / "data").string()},
                work / "stderr.txt");
  std::mt19937_64 rng(seed);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int commands = 0, failures = 0, rounds = 0, gameOvers = 0, revives = 0, menuTrips = 0;
  const auto send = [&](const std::string& line) {
    const json a = g.send(line);
    ++commands;
    if (!a.value("ok", false)) {
      // Calls on a round that already ended are refused by name; anything else is a fault.
      if (++failures <= 5) std::cerr << "soak: " << line << " -> " << a.dump() << '\n';
    }
    return a;
  };
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  double nextSample = 0;
  std::vector<long> samples;
  bool ok = true;
  try {
    send(R"({"cmd":"time"})");  // up and answering: the first sample is of the game, not of its start
    while (elapsed() < minutes * 60) {
      if (elapsed() >= nextSample) {
        samples.push_back(residentKiB(g.pid()));
        std::cout << "soak: " << static_cast<int>(elapsed()) << " s, resident " << samples.back() / 1024 << " MiB\n"
                  << std::flush;
        nextSample += sampleSeconds;
      }
      const bool hunt = pick(0, 1) == 0;
      send(json{{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", hunt ? 1 : 0}}.dump());
      send(json{{"cmd", "prefs"}, {"key", "SurviveKey"}, {"value", hunt ? 0 : 1}}.dump());
      send(json{{"cmd", "load"}, {"scene", hunt ? 1 : 2}}.dump());
      ++rounds;
      for (int shot = 0; shot < pick(3, 10); ++shot) {
        send(json{{"cmd", "touch"}, {"phase", "began"}, {"at", {640, 360}}}.dump());
        send(R"({"cmd":"step","frames":2})");
        send(json{{"cmd", "touch"}, {"phase", "ended"}, {"at", {640 + pick(-200, 200), 360 + pick(-100, 100)}}}.dump());
        send(R"({"cmd":"step","frames":2})");
        g.send(R"({"cmd":"tap","object":"fireButton"})");  // hidden while the round is over: refused, fine
        send(json{{"cmd", "step"}, {"frames", pick(10, 60)}}.dump());
      }
      // The round ends: the diver dies, the revive offer comes (2.5 s on), and it is taken or
      // the game-over panel follows.
      send(R"({"cmd":"call","component":"GameUI","method":"playerDead"})");
      send(R"({"cmd":"step","frames":180})");
      if (pick(0, 2) == 0) {
        send(hunt ? R"({"cmd":"call","component":"GameManager","method":"gameRevive"})"
                  : R"({"cmd":"call","component":"GameManager","method":"gameReviveSurvive"})");
        send(R"({"cmd":"step","frames":60})");
        ++revives;
      } else {
        send(R"({"cmd":"call","component":"GameUI","method":"showGameOver"})");
        send(R"({"cmd":"step","frames":30})");
        const json over = send(R"({"cmd":"get","component":"GameUI","field":"gameOver"})");
        if (over.value("value", false)) {
          ++gameOvers;
        } else if (++failures <= 5) {
          std::cerr << "soak: the game-over panel did not end the round\n";
        }
      }
      if (pick(0, 1) == 0) {
        send(R"({"cmd":"load","scene":0})");
        send(R"({"cmd":"step","frames":30})");
        ++menuTrips;
      }
    }
    samples.push_back(residentKiB(g.pid()));
    send(R"({"cmd":"quit"})");
  } catch (const std::exception& e) {
    std::cerr << "soak: " << e.what() << '\n';
    ok = false;
  }
  const int status = g.wait();
  std::ifstream errors(work / "stderr.txt");
  std::string errorText((std::istreambuf_iterator<char>(errors)), {});
  if (status != 0) {
    std::cerr << "soak: the game ended with status " << status << "\n" << errorText.substr(0, 4000) << '\n';
    ok = false;
  }
  if (failures > 0) ok = false;
  std::cout << "soak: " << static_cast<int>(elapsed()) << " s, " << rounds << " rounds, " << gameOvers
            << " game overs, " << revives << " revives, " << menuTrips << " menu round trips, " << commands
            << " commands, " << failures << " refused; resident MiB:";
  for (long s : samples) std::cout << ' ' << s / 1024;
  std::cout << '\n';
  if (ok) fs::remove_all(work);
  return ok ? 0 : 1;
}
