// The driver's commands about the program itself: "options" reads the player's options and sets
// some of them as the options panel would (stored at once, replacing the run's override); "paths"
// says where the run keeps its settings and reads its assets.
#pragma once

namespace ds::app {

class Driver;

void addAppCommands(Driver& driver);

}  // namespace ds::app
