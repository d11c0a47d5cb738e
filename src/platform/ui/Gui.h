// The immediate-mode GUI: components that draw by hand (the aim area's pictures, the cross hair)
// do it from their onGui hook, which the runtime calls once per frame in the GUI pass. They reach
// the context through Gui::of(world()) and draw textures in pixel rectangles measured from the top
// left of the screen. The pass's commands, in the order drawn, are what the renderer draws over
// the scene and what tests read; the canvases of a sorting order of Canvas::kOverGuiOrder and
// above draw over them.
//
//   void Gun::onGui() {
//     Gui* gui = Gui::of(world());
//     if (!gui || !CrosshairImg) return;
//     gui->drawTexture({left, top, w, h}, CrosshairImg, Color{1, 1, 1, 0.8f});
//   }
//
// There is one GUI pass per frame, and it is the repaint: every hook that draws "at every repaint"
// draws in it. UiSystem opens the pass when the frame hooks are done and closes it after the
// components' GUI hooks; a draw at another time (the events stage, a physics step, a frame hook,
// rendering, the end of the frame) is dropped, and the first such draw is logged.
#pragma once

#include <vector>

#include "platform/core/Handle.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Texture.h"

namespace ds {

class Component;
class World;

struct GuiCommand {
  enum class Kind {
    Texture,       // draw `texture` stretched over `rect`, multiplied by `tint`
    RenderCamera,  // render `camera` by hand now, over what was drawn so far
  };
  Kind kind = Kind::Texture;
  Rect rect;  // pixels, origin at the top left of the screen
  TextureRef texture;
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};
  Ref<Component> camera;
};

class Gui {
 public:
  // The context of the world's UiSystem, or nullptr when the world has none (headless tools that
  // do not draw); callers then draw nothing.
  static Gui* of(World& world);

  explicit Gui(World& world) : world_(world) {}

  // Draws `texture` stretched over `rect` (pixels, origin top left), multiplied by `tint`. A
  // missing texture draws nothing; a rectangle that is not a number is dropped and logged.
  void drawTexture(const Rect& rect, const TextureRef& texture, Color tint = Color{1.0f, 1.0f, 1.0f, 1.0f});
  // Asks for `camera` to be rendered by hand at this point of the pass, so that what is drawn
  // after it lies on top.
  void renderCamera(Component& camera);

  // The screen in pixels, as the GUI measures it.
  Vec2 screenSize() const;

  // The commands of the pass under way, or of the last finished one between passes.
  const std::vector<GuiCommand>& commands() const { return commands_; }
  bool inPass() const { return open_; }

  // For UiSystem: a pass begins (the last one's commands go) and ends.
  void beginPass();
  void endPass() { open_ = false; }

 private:
  bool accept(const char* what);

  World& world_;
  std::vector<GuiCommand> commands_;
  bool open_ = false;
  bool warnedOutside_ = false;
};

}  // namespace ds
