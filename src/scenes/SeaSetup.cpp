// The open water of a game scene: the sun through the surface, the surface seen from below, the
// sand with rocks and weed, the rocks of the player's hide, slanted light shafts, and plankton and
// bubbles drifting near the player for depth.
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Shapes.h"
#include "scenes/Art.h"
#include "scenes/SceneParts.h"
#include "scenes/art/Sea.h"
#include "scenes/art/Solids.h"

namespace ds::scenes {

namespace {

constexpr Vec3 kSunAngles{62, 28, 0};  // from high above, a little from behind and to the left

void addSun(Scene& scene) {
  SceneObject& sun = scene.world().createObject("Sun");
  sun.transform().setEulerAngles(kSunAngles);
  Light& light = sun.add<Light>();
  light.color = Color::rgb8(250, 255, 236);  // sunlight that has lost its red in the water
  light.intensity = 0.9f;
}

// Big stones close by at the sides and below: the hide the player shoots from.
void addHide(Scene& scene) {
  SceneObject& hide = scene.world().createObject("Hide");
  struct Stone {
    Vec3 at, size, turn;
  };
  const Stone stones[] = {
      {{-16, -10, 10}, {7, 6, 7}, {0, 30, 8}},  {{-24, -13, 26}, {10, 8, 9}, {0, 75, -5}},
      {{18, -11, 12}, {8, 7, 8}, {0, 140, 4}},  {{28, -14, 32}, {12, 9, 10}, {0, 10, 0}},
      {{-5, -15, 18}, {7, 4, 6}, {0, 200, 0}},  {{7, -16, 24}, {6, 4, 6}, {0, 65, 0}},
  };
  MeshRenderer& r = hide.add<MeshRenderer>();
  r.mesh = art::sharedMesh("hide", [&] {
    Mesh rocks;
    uint32_t seed = 71;
    for (const Stone& s : stones) appendMesh(rocks, art::rockMesh(seed++, 3), art::place(s.at, s.turn, s.size));
    return rocks;
  });
  r.material.caustics = true;
}

void addLightShafts(Scene& scene) {
  SceneObject& shafts = scene.world().createObject("LightShafts");
  MeshRenderer& r = shafts.add<MeshRenderer>();
  r.mesh = art::sharedMesh("light-shafts", [] { return art::lightShaftMesh(kSeaSurfaceY, kSeaFloorY, forward(euler(kSunAngles))); });
  r.material.color = {0.85f, 1.0f, 0.95f, 1};
  r.material.blend = BlendMode::Additive;
  r.material.lit = false;
  r.material.fogged = false;
  r.material.doubleSided = true;
}

void addDrift(Scene& scene) {
  // Plankton in the water round the player.
  SceneObject& plankton = scene.world().createObject("Plankton");
  plankton.transform().setPosition({0, 4, 28});
  ParticleSystem& p = plankton.add<ParticleSystem>();
  p.shape = EmitShape::Sphere;
  p.shapeRadius = 30;
  p.rateOverTime = 45;
  p.maxParticles = 450;
  p.lifetime = {6, 10};
  p.speed = {0.1f, 0.5f};
  p.size = {0.06f, 0.2f};
  p.endSize = 0.8f;
  p.startColor = {0.85f, 0.97f, 1.0f, 0.6f};
  p.endColor = {0.85f, 0.97f, 1.0f, 0.0f};
  p.gravity = -0.03f;
  p.simulate(8.0f);  // the water is already full when the scene opens

  // Bubbles rising from the rocks of the hide.
  const Vec3 vents[] = {{-13, -6, 12}, {18, -7, 15}};
  for (const Vec3& at : vents) {
    SceneObject& bubbles = scene.world().createObject("Bubbles");
    bubbles.transform().setPosition(at);
    bubbles.transform().setEulerAngles({-90, 0, 0});  // streaming up
    ParticleSystem& b = bubbles.add<ParticleSystem>();
    b.shape = EmitShape::Cone;
    b.shapeRadius = 0.6f;
    b.coneAngle = 8;
    b.rateOverTime = 3.5f;
    b.maxParticles = 60;
    b.lifetime = {5, 8};
    b.speed = {1.5f, 2.5f};
    b.size = {0.15f, 0.45f};
    b.endSize = 1.6f;
    b.gravity = -0.25f;
    b.startColor = {0.9f, 0.98f, 1.0f, 0.75f};
    b.endColor = {0.9f, 0.98f, 1.0f, 0.0f};
    b.material.texture = art::bubbleTexture();
    b.simulate(6.0f);
  }
}

}  // namespace

void buildSea(Scene& scene, bool withHide) {
  addSun(scene);
  SceneObject& surface = scene.world().createObject("SeaSurface");
  // Both end where the fog has all but swallowed them: the water's own colour beyond costs less.
  surface.transform().setPosition({0, kSeaSurfaceY, 250});
  art::addSurface(surface, {1400, 1400});
  SceneObject& bed = scene.world().createObject("SeaBed");
  bed.transform().setPosition({0, kSeaFloorY, 330});
  art::addSeaBed(bed, {1500, 1150}, 0x5eau);
  if (withHide) addHide(scene);
  addLightShafts(scene);
  addDrift(scene);
}

}  // namespace ds::scenes
