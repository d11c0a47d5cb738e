#include "scenes/OptionsPanel.h"

#include "frontend/GameOptions.h"
#include "frontend/OptionsMenu.h"
#include "platform/ui/RectTransform.h"
#include "scenes/Widgets.h"

namespace ds::scenes {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr float kRowHeight = 62;
constexpr float kFirstRow = -96;

// The panel's captions, in the order of optionRanges().
constexpr const char* kCaptions[] = {"Look Sensitivity", "Invert Look", "Volume", "Fullscreen", "3D View Scale"};

// One option's row: its caption on the left, then either - value + or one switch showing its value,
// at the right. A control's pivot is the point of it that sits at its anchor.
Text& optionRow(SceneObject& card, OptionsMenu& menu, const OptionRange& range, const char* caption, float y) {
  const std::string name(range.name);
  SceneObject& row = control(card, name + "Row", {0.5f, 1.0f}, {0, y}, {600, 60});
  Text& label = scenes::label(row, "Caption", caption, 28, {0.0f, 0.5f}, {0, 0}, {320, 60});
  label.alignment = TextAlignment::MiddleLeft;
  OptionsMenu* owner = &menu;
  const bool isSwitch = range.minimum == 0 && range.maximum == 1;
  if (isSwitch) {
    SceneObject& toggle = button(row, name + "Switch", "", {1.0f, 0.5f}, {0, 0}, {250, 54}, look::kQuiet,
                                 [owner, name] { owner->change(name, +1); });
    Text& value = scenes::label(toggle, "Value", "", 28, kCentre, {0, 0}, {250, 54}, true);
    value.alignment = TextAlignment::MiddleCenter;
    return value;
  }
  button(row, name + "Down", "-", {1.0f, 0.5f}, {-190, 0}, {60, 54}, look::kQuiet,
         [owner, name] { owner->change(name, -1); });
  button(row, name + "Up", "+", {1.0f, 0.5f}, {0, 0}, {60, 54}, look::kQuiet,
         [owner, name] { owner->change(name, +1); });
  Text& value = scenes::label(row, "Value", "", 28, {1.0f, 0.5f}, {-60, 0}, {130, 60}, true);
  value.alignment = TextAlignment::MiddleCenter;
  return value;
}

}  // namespace

SceneObject& buildOptionsPanel(SceneObject& canvas) {
  Image& shade = panel(canvas, "optionsPanel", kCentre, {0, 0}, {0, 0}, look::kShade);
  shade.cornerRadius = 0;
  SceneObject& options = shade.object();
  options.get<RectTransform>()->stretch();
  OptionsMenu& menu = options.add<OptionsMenu>();

  const auto& ranges = optionRanges();
  const float height = -kFirstRow + kRowHeight * static_cast<float>(ranges.size()) + 112;
  // A little below the middle, clear of the score at the top of a game scene; solid, as the cards
  // of the other panels that interrupt play are.
  SceneObject& card = panel(options, "Card", kCentre, {0, -30}, {660, height}, look::kCard).object();
  Text& title = label(card, "Title", "Options", 46, {0.5f, 1.0f}, {0, -24}, {520, 64}, true);
  title.alignment = TextAlignment::MiddleCenter;
  for (size_t i = 0; i < ranges.size(); ++i)
    menu.valueTexts.push_back(
        ref(optionRow(card, menu, ranges[i], kCaptions[i], kFirstRow - kRowHeight * static_cast<float>(i))));
  OptionsMenu* owner = &menu;
  button(card, "optionsDoneButton", "Done", {0.5f, 0.0f}, {0, 28}, {300, 64}, look::kAccent,
         [owner] { owner->close(); });
  menu.refresh();
  options.setActive(false);
  return options;
}

std::function<void()> opensOptions(SceneObject& optionsPanel, SceneObject& from) {
  Ref<OptionsMenu> menu = ref(optionsPanel.get<OptionsMenu>());
  Ref<SceneObject> back = ref(from);
  return [menu, back] {
    if (OptionsMenu* m = menu.get()) m->open(back.get());
  };
}

SceneObject& optionsButton(SceneObject& parent, const std::string& name, SceneObject& optionsPanel, SceneObject& from,
                           Vec2 anchor, Vec2 position, Vec2 size) {
  return button(parent, name, "Options", anchor, position, size, look::kQuiet, opensOptions(optionsPanel, from));
}

}  // namespace ds::scenes
