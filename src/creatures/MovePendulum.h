// Swings its object from side to side about its own forward axis, like a lantern on a chain or a
// buoy on its mooring line: between +angle and -angle of roll, once every 2 pi / speed seconds.
#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

// How far along from qStart to qEnd the swing is after `elapsed` seconds: 1 at 0, then round a
// sine of angular frequency `speed`.
float pendulumFraction(float elapsed, float speed);

class MovePendulum : public Component {
  DS_COMPONENT(MovePendulum)
 public:
  float speed = 1.5f;     // angular frequency of the swing, radians per second
  float angle = 20;       // amplitude, degrees each side
  float startTime = 0;    // seconds swung so far
  Quat qStart{1, 0, 0, 0};  // the two ends of the swing, from the rotation at start
  Quat qEnd{1, 0, 0, 0};

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
