#include "frontend/OptionsMenu.h"

#include "frontend/GameOptions.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace ds {

void OptionsMenu::open(SceneObject* from) {
  returnTo = from ? ref(*from) : Ref<SceneObject>();
  if (from) from->setActive(false);
  refresh();
  object().setActive(true);
}

void OptionsMenu::close() {
  object().setActive(false);
  if (SceneObject* from = returnTo.get()) from->setActive(true);
}

void OptionsMenu::change(const std::string& name, int direction) {
  const OptionRange* range = findOption(name);
  GameOptions* options = GameOptions::of(world());
  if (!range || !options) return;
  options->set(range->option, stepOption(range->option, options->get(range->option), direction));
  refresh();
}

void OptionsMenu::refresh() {
  const GameOptions* options = GameOptions::of(world());
  const auto& ranges = optionRanges();
  for (size_t i = 0; i < ranges.size() && i < valueTexts.size(); ++i)
    if (Text* text = valueTexts[i].get())
      text->text = optionText(ranges[i].option, options ? options->get(ranges[i].option) : ranges[i].defaultValue);
}

// Back closes the panel. It is read after every frame hook, so that the game's own Back handling
// (which sees the panel it came from hidden) has run first; the panel then shows where it was.
void OptionsMenu::onEndOfFrame() {
  const Input* input = world().system<Input>();
  if (input && input->backPressed() && object().activeInHierarchy()) close();
}

void OptionsMenu::visit(FieldVisitor& v) {
  v.field("valueTexts", valueTexts);
  v.field("returnTo", returnTo);
  v.operation("close", [this] { close(); });
  v.operation("refresh", [this] { refresh(); });
  v.operation("increase", [this](std::string name) { change(name, +1); });
  v.operation("decrease", [this](std::string name) { change(name, -1); });
}

}  // namespace ds
