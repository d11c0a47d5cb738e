// A school of fish: a manager that copies a fish template fifteen times into a cube round the
// world origin and now and then moves the school's goal, and the fish that swim forward, steer by
// the school's rules on about one frame in five and turn back toward the origin when they stray
// out of the tank. The game has three independent schools (globalFlock with flock, GF1 with F1,
// GF2 with F2); each pair instantiates these templates, so each has its own statics and no school
// ever sees the fish of another.
//
// "The world" of a school is the frame its manager's object hangs in: with no parent that is the
// scene's world, and the tank is round the world origin. A scene whose origin is a poor place for
// fish (the game scenes', where the player's eyes are) hangs its managers under an unturned,
// unscaled tank object, and the school lives round that object's origin by the same rules; the
// fish are copied into that frame too.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

namespace ds {

// Resets state kept in statics when the world is torn down, as the registered instances are: the
// state lives as long as the game's run, and a test's leftovers never reach the next test.
class ResetWithWorld final : public InstanceSlot {
 public:
  explicit ResetWithWorld(void (*resetFn)()) : reset_(resetFn) {}
  void reset() override { reset_(); }
  Component* component() const override { return nullptr; }

 private:
  void (*reset_)();
};

template <class Self>
class FlockManager : public Component {
 public:
  static constexpr int kSchoolSize = 15;
  static constexpr int kDefaultTankSize = 10;

  static inline Instance<Self> instance;  // registered at start; the fish read tankSize through it
  static inline int numFish = kSchoolSize;
  // The school's fish in creation order; set at start and never changed after.
  static inline std::array<Ref<SceneObject>, kSchoolSize> allFish{};
  static inline Vec3 goalPos{0.0f};  // the point every fish of the school steers toward

  TemplateRef fishTemplate;  // carries this school's fish component
  int tankSize = kDefaultTankSize;  // half-width of the spawn and goal cube, radius of the tank, world units

  void onStart() override;
  void visit(FieldVisitor& v) override;
  Routine globalFlockUpdate();

 private:
  Vec3 drawPointInCube();
  static inline ResetWithWorld resetStatics_{[] {
    allFish = {};
    goalPos = Vec3(0.0f);
  }};
};

template <class Self, class Manager>
class FlockFish : public Component {
 public:
  static constexpr float kUnstartedSpeed = 0.001f;

  float speed = kUnstartedSpeed; // world units per second; 2 from start
  float rotationSpeed = 4;      // fraction per second of each turning step
  float neighbourDistance = 20; // fish within this count as neighbours
  bool turning = false;         // outside the tank this frame, heading back

  // One steering step of the school's rules (no neighbour: nothing changes).
  void ApplyRules();

  void onStart() override;
  void visit(FieldVisitor& v) override;
  Routine flockUpdate();
};

}  // namespace ds
