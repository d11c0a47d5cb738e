/*
 * Builds the fired bullet and the camera that can follow it. The bullet is a template whose
 * builder fills in a fresh root object, and it carries a second template for the puff shown at a
 * strike. The action camera is a single object made straight in the scene's world, holding
 * references to cameras looked up while it is built, so the player's camera has to be in place
 * before it.
 */
#include "scenes/BulletSetup.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/Art.h"
#include "shooting/AP_BulletFollowPreset.h"
#include "shooting/AS_ActionCamera.h"
#include "shooting/AS_Bullet.h"

namespace ds::scenes {

namespace {

// A puff of sand and air where a bullet strikes rock, sand or the surface.
TemplateRef impactTemplate() {
  return makeTemplate("BulletImpact", [](SceneObject& root) {
    root.setLayer(kIgnoreRaycastLayer);
    ParticleSystem& sand = root.add<ParticleSystem>();
    sand.looping = false;
    sand.duration = 0.2f;
    // No steady stream: the 18 grains come from the burst alone, and they live 0.6 to 1.4 seconds,
    // well past the 0.2 second duration.
    sand.rateOverTime = 0;
    sand.burstCount = 18;
    sand.lifetime = {0.6f, 1.4f};
    sand.speed = {2.0f, 7.0f};
    sand.size = {0.3f, 0.7f};
    sand.endSize = 2.5f;
    sand.startColor = {0.85f, 0.8f, 0.66f, 0.8f};
    sand.endColor = {0.75f, 0.72f, 0.62f, 0.0f};
    sand.drag = 2.5f;
    sand.coneAngle = 55;

    // The bubbles need an emitter of their own because they rise, spread from a sphere and last up
    // to 2.5 seconds.
    SceneObject& air = root.createChild("Bubbles");
    air.setLayer(kIgnoreRaycastLayer);
    ParticleSystem& bubbles = air.add<ParticleSystem>();
    bubbles.looping = false;
    bubbles.duration = 0.3f;
    bubbles.rateOverTime = 0;
    bubbles.burstCount = 12;
    bubbles.lifetime = {1.0f, 2.5f};
    bubbles.speed = {0.5f, 2.0f};
    bubbles.size = {0.08f, 0.2f};
    bubbles.endSize = 1.2f;
    bubbles.startColor = {0.9f, 0.97f, 1.0f, 0.9f};
    bubbles.endColor = {0.9f, 0.97f, 1.0f, 0.0f};
    bubbles.gravity = -3.0f;  // air rises
    bubbles.shape = EmitShape::Sphere;
    bubbles.shapeRadius = 0.3f;
  });
}

// The named view wins; without it, or when it carries no camera, a camera found among the player's
// children serves instead.
Camera* viewCamera(SceneObject& player) {
  if (SceneObject* view = player.find("FPSCamera"))
    if (Camera* camera = view->get<Camera>()) return camera;
  return player.getInChildren<Camera>();
}

}  // namespace

TemplateRef bulletTemplate() {
  // The impact template is made once, here, and the builder keeps hold of it, so bullets from this
  // template share it.
  return makeTemplate("Bullets", [impact = impactTemplate()](SceneObject& root) {
    root.setLayer(kIgnoreRaycastLayer);
    RigidBody& body = root.add<RigidBody>();
    body.useGravity = true;  // a falling bullet: its path is predicted and homing follows it
    root.add<AudioSource>();
    AS_Bullet& bullet = root.add<AS_Bullet>();
    bullet.ParticleHit = impact;
    addBulletModel(root);
  });
}

SceneObject& buildActionCamera(Scene& scene, SceneObject& player) {
  World& world = scene.world();
  SceneObject& o = world.createObject("ActionCamera");
  o.setLayer(kActionCameraLayer);
  o.transform().setPosition(player.transform().position());

  Camera& camera = o.add<Camera>();
  camera.setEnabled(false);
  camera.depth = 3;
  // Clears just the gun layer's bit, so this camera draws every layer but that one.
  camera.cullingMask = Camera::kAllLayers & ~(1u << kGunLayer);

  Light& spot = o.add<Light>();
  spot.type = LightType::Spot;
  spot.color = Color::rgb8(220, 240, 255);
  spot.intensity = 1.4f;
  spot.range = 60;
  spot.spotAngle = 45;
  spot.setEnabled(false);

  AS_ActionCamera& action = o.add<AS_ActionCamera>();
  action.Length = kActionCameraLength;
  action.SpotLight = ref(spot);
  action.FPSCamera = ref(viewCamera(player));
  if (SceneObject* ui = scene.find("UICamera")) action.UICamera = ref(ui->get<Camera>());

  AP_BulletFollowPreset& follow = o.add<AP_BulletFollowPreset>();
  action.ActionPresets = {ref(follow)};
  return o;
}

}  // namespace ds::scenes
