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

// Spawn points out in front, 150 to 250 units away and above the floor, where a player sees the
// sharks without the scope. A shark turns to face the player here and swims in until the unseen
// wall in front of the player turns it away.
const std::vector<Vec3> kSharkSpawnPoints = {
    {-120, 40, 210}, {-40, 60, 250}, {30, 30, 170}, {110, 50, 230},
    {150, 70, 190},  {-160, 25, 160}, {70, 20, 150}, {-70, 55, 180},
};

// How far ahead a shark looks for the walls that turn it. A turn has swung a shark's heading past
// level within a quarter of a second, in which it swims 5 units at most: so 30 units ahead is
// enough to turn before it meets a wall. Any longer and it spends its time in turns: a turn runs
// for seconds whatever it meets, and a shark that looks far ahead meets the next wall as soon as
// one ends, between floor and shallows most of all.
constexpr int kSharkLookAhead = 30;

TemplateRef targetShark(const char* name, float scale, float minSpeed, float maxSpeed, const TemplateRef& wound) {
  return makeTemplate(name, [scale, minSpeed, maxSpeed, wound](SceneObject& root) {
    root.setTag("Shark");
    addSharkModel(root, SharkLook::Target);
    addHitReceiver(addBody(root), wound);
    addAnimator(root, Kind::Target);
    auto& moving = root.add<SharkMoving>();
    moving.minMoveSpeed = minSpeed;
    moving.maxMoveSpeed = maxSpeed;
    moving.playerSensor = kSharkLookAhead;
    root.transform().setLocalScale(Vec3(scale));
  });
}

// --- Hunt: the play box -----------------------------------------------------------------------------

// Sharks are removed beyond x -770 and 720, y -310, z -40 and 590; the tagged walls sit inside that
// box. A shark swims to and fro across the view between the wall on the player's left, which sends
// it back toward +x, and the one on the right, which sends it back toward -x; the sand bank turns it
// up and the shallows down, both toward -x. Its first turn is at the unseen wall in front of the
// player. Every turn points it across the water, at right angles to the player's line of sight,
// but a turn that reverses it swings it through the direction it came from, toward the player, by
// a few units: so the unseen guards beside the player keep a shark that has crept in past the
// wall in front from swimming across in front of the player, and it leaves the box behind the
// player at the side instead.
constexpr float kBoxLeft = -770, kBoxRight = 720, kBoxFar = 590;
constexpr float kFloorY = kSeaFloorY;  // the sand the player's hide sits on
constexpr float kSurfaceY = kSeaSurfaceY;
// A turn up runs for longer than a turn down, and no other wall turns a shark while one runs: a
// turn up carries a shark about 65 units higher at most, a turn down about 40 units lower. The
// upright walls turn a shark up below kTurnUpBelowY and down above it, so no turn that starts at
// one carries a shark out of the water. The shallows that turn sharks down lie an unseen 60 units
// under the surface the player sees, which is tagged the same and catches any that go on through;
// a shark turns up off an unseen sand bank 10 units above the sand, so that one whose turn fights
// a random turn that points it down still turns before it reaches the sand. The more water there
// is between sand bank and shallows, the longer a shark swims free between two turns.
constexpr float kShallowsY = 110;
constexpr float kSandBankY = kSeaFloorY + 10;
constexpr float kTurnUpBelowY = 60;
constexpr float kLeftWallX = -260, kRightWallX = 260;
// Sharks look 30 units ahead, so they turn about 130 units out in front and stay about as far
// out, where the view is wide enough to show them between the walls.
constexpr float kNearWallZ = 100;
constexpr float kGuardX = 100;  // the guards beside the player, either side
constexpr float kFarWallZ = 560;
constexpr float kWallThickness = 10;
// The floor, the surface and the side walls reach on behind the player: they close the water the
// player sees at the sides.
constexpr float kWallsNear = -1000;

SceneObject& addBoundary(Scene& scene, const std::string& name, const char* tag, Vec3 centre, Vec3 size) {
  SceneObject& wall = scene.world().createObject(name);
  wall.setTag(tag);
  wall.transform().setPosition(centre);
  wall.add<BoxCollider>().size = size;
  return wall;
}

// The walls no player sees lie on a layer the bullets' hit rays pass through (kBulletsPassLayer),
// so that a shot at a shark beyond one is not stopped by nothing visible.
void unseen(SceneObject& wall) { wall.setLayer(kBulletsPassLayer); }

// An upright wall from x[0] to x[1] and z[0] to z[1] that turns a shark back toward -x, up below
// kTurnUpBelowY and down above it; answers its lower part.
SceneObject& wallTowardMinusX(Scene& scene, const std::string& name, Vec2 x, Vec2 z, bool seen) {
  const float lowHeight = kTurnUpBelowY - kFloorY, highHeight = kSurfaceY - kTurnUpBelowY;
  const Vec2 mid{(x[0] + x[1]) / 2, (z[0] + z[1]) / 2};
  const Vec2 size{x[1] - x[0], z[1] - z[0]};
  SceneObject& low = addBoundary(scene, name, "Ground", {mid[0], kFloorY + lowHeight / 2, mid[1]},
                                 {size[0], lowHeight, size[1]});
  SceneObject& high = addBoundary(scene, name + "Above", "Top", {mid[0], kTurnUpBelowY + highHeight / 2, mid[1]},
                                  {size[0], highHeight, size[1]});
  if (!seen) {
    unseen(low);
    unseen(high);
  }
  return low;
}

void buildPlayBox(Scene& scene) {
  const float width = kBoxRight - kBoxLeft, depth = kBoxFar - kWallsNear, height = kSurfaceY - kFloorY;
  const float midX = (kBoxLeft + kBoxRight) / 2, midZ = (kWallsNear + kBoxFar) / 2, midY = (kFloorY + kSurfaceY) / 2;
  const Vec3 flat{width, kWallThickness, depth};
  const Vec3 side{kWallThickness, height, depth};
  const Vec3 across{width, height, kWallThickness};
  addBoundaryModel(addBoundary(scene, "Ground", "Ground", {midX, kFloorY - kWallThickness / 2, midZ}, flat), flat, true);
  // A thin one, well clear of the crab that walks the sand under it.
  const Vec3 bank{width, 4, depth};
  unseen(addBoundary(scene, "SandBank", "Ground", {midX, kSandBankY - bank.y / 2, midZ}, bank));
  unseen(addBoundary(scene, "Shallows", "Top", {midX, kShallowsY + kWallThickness / 2, midZ}, flat));
  addBoundaryModel(addBoundary(scene, "Top", "Top", {midX, kSurfaceY + kWallThickness / 2, midZ}, flat), flat, false);
  addBoundaryModel(addBoundary(scene, "Right", "Right", {kLeftWallX - kWallThickness / 2, midY, midZ}, side), side, false);
  SceneObject& right = wallTowardMinusX(scene, "RightWall", {kRightWallX, kRightWallX + kWallThickness}, {kWallsNear, kBoxFar}, true);
  addBoundaryModel(right, side, false);
  addBoundaryModel(addBoundary(scene, "Front", "Front", {midX, midY, kFarWallZ + kWallThickness / 2}, across), across,
                   false);

  // In front of the player, and beside the player behind it.
  wallTowardMinusX(scene, "NearWall", {kBoxLeft, kBoxRight}, {kNearWallZ - kWallThickness, kNearWallZ}, false);
  wallTowardMinusX(scene, "LeftGuard", {-kGuardX - kWallThickness, -kGuardX}, {kWallsNear, kNearWallZ - kWallThickness}, false);
  unseen(addBoundary(scene, "RightGuard", "Right", {kGuardX + kWallThickness / 2, midY, (kWallsNear + kNearWallZ - kWallThickness) / 2},
                     {kWallThickness, height, kNearWallZ - kWallThickness - kWallsNear}));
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
