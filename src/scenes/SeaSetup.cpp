#include "scenes/SceneParts.h"

namespace ds::scenes {

void buildSea(Scene&) {}

}  // namespace ds::scenes
