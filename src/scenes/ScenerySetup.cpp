// The sea floor's moving scenery in front of the hide: a mooring buoy that sways on its chain, a
// wreck whose propeller the current still turns, a stingray gliding its round over the sand, a
// spider crab wandering about, and a shaft of sunlight drifting over the water. None of it takes
// part in the game: it sits on the layer no bullet ray sees and has no collider a shark could meet,
// except the crab's body, which it needs to walk on the sand.
#include <string>
#include <vector>

#include "creatures/BarbarianMoving.h"
#include "creatures/Enemy.h"
#include "creatures/MovePendulum.h"
#include "creatures/RayMoving.h"
#include "creatures/Rotate.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterBody.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/Art.h"
#include "scenes/Layers.h"
#include "scenes/SceneParts.h"
#include "scenes/art/Scenery.h"
#include "scenes/art/Sea.h"

namespace ds::scenes {

namespace {

// The sand's height at a world point (the open sea's floor, dunes and all).
float sandAt(float x, float z) { return kSeaFloorY + art::duneHeight(x, z); }

SceneObject& scenery(World& world, const std::string& name, Vec3 at, Vec3 turn = Vec3(0.0f)) {
  SceneObject& o = world.createObject(name);
  o.setLayer(kIgnoreRaycastLayer);
  o.transform().setPositionAndRotation(at, euler(turn));
  return o;
}

MeshRenderer& show(SceneObject& parent, const char* name, MeshRef mesh, Vec3 at = Vec3(0.0f), Vec3 turn = Vec3(0.0f)) {
  SceneObject& o = parent.createChild(name);
  o.setLayer(parent.layer());
  o.transform().setLocalPosition(at);
  o.transform().setLocalEulerAngles(turn);
  MeshRenderer& r = o.add<MeshRenderer>();
  r.mesh = std::move(mesh);
  r.material.caustics = true;
  return r;
}

// The buoy swings about its sinker, across the player's view.
void addBuoy(World& world) {
  constexpr float kChain = 16;
  SceneObject& buoy = scenery(world, "MooringBuoy", {24, sandAt(24, 72), 72});
  show(buoy, "Model", art::buoyMesh(kChain));
  MovePendulum& swing = buoy.add<MovePendulum>();
  swing.angle = 12;   // a gentle sway in the current
  swing.speed = 0.9f;
}

void addWreck(World& world) {
  SceneObject& wreck = scenery(world, "Wreck", {-48, sandAt(-48, 96) - 1.5f, 96}, {4, 62, -14});
  show(wreck, "Hull", art::wreckMesh());
  SceneObject& propeller = wreck.createChild("Propeller");
  propeller.setLayer(wreck.layer());
  propeller.transform().setLocalPosition({0, 0.6f, -10.3f});
  show(propeller, "Blades", art::propellerMesh());
  propeller.add<Rotate>().speed = -70;  // turned slowly by the current
}

// The ray glides a loop a little above the sand, left of the wreck round to the buoy and back.
void addStingray(World& world) {
  const Vec3 corners[] = {{-14, 0, 40}, {16, 0, 46}, {22, 0, 82}, {-6, 0, 96}, {-26, 0, 70}};
  SceneObject& path = world.createObject("StingrayPath");
  BarbarianMoving* walker = nullptr;
  SceneObject& ray = scenery(world, "Stingray", {-14, sandAt(-14, 40) + 2.5f, 40}, {0, 80, 0});
  show(ray, "Model", art::stingrayMesh()).material.swim = 0.25f;
  walker = &ray.add<BarbarianMoving>();
  walker->movingSpeed = 4;
  int n = 0;
  for (const Vec3& c : corners) {
    SceneObject& point = path.createChild("Point" + std::to_string(n++));
    point.transform().setPosition({c.x, sandAt(c.x, c.z) + 2.5f, c.z});
    walker->path.push_back(ref(point));
  }
}

// The crab's walk: a scuttle of the body for running, a slow breathing bob for standing.
void addCrab(World& world, GameMode mode) {
  const Vec3 at{8, kSeaFloorY + 1.2f, 34};
  SceneObject& crab = scenery(world, "SpiderCrab", at);
  CharacterBody& body = crab.add<CharacterBody>();
  body.radius = 1.0f;
  body.height = 2.2f;
  SceneObject& model = crab.createChild("Model");
  model.setLayer(crab.layer());
  model.transform().setLocalPosition({0, -1.1f, 0});
  show(model, "Body", art::crabMesh());
  ClipPlayer& clips = crab.add<ClipPlayer>();
  clips.addClip(makeClip(AnimationClip("Idle", 2.0f, true)
                             .position("Model", {{0, {0, -1.1f, 0}}, {1.0f, {0, -1.0f, 0}}, {2.0f, {0, -1.1f, 0}}},
                                       Interpolation::Smooth)));
  clips.addClip(makeClip(AnimationClip("Run", 0.3f, true)
                             .rotation("Model", {{0, euler(0, 0, -6)}, {0.15f, euler(0, 0, 6)}, {0.3f, euler(0, 0, -6)}},
                                       Interpolation::Smooth)));
  crab.add<Enemy>().Speed = 2;

  // Hunt's floor is the play box's ground; Survive has none, so the crab gets a sand of its own
  // that no bullet ray sees.
  if (mode == GameMode::Survive) {
    SceneObject& floor = scenery(world, "CrabFloor", {0, kSeaFloorY - 5, 0});
    floor.add<BoxCollider>().size = {420, 10, 420};
  }
}

void addLightRay(World& world) {
  SceneObject& ray = scenery(world, "LightRay", {10, 34, 46});
  SceneObject& beam = ray.createChild("Beam");
  beam.setLayer(ray.layer());
  beam.transform().setLocalEulerAngles({0, 0, -18});  // slanted like the sun's shafts
  MeshRenderer& r = beam.add<MeshRenderer>();
  r.mesh = art::lightRayMesh(60, 5);
  r.material.color = {0.85f, 1.0f, 0.95f, 1};
  r.material.blend = BlendMode::Additive;
  r.material.lit = false;
  r.material.doubleSided = true;
  ray.add<RayMoving>().raySpeed = 0.6f;
}

}  // namespace

void buildScenery(Scene& scene, GameMode mode) {
  World& world = scene.world();
  addBuoy(world);
  addWreck(world);
  addStingray(world);
  addCrab(world, mode);
  addLightRay(world);
}

}  // namespace ds::scenes
