// Any texture on the interface, shown as it is: a video frame, a picture made at run time. The uv
// rectangle picks the part of the texture to show (0..1 over the whole texture, origin bottom left).
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Texture.h"

namespace ds {

class RawImage : public Graphic {
  DS_COMPONENT(RawImage)
 public:
  TextureRef texture;  // nullptr: a plain rectangle of `color`
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  void visit(FieldVisitor& v) override;
};

}  // namespace ds
