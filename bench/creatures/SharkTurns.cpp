// How the target sharks of Hunt swim over a minute of seeded play with nobody shooting, played
// through the driver in this process as a script would play it: the share of a live shark's
// frames spent in an obstacle turn and in a random turn, the random turns seen, how near they come
// to the player and whether they stay in the water, and how big the nearest shark in view is on a
// 1280 x 720 screen without the scope. One line per seed, and with --json one JSON line of them.
//
//   shark_turns [--seconds S] [--seeds A-B] [--json]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Driver.h"
#include "app/Game.h"
#include "support/SharkWatch.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

struct Args {
  int seconds = 60;
  int firstSeed = 1, lastSeed = 5;
  bool json = false;
};

Args parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      a.seconds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seeds" && i + 1 < argc) {
      const std::string range = argv[++i];
      const size_t dash = range.find('-');
      a.firstSeed = std::atoi(range.substr(0, dash).c_str());
      a.lastSeed = dash == std::string::npos ? a.firstSeed : std::atoi(range.substr(dash + 1).c_str());
    } else if (arg == "--json") {
      a.json = true;
    } else {
      std::fprintf(stderr, "usage: shark_turns [--seconds S] [--seeds A-B] [--json]\n");
      std::exit(2);
    }
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = parse(argc, argv);
  Json all = Json::array();
  std::printf("%5s %8s %9s %8s %7s %6s %8s %9s %8s %8s %8s\n", "seed", "sharks", "obstacle", "random", "random",
              "left", "nearest", "y range", "", "in view", "nearest");
  std::printf("%5s %8s %9s %8s %7s %6s %8s %9s %8s %8s %8s\n", "", "", "share", "share", "turns", "box", "(units)",
              "low", "high", "share", "(px)");
  for (int seed = args.firstSeed; seed <= args.lastSeed; ++seed) {
    ds::test::TempDir dir;
    ds::app::Options options;
    options.dataDir = dir.path();
    options.seed = static_cast<uint64_t>(seed);
    options.driver = true;
    ds::app::Game game(options);
    ds::app::Driver driver(game);
    const auto send = [&](const Json& command) {
      Json answer = Json::parse(driver.handle(command.dump()));
      if (!answer.value("ok", false)) {
        std::fprintf(stderr, "%s -> %s\n", command.dump().c_str(), answer.dump().c_str());
        std::exit(1);
      }
      return answer;
    };
    send(Json{{"cmd", "prefs"}, {"key", "HuntKey"}, {"value", 1}});
    send(Json{{"cmd", "prefs"}, {"key", "SurviveKey"}, {"value", 0}});
    send(Json{{"cmd", "load"}, {"scene", 1}});
    const ds::test::SharkWatchFigures f = ds::test::SharkWatch(send).watch(args.seconds * 60);
    std::printf("%5d %8d %8.1f%% %7.1f%% %7d %6d %8.1f %9.1f %8.1f %7.1f%% %8.1f\n", seed, f.sharksSeen,
                100 * f.obstacleShare(), 100 * f.randomTurnShare(), f.randomTurns, f.leftTheBox, f.nearest, f.lowestY,
                f.highestY, 100 * f.inViewShare(), f.medianNearestInViewPixels());
    all.push_back(Json{{"seed", seed},
                       {"seconds", args.seconds},
                       {"sharks", f.sharksSeen},
                       {"obstacleShare", f.obstacleShare()},
                       {"randomTurnShare", f.randomTurnShare()},
                       {"randomTurns", f.randomTurns},
                       {"leftTheBox", f.leftTheBox},
                       {"nearest", f.nearest},
                       {"lowestY", f.lowestY},
                       {"highestY", f.highestY},
                       {"inViewShare", f.inViewShare()},
                       {"nearestInViewPixels", f.medianNearestInViewPixels()}});
  }
  if (args.json) std::printf("%s\n", all.dump().c_str());
  return 0;
}
