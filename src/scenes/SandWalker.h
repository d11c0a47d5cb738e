// Keeps a walker's feet on the sand: its model rises and falls with the dunes under it while the
// walker itself moves on a level line, as the menu's diver does on his way into the deep.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "scenes/art/Sea.h"

namespace ds::scenes {

class SandWalker : public Component {
  DS_COMPONENT(SandWalker)
 public:
  Ref<SceneObject> model;  // the part lifted onto the sand
  float bedY = 0;          // the sand's base height; the dunes rise and fall about it

  void onFrame() override {
    SceneObject* m = model.get();
    if (!m) return;
    const Vec3 at = transform().position();
    const Vec3 local = m->transform().localPosition();
    m->transform().setLocalPosition({local.x, bedY + art::duneHeight(at.x, at.z) - at.y, local.z});
  }

  void visit(FieldVisitor& v) override {
    v.field("model", model);
    v.field("bedY", bedY);
  }
};

}  // namespace ds::scenes
