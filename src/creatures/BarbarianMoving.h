// A walker that follows a path of points for ever: it walks forward and turns toward the point it
// is heading for, and once within a unit of it heads for the next, looping from the last back to
// the first. One set up to walk the path backward goes down to the first point once, then loops
// forward.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ds {

// The next point along the path, and whether the walk then goes forward.
struct PathStep {
  int index = 0;
  bool forward = true;
};
// Where a walker at point `index` of a path of `count` points goes next.
PathStep nextPathPoint(int index, int count, bool forward);

class BarbarianMoving : public Component {
  DS_COMPONENT(BarbarianMoving)
 public:
  float movingSpeed = 5;                // units per second
  Ref<SceneObject> currentTarget;       // the path point walked toward; path point 0 at start
  std::vector<Ref<SceneObject>> path;   // at least two points
  bool stopMoving = false;              // no forward steps
  bool stopRotating = false;            // no turning
  int pathCount = 0;                    // index of currentTarget in path
  bool forward = true;                  // up the path (true) or back down it

  void forwardPath();
  void reversePath();
  void manageMoving();
  // One turning step toward the point `to` at rate 3.
  void rotateTowards(Vec3 to);

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;

 private:
  bool arrived() const;
  void goTo(PathStep step);
};

}  // namespace ds
