// Sits on the score pop-up ("+5") and hears the end of its animation: only then does the running
// score label catch up, so the number changes as the pop-up lands.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class Text;

class ScoreMove : public Component {
  DS_COMPONENT(ScoreMove)
 public:
  Ref<Text> txt;  // the pop-up's own label

  // The pop-up animation's end event.
  void AnimationComplete();

  // The pop-up clip's end event arrives as a message to the components on its object.
  bool onMessage(std::string_view name, const Value& argument) override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
