// The root of a tree of interface controls drawn over the screen. Controls are laid out in canvas
// units; the canvas maps them to pixels by a scale factor that follows the screen's size, so the
// interface designed at the reference resolution looks the same on every phone.
//
// The game is played in landscape and is designed at 1280 x 720. Canvases match the screen's
// height by default (matchWidthOrHeight = 1): a control keeps the same share of the screen's height
// on every phone, and a wider phone (19.5:9 and beyond) simply has more room at the left and right,
// where the controls are pinned to the edges. Matching the width instead would shrink the
// interface's height on wide phones and push edge controls off the top and bottom.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Rect.h"

namespace ds {

class World;

class Canvas : public Component {
  DS_COMPONENT(Canvas)
 public:
  enum class ScaleMode {
    ConstantPixelSize,    // one canvas unit is `scaleFactor` pixels on every screen
    ScaleWithScreenSize,  // the reference resolution is scaled to the screen
  };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280.0f, 720.0f};
  // With ScaleWithScreenSize: 0 follows the screen's width, 1 its height; values between blend
  // the two logarithmically (0.5 on a screen twice as wide and half as tall keeps the scale at 1).
  float matchWidthOrHeight = 1.0f;
  float scaleFactor = 1.0f;  // with ConstantPixelSize
  // Root canvases draw in ascending order (later ones on top, and they take taps first); equal
  // orders keep the scene's order. A canvas inside another draws in its place in the tree.
  int sortingOrder = 0;

  // Root canvases of this sorting order and above draw over the immediate-mode GUI's pictures
  // (the cross hair, the aim area's), the others under them: a panel on an ordinary canvas covers
  // what play draws by hand, and play's own controls can sit under it on a canvas of a negative
  // order.
  static constexpr int kOverGuiOrder = 0;
  bool drawsOverGui() const { return sortingOrder >= kOverGuiOrder; }

  // Pixels per canvas unit on a screen of `screen` pixels. Unusable settings (a reference
  // resolution or scale factor that is not positive) are logged once and read as 1.
  float scaleFor(Vec2 screen) const;
  // The canvas's own rectangle in canvas units: the whole screen, origin at the bottom left.
  Rect rectFor(Vec2 screen) const;
  // Whether no canvas sits above this one; only root canvases lay out and order their trees.
  bool isRoot() const;

  // The size of the screen canvases cover: the Input system's, or 0 x 0 (nothing shows) without one.
  static Vec2 screenSize(World& world);

  void visit(FieldVisitor& v) override;

 private:
  mutable bool warned_ = false;
};

}  // namespace ds
