// A single fish that wanders between fixed points: now and then it picks one of them at random
// and turns a little toward it, and it swims on along its own heading all the time. It has no tank
// and no school.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

class FishMoving : public Component {
  DS_COMPONENT(FishMoving)
 public:
  float speed = 0.001f;           // world units per second; 2 from start
  float rotationSpeed = 4;        // fraction per second of a turning step
  std::vector<Vec3> goalPosition; // world points it wanders between; at least one

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

 private:
  bool warned_ = false;
};

}  // namespace ds
