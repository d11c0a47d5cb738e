// Where the files the build generates (sounds, pictures) are found at run time: the folder named by
// DEEPSCOPE_ASSETS when it is set; else, for an installed game, the assets installed beside its
// binary (share/deepscope/assets under the prefix); else the build's own asset folder.
#pragma once

#include <filesystem>

namespace ds::scenes {

std::filesystem::path assetDir();

}  // namespace ds::scenes
