// The menu's intro clip: sets the clip shark's strike animation when the clip's events say so.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class Animator;

class ClipAnimation : public Component {
  DS_COMPONENT(ClipAnimation)
 public:
  Ref<Animator> sharkAnimator;  // the clip shark's animator

  // The strike: State 5 on the clip shark.
  void attackClipShark();

  void visit(FieldVisitor& v) override;
};

}  // namespace ds
