// A Hunt or Survive scene for the bullet and action camera tests: the game state of the shooting
// fixture, an action camera with the bullet-follow preset wired to GameManager as the scene set-up
// does it, bullets fired straight from a point, and sharks, walls and plain colliders to shoot at.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "creatures/AttackSharkMoving.h"
#include "creatures/SharkMoving.h"
#include "creatures/SurviveShark.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "shooting/AP_BulletFollowPreset.h"
#include "shooting/AS_ActionCamera.h"
#include "shooting/AS_Bullet.h"
#include "shooting/AS_BulletHiter.h"
#include "shooting/AS_DamageReceiver.h"
#include "shooting/Hit_Body.h"
#include "shooting/Hit_Head.h"
#include "shooting/ShootingFixture.h"

namespace ds::test {

// A preset that writes down every report a bullet makes, then does what the base does.
class RecordingPreset : public AS_ActionPreset {
 public:
  std::vector<std::string> reports;  // "Shoot", "FirstDetected <object>", ...
  Vec3 lastPoint{0.0f};

  void Shoot(SceneObject& bullet) override {
    reports.push_back("Shoot");
    AS_ActionPreset::Shoot(bullet);
  }
  void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) override {
    note("FirstDetected", target, point);
    AS_ActionPreset::FirstDetected(bullet, target, point);
  }
  void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) override {
    note("TargetDetected", target, point);
    AS_ActionPreset::TargetDetected(bullet, target, point);
  }
  void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, Vec3 point) override {
    note("TargetHited", target, point);
    AS_ActionPreset::TargetHited(bullet, target, point);
  }
  void OnBulletDestroy() override {
    reports.push_back("OnBulletDestroy");
    AS_ActionPreset::OnBulletDestroy();
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& r : reports) n += r.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  void note(const char* what, AS_BulletHiter& target, Vec3 point) {
    reports.push_back(std::string(what) + " " + target.object().name());
    lastPoint = point;
  }
};

// A hit receiver that writes the order of the hits resolved on it into a shared list.
class OrderedReceiver : public AS_BulletHiter {
 public:
  explicit OrderedReceiver(std::vector<std::string>* order) : order_(order) {}
  void OnHit(const RayHit& hit, AS_Bullet& bullet) override {
    order_->push_back(object().name());
    AS_BulletHiter::OnHit(hit, bullet);
  }

 private:
  std::vector<std::string>* order_;
};

struct BulletKind {
  bool gravity = true;
  bool kinematic = false;
  std::function<void(AS_Bullet&)> tune;  // changes to the bullet's fields, if any
};

struct ActionRig {
  SceneObject* object = nullptr;
  AS_ActionCamera* camera = nullptr;
  Camera* view = nullptr;
  AS_ActionPreset* preset = nullptr;
};

class BulletTest : public ShootingTest {
 protected:
  // Opens the scene (1 Hunt, 2 Survive) with the action camera and a Preset first in its list.
  template <class Preset = AP_BulletFollowPreset>
  void open(int buildIndex) {
    play(buildIndex);
    SceneObject& o = world.createObject("ActionCamera");
    o.setLayer(11);
    rig.object = &o;
    rig.view = &o.add<Camera>();
    rig.view->setEnabled(false);
    rig.camera = &o.add<AS_ActionCamera>();
    rig.preset = &o.add<Preset>();
    rig.camera->ActionPresets = {ref(rig.preset)};
    rig.camera->FPSCamera = ref(&world.createObject("FPSCamera").add<Camera>());
    manager().actionCamera = ref(rig.camera);
    frames(1);
  }

  AP_BulletFollowPreset& follow() { return *dynamic_cast<AP_BulletFollowPreset*>(rig.preset); }
  RecordingPreset& recorder() { return *dynamic_cast<RecordingPreset*>(rig.preset); }

  TemplateRef bullets(BulletKind kind = {}) {
    return makeTemplate("Bullets", [this, kind](SceneObject& root) {
      RigidBody& body = root.add<RigidBody>();
      body.useGravity = kind.gravity;
      body.isKinematic = kind.kinematic;
      root.add<AudioSource>();
      AS_Bullet& bullet = root.add<AS_Bullet>();
      bullet.ParticleHit = impactTemplate();
      if (kind.tune) kind.tune(bullet);
    });
  }

  // Fires a bullet from `from` along `direction`, as the gun does.
  AS_Bullet& fire(const Vec3& from, const Vec3& direction, BulletKind kind = {}) {
    SceneObject& bullet = world.instantiate(bullets(std::move(kind)), from, lookRotation(direction));
    bulletObject = ref(bullet);
    return *bullet.get<AS_Bullet>();
  }
  AS_Bullet* bullet() { return bulletObject ? bulletObject->get<AS_Bullet>() : nullptr; }

  // A shark's root with a round body: tagged "Shark" (a SharkMoving that stays put), "Attack"
  // (an AttackSharkMoving) or "Survive" (a SurviveShark).
  SceneObject& shark(const std::string& name, const Vec3& at, const std::string& tag = "Shark", float radius = 1.5f) {
    SceneObject& root = world.createObject(name);
    root.setTag(tag);
    root.transform().setPosition(at);
    root.add<SphereCollider>().radius = radius;
    root.add<Hit_Body>();
    if (tag == "Shark") root.add<SharkMoving>();
    if (tag == "Attack") root.add<AttackSharkMoving>();
    if (tag == "Survive") root.add<SurviveShark>();
    return root;
  }

  SceneObject& box(const std::string& name, const Vec3& at, const Vec3& size, const std::string& tag = "Untagged") {
    SceneObject& o = world.createObject(name);
    o.setTag(tag);
    o.transform().setPosition(at);
    o.add<BoxCollider>().size = size;
    return o;
  }

  template <class Shark>
  static bool dead(SceneObject& root) {
    return root.get<Shark>()->sharkDead;
  }

  // Steps single frames until `done` holds, at most `limit` frames; answers whether it held.
  bool stepUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  float timeScale() { return world.clock().timeScale(); }

  TemplateRef impactTemplate() {
    return makeTemplate("Impact", [this](SceneObject&) { ++impacts; });
  }

  ActionRig rig;
  Ref<SceneObject> bulletObject;
  int impacts = 0;
};

}  // namespace ds::test
