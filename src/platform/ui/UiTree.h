// The interface as the player sees it at this moment: every showing graphic in draw order, with
// its place on the screen, and which of them a point on the screen touches.
//
// Draw order: root canvases by ascending sortingOrder (equal orders in the scene's order,
// survivors first); within a canvas, the hierarchy's order, a parent before its children and
// earlier siblings before later ones, so later siblings draw on top. The immediate-mode GUI's
// pictures draw between the canvases under it and those over it (Canvas::drawsOverGui). A tap
// goes to the topmost raycast target under it; taps ignore a control's rotation.
//
// Canvases, rectangles, grids and buttons are recognised by their class names (the walk runs
// every frame, and telling types apart by name is far cheaper here); graphics of any class derived
// from Graphic are recognised.
//
// The pointers answered here are valid for the rest of the frame (objects are destroyed only at
// its end); keep handles across frames.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Rect.h"

namespace ds {

class Button;
class Canvas;
class Graphic;
class SceneObject;
class World;

struct UiElement {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the root canvas it is drawn on
  Rect screenRect;           // pixels, origin at the bottom left
  float rotationDegrees = 0; // counter-clockwise about the pivot: the turns about z of it and the
                             // objects above it under the canvas, in [0, 360)
  Vec2 pivot{0.5f};          // in screenRect, as fractions
  Color color;               // the graphic's colour with its button's tint
};

// Every showing graphic with a rectangle that is not empty, bottom first.
std::vector<UiElement> visibleGraphics(World& world);

struct UiHit {
  Graphic* graphic = nullptr;   // the topmost raycast target under the point
  SceneObject* object = nullptr;
  Button* button = nullptr;     // the button on it or nearest above it, which the tap is for
};

// The topmost showing raycast target whose rectangle holds `screenPoint` (pixels, origin bottom
// left), or nullopt when the point touches no control.
std::optional<UiHit> hitTest(World& world, Vec2 screenPoint);

// The button a tap on `object` is for: a button on it, or the nearest one above it under the same
// canvas; nullptr for none.
Button* buttonFor(const SceneObject& object);

}  // namespace ds
