// Keeps an object shown exactly while another one is: scene glue for pieces that belong together on
// screen but live in different places, such as the zoom knob (drawn by its own camera) and the zoom
// control (on the display), which the game hides and shows together with the rest of the controls.
// With `whileHidden`, the follower is shown exactly while the leader is not: the menu's own camera
// rests while the intro clip's camera draws.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace ds::scenes {

class ShownWith : public Component {
  DS_COMPONENT(ShownWith)
 public:
  Ref<SceneObject> leader;    // whose being shown is followed
  Ref<SceneObject> follower;  // shown and hidden with it
  bool whileHidden = false;   // shown while the leader is hidden instead

  void onFrame() override {
    SceneObject* lead = leader.get();
    SceneObject* follow = follower.get();
    if (!lead || !follow) return;
    const bool shown = lead->activeInHierarchy() != whileHidden;
    if (follow->activeSelf() != shown) follow->setActive(shown);
  }

  void visit(FieldVisitor& v) override {
    v.field("leader", leader);
    v.field("follower", follower);
    v.field("whileHidden", whileHidden);
  }
};

}  // namespace ds::scenes
