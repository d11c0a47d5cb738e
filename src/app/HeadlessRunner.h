// Runs the game with no window: a fixed frame time, a seed, a number of frames; then prints one
// JSON line with where the run ended.
#pragma once

#include <iosfwd>

namespace ds::app {

class Game;

int runHeadless(Game& game, std::ostream& out);

}  // namespace ds::app
