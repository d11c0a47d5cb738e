/*
 * Writes the strike state to the shark's animator and offers that as an operation; with no
 * animator the strike does nothing.
 */
#include "creatures/ClipAnimation.h"

#include "platform/anim/Animator.h"

namespace ds {

namespace {
constexpr int kStrikeState = 5;
}  // namespace

void ClipAnimation::attackClipShark() {
  if (Animator* a = sharkAnimator.get()) a->setInteger("State", kStrikeState);
}

void ClipAnimation::visit(FieldVisitor& v) {
  v.field("sharkAnimator", sharkAnimator);
  v.operation("attackClipShark", [this] { attackClipShark(); });
}

}  // namespace ds
