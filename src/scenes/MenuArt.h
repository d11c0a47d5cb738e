// Pictures of the menu drawn by code: the glyphs of its round controls, the coin and the spinners.
#pragma once

#include "platform/ui/Texture.h"

namespace ds::scenes {

TextureRef speakerTexture();    // a white loudspeaker with two sound waves
TextureRef moreGamesTexture();  // four rounded tiles, two by two
TextureRef coinTexture();       // a gold coin with a fin stamped on it
TextureRef powerGunTexture();   // a lightning bolt: the gun that never runs dry
TextureRef gearTexture();       // a cog wheel with eight teeth round a hole: the options
TextureRef spinnerTexture();    // three quarters of a ring, fading toward its tail

}  // namespace ds::scenes
