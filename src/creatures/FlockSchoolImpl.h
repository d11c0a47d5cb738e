// The definitions behind FlockSchool.h, included by the files that instantiate a school's pair.
#pragma once

#include "creatures/FlockRules.h"
#include "creatures/FlockSchool.h"
#include "platform/core/World.h"

namespace ds {

namespace flockdetail {
constexpr int kGoalOdds = 10000;   // one draw per frame from 0 up to this...
constexpr int kGoalBelow = 50;     // ...moves the goal when below this: 1 in 200
constexpr int kRulesOdds = 5;      // the rules run when a draw of 0 to 4 is 0
constexpr float kHomeSpeed = 2;    // the speed a fish has at start and whenever it heads home
}  // namespace flockdetail

// --- the manager ---------------------------------------------------------------------------------

template <class Self>
Vec3 FlockManager<Self>::drawPointInCube() {
  Random& random = world().random();
  const int x = random.range(-tankSize, tankSize);
  const int y = random.range(-tankSize, tankSize);
  const int z = random.range(-tankSize, tankSize);
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

template <class Self>
void FlockManager<Self>::onStart() {
  registerLatest(instance, static_cast<Self&>(*this));
  if (!fishTemplate) {
    world().log().error(std::string(className()) + ": no fish template; the school stays empty");
  } else {
    for (int i = 0; i < kSchoolSize; ++i) {
      const Vec3 at = drawPointInCube();
      SceneObject& fish = world().instantiate(fishTemplate, at, Quat{1, 0, 0, 0}, object().parent());
      fish.transform().setLocalPosition(at);
      fish.transform().setLocalRotation(Quat{1, 0, 0, 0});
      allFish[static_cast<size_t>(i)] = ref(fish);
    }
  }
  startRoutine(globalFlockUpdate());
}

template <class Self>
Routine FlockManager<Self>::globalFlockUpdate() {
  for (;;) {
    if (world().random().range(0, flockdetail::kGoalOdds) < flockdetail::kGoalBelow) goalPos = drawPointInCube();
    co_await nextFrame();
  }
}

template <class Self>
void FlockManager<Self>::visit(FieldVisitor& v) {
  v.readOnly("fishTemplate", [this] { return fishTemplate ? fishTemplate->name : std::string(); });
  v.field("tankSize", tankSize);
  v.readOnly("instance", [] { return instance.handle(); });
  v.readOnly("numFish", [] { return numFish; });
  v.readOnly("allFish", [] { return std::vector<Ref<SceneObject>>(allFish.begin(), allFish.end()); });
  v.field("goalPos", goalPos);
}

// --- the fish ------------------------------------------------------------------------------------

template <class Self, class Manager>
void FlockFish<Self, Manager>::onStart() {
  speed = flockdetail::kHomeSpeed;
  startRoutine(flockUpdate());
}

template <class Self, class Manager>
Routine FlockFish<Self, Manager>::flockUpdate() {
  for (;;) {
    const float dt = world().clock().deltaTime();
    const Manager* manager = Manager::instance.get();  // none registered: the field's default
    const float tank = static_cast<float>(manager ? manager->tankSize : Manager::kDefaultTankSize);
    // Positions and turns are the school's own: in the frame the fish hang in (see FlockSchool.h).
    Transform& t = transform();
    const Vec3 position = t.localPosition();
    if (flockrules::outsideTank(position, tank)) {
      turning = true;
      t.setLocalRotation(turnToward(t.localRotation(), -position, rotationSpeed, dt));
      speed = flockdetail::kHomeSpeed;
    } else {
      turning = false;
      if (world().random().range(0, flockdetail::kRulesOdds) == 0) ApplyRules();
    }
    t.setLocalPosition(t.localPosition() + rotate(t.localRotation(), Vec3{0, 0, 1}) * (speed * dt));
    co_await nextFrame();
  }
}

template <class Self, class Manager>
void FlockFish<Self, Manager>::ApplyRules() {
  std::array<flockrules::Schoolmate, Manager::kSchoolSize> others{};
  size_t count = 0;
  for (const Ref<SceneObject>& slot : Manager::allFish) {
    const SceneObject* g = slot.get();
    if (!g || g == &object()) continue;
    // A fish object without the school's component swims at the component's declared speed.
    const Self* mate = g->get<Self>();
    others[count++] = {g->transform().localPosition(), mate ? mate->speed : kUnstartedSpeed};
  }
  Transform& t = transform();
  const flockrules::Steering s =
      flockrules::applyRules(t.localPosition(), std::span(others.data(), count), neighbourDistance, Manager::goalPos);
  if (!s.steers) return;
  speed = s.speed;
  t.setLocalRotation(turnToward(t.localRotation(), s.direction, rotationSpeed, world().clock().deltaTime()));
}

template <class Self, class Manager>
void FlockFish<Self, Manager>::visit(FieldVisitor& v) {
  v.field("speed", speed);
  v.field("rotationSpeed", rotationSpeed);
  v.field("neighbourDistance", neighbourDistance);
  v.field("turning", turning);
  v.operation("ApplyRules", [this] { ApplyRules(); });
}

}  // namespace ds
