// The part of a filled image that shows for a fill amount: a loading bar that grows from its left
// edge, a gauge that rises from the bottom, a dial that sweeps around its centre. Pure geometry in
// the image's unit square ((0, 0) bottom left, (1, 1) top right), so that the renderer draws
// exactly what the game set and tests can check it without drawing.
#pragma once

#include <vector>

#include "platform/math/Math.h"

namespace ds {

enum class FillMethod {
  Horizontal,  // origin 0: grows from the left edge, 1: from the right
  Vertical,    // origin 0: grows from the bottom edge, 1: from the top
  Radial360,   // origin 0: sweeps from straight down, 1: from the right, 2: from up, 3: from the left
};

// The shown part as a polygon that is a fan around its first point (every point can be joined to
// the first without leaving the shape), counter-clockwise or clockwise as the sweep goes. Empty
// for an amount of 0 or less (and for one that is not a number); the whole square for 1 or more.
// An origin outside the method's range reads as 0.
std::vector<Vec2> fillPolygon(FillMethod method, int origin, bool clockwise, float amount);

// A fill amount as the image keeps it: clamped to [0, 1]; a value that is not a number keeps
// `previous`.
float clampFillAmount(float amount, float previous);

}  // namespace ds
