#include "scenes/SceneParts.h"

namespace ds::scenes {

void wireGameHud(Scene&, GameMode) {}

}  // namespace ds::scenes
