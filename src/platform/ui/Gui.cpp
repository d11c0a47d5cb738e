/*
 * Records what components draw by hand as a list of commands, in call order, and accepts them only
 * between beginPass and endPass. Both drawing calls go through accept, which drops anything
 * outside the pass.
 */
#include "platform/ui/Gui.h"

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace ds {

Gui* Gui::of(World& world) {
  UiSystem* ui = world.system<UiSystem>();
  return ui ? &ui->gui() : nullptr;
}

void Gui::beginPass() {
  // Cleared at the start of a pass, not at its end, so the finished commands stay readable in
  // between.
  commands_.clear();
  open_ = true;
}

bool Gui::accept(const char* what) {
  if (open_) return true;
  // One flag serves both kinds of draw and is never reset, so a Gui logs this once.
  if (!warnedOutside_) {
    warnedOutside_ = true;
    world_.log().engine(std::string("ui: ") + what + " outside the GUI pass was dropped");
  }
  return false;
}

void Gui::drawTexture(const Rect& rect, const TextureRef& texture, Color tint) {
  if (!texture || !accept("a GUI texture drawn")) return;
  if (!rect.finite()) {
    world_.log().engine("ui: a GUI texture '" + texture->name + "' was drawn in a rectangle that is not a number; dropped");
    return;
  }
  commands_.push_back(GuiCommand{GuiCommand::Kind::Texture, rect, texture, tint, {}});
}

void Gui::renderCamera(Component& camera) {
  if (!accept("a camera rendered by hand")) return;
  commands_.push_back(GuiCommand{GuiCommand::Kind::RenderCamera, {}, nullptr, Color{1.0f, 1.0f, 1.0f, 1.0f}, ref(camera)});
}

Vec2 Gui::screenSize() const { return Canvas::screenSize(world_); }

}  // namespace ds
