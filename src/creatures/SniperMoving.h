// The hero of the menu's intro clip: once started, he walks off toward the sea for `distance`
// units with his walking effect on, while the clip's line types itself out a character every
// 0.05 s; when the line is complete the menu loads the chosen scene, whether or not he is still
// walking.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ds {

class ParticleSystem;
class Text;

// The first `count` characters of UTF-8 `text` (all of it when it has fewer), and how many
// characters it has: a line is typed a character at a time, never half of one.
std::string firstCharacters(const std::string& text, size_t count);
size_t characterCount(const std::string& text);

class SniperMoving : public Component {
  DS_COMPONENT(SniperMoving)
 public:
  float speed = 5;                 // walking speed, units per second
  bool move = false;               // forward steps on while true
  float distance = 50;             // still to walk; counts down
  Ref<Text> displayText;           // the label the line types into
  Ref<Text> inputText;             // holds the whole line
  Ref<ParticleSystem> walkParticles;

  // State 5 on his animator and the walk toward the sea.
  void startMoving();

  Routine makeMovetowardsSea();
  Routine startTyping();

  void onFrame() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
