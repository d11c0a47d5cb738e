/*
 * Refreshes the running score and blanks the pop-up's text when the animation's end message
 * arrives.
 */
#include "state/ScoreMove.h"

#include "state/GameUI.h"
#include "state/SceneRefs.h"

namespace ds {

void ScoreMove::AnimationComplete() {
  if (GameUI* ui = GameUI::instance.get()) ui->displayText();
  setText(txt, "");
}

bool ScoreMove::onMessage(std::string_view name, const Value& /*argument*/) {
  // Any other message is answered with false, as not handled here.
  if (name != "AnimationComplete") return false;
  AnimationComplete();
  return true;
}

void ScoreMove::visit(FieldVisitor& v) {
  v.field("txt", txt);
  v.operation("AnimationComplete", [this] { AnimationComplete(); });
}

}  // namespace ds
