// The scenes of the build, by build index: 0 the menu, 1 Hunt, 2 Survive.
#pragma once

#include "platform/core/Scene.h"

namespace ds::scenes {

inline constexpr int kMenu = 0;
inline constexpr int kHunt = 1;
inline constexpr int kSurvive = 2;

// Every scene the game can load, each with the function that builds its objects.
SceneCatalog gameScenes();

void buildMenu(Scene& scene);
void buildHunt(Scene& scene);
void buildSurvive(Scene& scene);

}  // namespace ds::scenes
