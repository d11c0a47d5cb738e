// The options panel's behaviour: it opens over the panel it was called from (the pause panel, the
// menu), hides that panel while it shows, steps and switches the player's options (GameOptions)
// and shows their values, and closes back to where it was opened from with its Done control or
// the Back key. The panel's objects are built by the scene set-up; this sits on the panel itself.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace ds {

class Text;

class OptionsMenu : public Component {
  DS_COMPONENT(OptionsMenu)
 public:
  std::vector<Ref<Text>> valueTexts;  // one per option, in the panel's order (optionRanges)
  Ref<SceneObject> returnTo;          // the panel that opened it, shown again on close

  // Shows the panel over `from` (which is hidden until the panel closes), with fresh values.
  void open(SceneObject* from);
  // Hides the panel and shows the one it was opened from.
  void close();
  // One step of the option called `name` up (+1) or down (-1); a switch flips either way.
  void change(const std::string& name, int direction);
  // Puts the options' current values on the panel's value texts.
  void refresh();

  void onEndOfFrame() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
