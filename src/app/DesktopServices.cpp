/*
 * Keeps the display awake by turning off SDL's screen saver.
 */
#include "app/DesktopServices.h"

#include <SDL.h>

namespace ds::app {

void DesktopApplicationServices::keepScreenOn() { SDL_DisableScreenSaver(); }

}  // namespace ds::app
