#include "app/DesktopServices.h"

#include <SDL.h>

#include <cstdlib>  // Required for: std::_Exit()

namespace ds::app {

void DesktopApplicationServices::keepScreenOn() { SDL_DisableScreenSaver(); }

// The process ends here and now, as leaving the game from its exit panel should; the settings
// are durable first, so nothing the player did is lost.
void DesktopApplicationServices::terminateProcess() {
  world_.flushPersistentState();
  std::_Exit(0);
}

}  // namespace ds::app
