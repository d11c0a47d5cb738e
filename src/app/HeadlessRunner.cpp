/*
 * Steps the world synchronously on the calling thread from scene load to quit, then writes the
 * summary to the given stream.
 */
#include "app/HeadlessRunner.h"

#include <ostream>

#include "app/Game.h"

namespace ds::app {

int runHeadless(Game& game, std::ostream& out) {
  World& world = game.world();
  const Options& options = game.options();
  world.loadNow(options.scene);
  // A quit requested by the game ends the loop early, so the printed frame count can fall short of
  // options.frames.
  for (int i = 0; i < options.frames && !world.quitRequested(); ++i) world.step(options.frameSeconds);
  world.requestQuit();
  const Value summary{{"frames", world.clock().frame()},
                      {"time", world.clock().time()},
                      {"scene", world.activeScene().buildIndex()},
                      {"seed", options.seed}};
  out << summary.dump() << '\n';
  return 0;
}

}  // namespace ds::app
