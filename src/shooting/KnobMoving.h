// The zoom knob: a wheel the player holds and drags up or down. It turns between 280 and 350
// degrees about its own z axis, and each 10-degree band is one detent of the scope's zoom:
// dragging down steps in once per band entered, dragging up steps out.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/input/PressHandler.h"

namespace ds {

// The band a knob turned down to `z` degrees has entered: 1 just below 350 up to 7 just above 280,
// or 0 outside them. The top of a band is inside it, its bottom is not.
int knobBandDown(float z);
// The band a knob turned up to `z` degrees has entered: 6 from 280 up to 0 just below 350, or -1
// outside them. The bottom of a band is inside it, its top is not.
int knobBandUp(float z);

class KnobMoving : public Component, public PressHandler {
  DS_COMPONENT(KnobMoving)
 public:
  static constexpr float kTurnSpeed = 70;  // degrees per second of game time while dragged
  static constexpr float kLowest = 281;    // turns down only from here or above
  static constexpr float kHighest = 350;   // turns up only from below here

  bool moveKnob = false;  // the knob is held
  std::vector<int> keys;  // the bands the knob can step into; a band leaves as it is entered
  int prevKey = 0;        // the band entered last

  // One step toward more zoom for entering band `i`, once per entry.
  void zooming(int i);
  // One step toward less zoom for entering band `i`; band 0 always steps.
  void zoomingReduce(int i);

  void onPressBegin(Vec2 screenPoint) override;
  void onPressEnd(Vec2 screenPoint) override;
  void visit(FieldVisitor& v) override;

 private:
  Routine knobMoving();
  void step();
  // Takes band `i` out of `keys` and gives the last one back, when `i` may be entered.
  bool enter(int i);

  Vec3 ip_{0.0f};  // the pointer at the last knob step
};

}  // namespace ds
