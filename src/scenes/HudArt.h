// Pictures of the heads-up display drawn by code: the three lives are brass cartridges.
#pragma once

#include "platform/ui/Texture.h"

namespace ds::scenes {

// An upright rifle cartridge: a brass case with a copper bullet, lit from the left.
TextureRef cartridgeTexture();
// The pause glyph: two rounded white bars.
TextureRef pauseTexture();

}  // namespace ds::scenes
