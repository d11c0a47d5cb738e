// The sharks of the game scenes. Hunt: the target sharks, their spawner and the play box whose
// tagged walls turn them, the attack sharks with their marker and the danger icon. Survive: the
// director with its timer and the shark it sends. The player sits at the origin looking along +z,
// so everything the player shoots at is put out in front, at positive z.
#include <string>
#include <vector>

#include "creatures/AttackSharkMoving.h"
#include "creatures/AttackSharkSpawnning.h"
#include "creatures/SharkMoving.h"
#include "creatures/SharkSpawn.h"
#include "creatures/SurviveGameManger.h"
#include "creatures/SurviveShark.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/Art.h"
#include "scenes/Layers.h"
#include "scenes/SceneParts.h"
#include "scenes/Widgets.h"
#include "shooting/Hit_Body.h"

namespace ds::scenes {

namespace {

// --- the sharks' bodies ---------------------------------------------------------------------------

// How big a kind of shark is, against the model's own size. The root is scaled, colliders and all;
// swimming and sinking still move it in plain world units.
constexpr float kBigTargetScale = 1.3f;
constexpr float kAttackScale = 1.3f;  // attack sharks are the big ones
constexpr float kSurviveScale = 1.2f;

// The one collider bullets hit, nose to tail. One shape per shark on purpose: a bullet's hit ray
// resolves every collider it passes, so a head and a body on the same shark would both be
// resolved by a shot that comes in along its length (every attack shark is shot head-on) and the
// shark would die and score twice.
SceneObject& addBody(SceneObject& root) {
  SceneObject& body = root.createChild("HitBody");
  auto& capsule = body.add<CapsuleCollider>();
  capsule.axis = CapsuleAxis::Z;
  capsule.radius = kSharkBodyRadius;
  capsule.height = kSharkLength;
  return body;
}

// The dark cloud a wound leaves in the water, where the bullet went in.
TemplateRef bloodCloud() {
  return makeTemplate("BloodCloud", [](SceneObject& root) {
    auto& cloud = root.add<ParticleSystem>();
    cloud.looping = false;
    cloud.duration = 0.5f;
    cloud.rateOverTime = 0;
    // Small wisps that spread and thin out: the bullet cam holds a couple of units away, and big
    // puffs would fill its view (and cost the most of any frame to draw).
    cloud.burstCount = 14;
    cloud.lifetime = {2.5f, 4.5f};
    cloud.speed = {0.8f, 2.5f};
    cloud.size = {0.4f, 0.9f};
    cloud.endSize = 3.5f;
    cloud.startColor = {0.42f, 0.0f, 0.03f, 0.5f};
    cloud.endColor = {0.15f, 0.0f, 0.02f, 0.0f};
    cloud.drag = 0.6f;
    cloud.shape = EmitShape::Sphere;
    cloud.shapeRadius = 0.6f;
  });
}

// Makes the body a target for the bullets: they home on it, the camera follows them in, and the
// kill and the score follow the hit.
void addHitReceiver(SceneObject& body, const TemplateRef& wound) { body.add<Hit_Body>().DecayFX = wound; }

// The animations behind the sharks' State, all on the model so that the root stays free for the
// game's own swimming and sinking.
ClipRef swimClip(const char* name, float seconds, float degrees) {
  return makeClip(AnimationClip(name, seconds, true)
                      .rotation("Model",
                                {{0, euler(0, -degrees, 0)},
                                 {seconds / 2, euler(0, degrees, 0)},
                                 {seconds, euler(0, -degrees, 0)}},
                                Interpolation::Smooth));
}

// The strike: a lunge with the nose thrown up, then back, again and again while it bites.
ClipRef strikeClip() {
  const float reach = 0.3f * kSharkLength;
  return makeClip(AnimationClip("Strike", 0.7f, true)
                      .position("Model", {{0, {0, 0, 0}}, {0.25f, {0, 0, reach}}, {0.7f, {0, 0, 0}}},
                                Interpolation::Smooth)
                      .rotation("Model", {{0, Quat{1, 0, 0, 0}}, {0.25f, euler(-25, 0, 0)}, {0.7f, Quat{1, 0, 0, 0}}},
                                Interpolation::Smooth));
}

// Death: the body rolls belly-up and stays so while it sinks.
ClipRef dieClip() {
  return makeClip(AnimationClip("Die", 0.8f)
                      .rotation("Model", {{0, Quat{1, 0, 0, 0}}, {0.4f, euler(0, 0, 100)}, {0.8f, euler(0, 0, 180)}},
                                Interpolation::Smooth));
}

enum class Kind { Target, Attack, Survive };

void addAnimator(SceneObject& root, Kind kind) {
  auto& anim = root.add<Animator>();
  anim.addClip(swimClip("Swim", 2.0f, 5));  // the entry clip
  anim.addClip(dieClip());
  anim.whenInteger("State", 6, "Die", 0.15f);
  switch (kind) {
    case Kind::Target:
      anim.addClip(swimClip("SwimAlt", 1.2f, 8));  // a livelier swim for about half of them
      anim.whenInteger("State", 1, "SwimAlt", 0.3f);
      break;
    case Kind::Attack:
      anim.addClip(strikeClip());
      anim.addClip(swimClip("SwimPast", 1.5f, 6));
      anim.whenInteger("State", 5, "Strike", 0.1f);
      anim.whenInteger("State", 2, "SwimPast", 0.3f);
      break;
    case Kind::Survive:
      anim.addClip(strikeClip());
      anim.whenInteger("State", 5, "Strike", 0.1f);
      break;
  }
}

// --- Hunt: target sharks ---------------------------------------------------------------------------

// Spawn points out in front, 300 to 460 units away and above the floor: a shark that turns toward
// the player from here looks down far enough to meet the floor and swims up and away over it
// instead of straight into the player.
const std::vector<Vec3> kSharkSpawnPoints = {
    {-260, 45, 420}, {-120, 70, 460}, {0, 35, 380}, {140, 55, 440},
    {280, 75, 400},  {-320, 30, 330}, {200, 30, 320}, {60, 65, 300},
};

TemplateRef targetShark(const char* name, float scale, float minSpeed, float maxSpeed, const TemplateRef& wound) {
  return makeTemplate(name, [scale, minSpeed, maxSpeed, wound](SceneObject& root) {
    root.setTag("Shark");
    addSharkModel(root, SharkLook::Target);
    addHitReceiver(addBody(root), wound);
    addAnimator(root, Kind::Target);
    auto& moving = root.add<SharkMoving>();
    moving.minMoveSpeed = minSpeed;
    moving.maxMoveSpeed = maxSpeed;
    root.transform().setLocalScale(Vec3(scale));
  });
}

// --- Hunt: the play box -----------------------------------------------------------------------------

// Sharks are removed beyond x -770 and 720, y -310, z -40 and 590; the tagged walls sit inside
// that box, so a shark's look-ahead meets one and turns away long before it gets there. The floor
// turns sharks up, the surface down, the far wall up, and the wall on the player's left sends
// them back to the right: every other turn drifts them toward -x.
constexpr float kBoxLeft = -770, kBoxRight = 720, kBoxFar = 590;
constexpr float kFloorY = kSeaFloorY;  // the sand the player's hide sits on
constexpr float kLeftWallX = -660;
constexpr float kFarWallZ = 560;
constexpr float kWallThickness = 10;
// A turn up off the floor runs longer than a turn down from the surface, so sharks drift upward
// and gather under whatever turns them down; one whose turn up begins just below it carries on
// through by up to 65 units. So the layer that turns them down is an unseen one 90 units under
// the surface the player sees, which is tagged the same: a shark that went through the first is
// sent down by the second. Only a shark that starts climbing straight up off the far wall while
// already high can still break the surface.
constexpr float kSurfaceY = kSeaSurfaceY;
constexpr float kShallowsY = kSurfaceY - 90;
// The unseen layer lies on a layer the bullets' hit rays pass through (kBulletsPassLayer), so that
// a shot at a shark above it is not stopped by nothing visible.
// The floor, the surface and the left wall reach on behind the player, so that a shark that has
// just turned to face the player, its look-ahead passing over the player's head, meets the floor
// beyond and turns up and away instead of swimming on into the player.
constexpr float kWallsNear = -1000;

SceneObject& addBoundary(Scene& scene, const char* name, const char* tag, Vec3 centre, Vec3 size) {
  SceneObject& wall = scene.world().createObject(name);
  wall.setTag(tag);
  wall.transform().setPosition(centre);
  wall.add<BoxCollider>().size = size;
  return wall;
}

void buildPlayBox(Scene& scene) {
  const float width = kBoxRight - kBoxLeft, depth = kBoxFar - kWallsNear, height = kSurfaceY - kFloorY;
  const float midX = (kBoxLeft + kBoxRight) / 2, midZ = (kWallsNear + kBoxFar) / 2, midY = (kFloorY + kSurfaceY) / 2;
  const Vec3 flat{width, kWallThickness, depth};
  const Vec3 side{kWallThickness, height, depth};
  const Vec3 far{width, height, kWallThickness};
  addBoundaryModel(addBoundary(scene, "Ground", "Ground", {midX, kFloorY - kWallThickness / 2, midZ}, flat), flat, true);
  addBoundary(scene, "Shallows", "Top", {midX, kShallowsY + kWallThickness / 2, midZ}, flat).setLayer(kBulletsPassLayer);
  addBoundaryModel(addBoundary(scene, "Top", "Top", {midX, kSurfaceY + kWallThickness / 2, midZ}, flat), flat, false);
  addBoundaryModel(addBoundary(scene, "Right", "Right", {kLeftWallX - kWallThickness / 2, midY, midZ}, side), side, false);
  addBoundaryModel(addBoundary(scene, "Front", "Front", {midX, midY, kFarWallZ + kWallThickness / 2}, far), far, false);
}

// --- Hunt: attack sharks ------------------------------------------------------------------------------

// The marker over an attack shark's back, a red ring that keeps facing the player.
void addMarker(SceneObject& root) {
  SceneObject& marker = root.createChild("Marker");
  marker.transform().setLocalPosition({0, kSharkBodyRadius + 3.5f, 0});
  addAttackMarker(marker);
}

TemplateRef attackSharkTemplate(const TemplateRef& wound) {
  return makeTemplate("AttackShark", [wound](SceneObject& root) {
    root.setTag("Attack");
    addMarker(root);  // first, so that it is child 0
    addSharkModel(root, SharkLook::Attack);
    addHitReceiver(addBody(root), wound);
    addAnimator(root, Kind::Attack);
    root.add<AttackSharkMoving>();
    root.transform().setLocalScale(Vec3(kAttackScale));
  });
}

// The sharks' part of the display sits on a canvas of its own just under the display's: the panels
// that interrupt play (pause, help, the revive offer) then cover the danger icon and the timer
// instead of showing them on top.
SceneObject& displayUnder(SceneObject& hudCanvas) { return canvasUnder(hudCanvas, "SharkCanvas"); }

// The warning on the left edge of the screen, hidden until attack sharks come; it pulses while
// shown. It carries a button so that a shot in flight can hold it still with the other controls.
SceneObject& buildDangerIcon(SceneObject& canvas) {
  SceneObject& icon = control(canvas, "dangerIcon", {0.0f, 0.5f}, {110, 60}, {130, 130});
  Image& image = icon.add<Image>();
  image.setTexture(dangerIconTexture());
  image.preserveAspect = true;
  icon.add<Button>();
  auto& anim = icon.add<Animator>();
  anim.addClip(makeClip(AnimationClip("Pulse", 0.8f, true)
                            .scale("", {{0, {1, 1, 1}}, {0.4f, {1.18f, 1.18f, 1}}, {0.8f, {1, 1, 1}}},
                                   Interpolation::Smooth)));
  icon.setActive(false);
  return icon;
}

// --- Survive -----------------------------------------------------------------------------------------

// Survive sharks start 500 to 770 units out and strike at 30: at this speed each one gives the
// player eight to twelve seconds, so with the rifle's bolt cycle of about a second and a new shark
// every second a steady shooter keeps up, and a few misses let them pile in.
constexpr float kSurviveSharkSpeed = 60;

TemplateRef surviveSharkTemplate() {
  return makeTemplate("SurviveShark", [](SceneObject& root) {
    root.setTag("Survive");
    addSharkModel(root, SharkLook::Survive);
    addBody(root);  // a hit anywhere under a Survive root kills: no receiver needed
    addAnimator(root, Kind::Survive);
    root.add<SurviveShark>().moveSpeed = kSurviveSharkSpeed;
    root.transform().setLocalScale(Vec3(kSurviveScale));
  });
}

}  // namespace

void buildHuntSharks(Scene& scene, SceneObject& player, SceneObject& hudCanvas) {
  World& world = scene.world();
  buildPlayBox(scene);

  auto& spawn = world.createObject("SharkSpawn").add<SharkSpawn>();
  spawn.creatingPositions = kSharkSpawnPoints;
  const TemplateRef wound = bloodCloud();
  spawn.sharkObjects = {targetShark("BlueShark", 1.0f, 12, 20, wound),
                        targetShark("BigBlueShark", kBigTargetScale, 8, 14, wound)};

  SceneObject& icon = buildDangerIcon(displayUnder(hudCanvas));
  auto& attack = world.createObject("AttackSharkSpawnning").add<AttackSharkSpawnning>();
  attack.attackShark = attackSharkTemplate(wound);
  attack.targetPlayer = ref(player);
  attack.dangerIcon = ref(icon);
}

void buildSurviveSharks(Scene& scene, SceneObject& player, SceneObject& hudCanvas) {
  Text& timer = label(displayUnder(hudCanvas), "timerText", "0", 48, {0.5f, 1.0f}, {0, -52}, {260, 72}, true);
  timer.alignment = TextAlignment::MiddleCenter;

  // The director starts play as it is created; its first shark is due a second later, by when
  // these references are long set.
  auto& director = scene.world().createObject("SurviveGameManger").add<SurviveGameManger>();
  director.timerText = ref(timer);
  director.player = ref(player);
  director.surviveShark = surviveSharkTemplate();
}

}  // namespace ds::scenes
