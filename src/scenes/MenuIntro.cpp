/*
 * Builds the short scene of a shark rushing past a diver who then walks off over the sand, with
 * its own camera. The camera and the set are separate objects, both handed back inactive, so they
 * have to be switched on before anything moves. Each moving figure has an animator whose clips
 * bend the model while a component on the root is given the speed. Clip events, matched by name,
 * call into those components, and the integer "State" switches an animator from one clip to the
 * next. Shark events, splash positions and clip lengths all come from the same kIntro times, so
 * they shift together when those change.
 */
#include "scenes/MenuIntro.h"

#include <string>

#include "creatures/ClipAnimation.h"
#include "creatures/ClipShark.h"
#include "creatures/SniperMoving.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "scenes/Art.h"
#include "scenes/SandWalker.h"
#include "scenes/Widgets.h"
#include "scenes/art/Sea.h"

namespace ds::scenes {

namespace {

// The line the diver's walk types out.
constexpr const char* kIntroLine = "Steady, diver. The sharks are waiting.";

// The shark comes out of the blue from the left and above, across and at the viewer.
constexpr Vec3 kSharkStart{-30, 8, 45};
// Gives only a direction here, nothing in this code stops the shark at it. The way from the start
// is (40, -17, -60), about 74 units, which takes some 4.6 seconds at speed 16.
constexpr Vec3 kSharkAim{10, -9, -15};
constexpr float kSharkSpeed = 16;
constexpr float kSharkScale = 1.5f;

// The diver stands on the sand in front of the viewer and walks off along +z, slowly, as a diver
// in fins does: his walk lasts as long as the loading does.
constexpr Vec3 kHeroAt{0, kSeaFloorY, -3};
constexpr float kHeroScale = 1.8f;
constexpr float kHeroSpeed = 2.5f;
constexpr float kHeroDistance = 25;

// Where the camera ends its move: low behind the diver, looking down the sand after him.
constexpr Vec3 kCameraEnd{1.2f, -18.0f, -10};
// Euler angles in degrees, pitch first: a positive pitch looks down.
constexpr Vec3 kCameraEndTurn{6, -5, 0};
constexpr float kCameraMoveSeconds = 2.2f;

// Where the shark is at a moment of its run: the splash clouds are left there.
Vec3 sharkAt(float seconds) {
  // Uses the same start, direction and speed that buildShark gives the shark, so the clouds stay
  // on its path if any of them changes. After one second the point is about (-21.4, 4.3, 32.0).
  const Vec3 heading = normalize(kSharkAim - kSharkStart);
  return kSharkStart + heading * (kSharkSpeed * seconds);
}

// The burst hangs under the given parent, not under the shark, so the cloud stays behind where it
// was left while the shark swims on.
ParticleSystem& bubbleBurst(SceneObject& parent, const std::string& name, Vec3 at) {
  SceneObject& o = parent.createChild(name);
  o.transform().setPosition(at);
  ParticleSystem& p = o.add<ParticleSystem>();
  // The burst waits to be played by the shark's "playParticles" event; not looping, it gives one
  // cloud per play.
  p.playOnAwake = false;
  p.looping = false;
  p.duration = 0.4f;
  p.rateOverTime = 40;
  p.burstCount = 90;
  // Room for a whole play: 90 at once plus 40 a second over 0.4 seconds makes 106.
  p.maxParticles = 160;
  p.shape = EmitShape::Sphere;
  p.shapeRadius = 3.5f;
  p.lifetime = {1.6f, 3.0f};
  p.speed = {2, 7};
  p.drag = 1.2f;
  p.gravity = -1.5f;  // the bubbles rise
  p.size = {0.3f, 1.1f};
  p.endSize = 1.8f;
  p.startColor = {0.92f, 0.98f, 1.0f, 0.85f};
  p.endColor = {0.92f, 0.98f, 1.0f, 0.0f};
  p.material.texture = art::bubbleTexture();
  return p;
}

// The shark's own clips: the charge it comes in with, then the strike; their events are the
// clip's moments (splash, strike, roar, the second splash, the hand-over).
void addSharkClips(Animator& anim) {
  // The kIntro times count from the start of the run, but a clip's events count from the clip's
  // own start. That is why the strike's events below subtract kIntroStrikeAt.
  constexpr float kStrikeLength = kIntroHandOverAt - kIntroStrikeAt;
  anim.addClip(makeClip(AnimationClip("Charge", kIntroStrikeAt)
                            .rotation("Model",
                                      {{0, euler(0, -7, 0)}, {0.3f, euler(0, 7, 0)}, {0.6f, euler(0, -7, 0)},
                                       {0.9f, euler(0, 7, 0)}, {1.2f, euler(0, -7, 0)}},
                                      Interpolation::Smooth)
                            .event(kIntroSplashAt, "playParticles", 0)
                            .eventAtEnd("attackClipShark")));
  // The lunge moves the model, not the root, so it adds to the run: 3 units forward at 0.3
  // seconds, 4.5 in the world at the shark's scale of 1.5, and back by 0.8. The last turn key sits
  // at kStrikeLength, which must stay above 1.5 for the keys to remain in order.
  anim.addClip(makeClip(AnimationClip("Strike", kStrikeLength)
                            .position("Model", {{0, {0, 0, 0}}, {0.3f, {0, 0, 3}}, {0.8f, {0, 0, 0}}}, Interpolation::Smooth)
                            .rotation("Model",
                                      {{0, Quat{1, 0, 0, 0}},
                                       {0.3f, euler(-28, 0, 0)},
                                       {0.8f, Quat{1, 0, 0, 0}},
                                       {1.5f, euler(0, 40, 25)},
                                       {kStrikeLength, euler(0, 80, 40)}},
                                      Interpolation::Smooth)
                            .event(kIntroRoarAt - kIntroStrikeAt, "sharkRoaring")
                            .event(kIntroTurnAt - kIntroStrikeAt, "playParticles", 1)
                            .eventAtEnd("makeMove")));
  // State 5 means the strike on this animator and the walk on the diver's; the two animators are
  // separate.
  anim.whenInteger("State", 5, "Strike", 0.1f);
}

SceneObject& buildShark(SceneObject& set, SceneObject& hero, SceneObject& camera) {
  SceneObject& shark = set.createChild("ClipShark");
  shark.transform().setPosition(kSharkStart);
  shark.transform().setRotation(lookRotation(kSharkAim - kSharkStart, {0, 1, 0}));
  shark.transform().setLocalScale(Vec3(kSharkScale));
  addSharkModel(shark, SharkLook::Attack);
  Animator& anim = shark.add<Animator>();
  addSharkClips(anim);

  ClipShark& clip = shark.add<ClipShark>();
  clip.move = true;
  clip.moveSpeed = kSharkSpeed;
  clip.hero = ref(hero);
  clip.mainCamera = ref(camera);
  // The order matters: the number carried by a "playParticles" event picks the cloud, 0 for the
  // first splash and 1 for the one at the turn.
  clip.P = {ref(bubbleBurst(set, "Splash0", sharkAt(kIntroSplashAt))),
            ref(bubbleBurst(set, "Splash1", sharkAt(kIntroTurnAt)))};
  ClipAnimation& strike = shark.add<ClipAnimation>();
  strike.sharkAnimator = ref(anim);

  // The handler names must match the event names in addSharkClips. An event without a whole number
  // plays cloud 0.
  anim.on("playParticles", [&clip](const Value& index) { clip.playParticles(index.is_number_integer() ? index.get<int>() : 0); });
  anim.on("sharkRoaring", [&clip] { clip.sharkRoaring(); });
  anim.on("makeMove", [&clip] { clip.makeMove(); });
  anim.on("attackClipShark", [&strike] { strike.attackClipShark(); });
  return shark;
}

// The diver's stand and walk: the legs swing from the hips, the body bobs with each step.
void addHeroClips(Animator& anim, ParticleSystem& sand) {
  anim.addClip(makeClip(AnimationClip("Stand", 2.4f, true)
                            .position("Model", {{0, {0, 0, 0}}, {1.2f, {0, 0.02f, 0}}, {2.4f, {0, 0, 0}}},
                                      Interpolation::Smooth)));
  const Quat ahead = euler(-26, 0, 0), behind = euler(22, 0, 0);
  // The legs use the same two poses half a stride apart, swapping at 0.55 of 1.1 seconds. The
  // first and last keys of each track are equal, so the loop closes without a jerk.
  anim.addClip(makeClip(AnimationClip("Walk", 1.1f, true)
                            .rotation("Model/LegL", {{0, ahead}, {0.55f, behind}, {1.1f, ahead}}, Interpolation::Smooth)
                            .rotation("Model/LegR", {{0, behind}, {0.55f, ahead}, {1.1f, behind}}, Interpolation::Smooth)
                            .rotation("Model/Body",
                                      {{0, euler(0, 0, 3)}, {0.55f, euler(0, 0, -3)}, {1.1f, euler(0, 0, 3)}},
                                      Interpolation::Smooth)
                            .event(0, "stirSand")));
  anim.whenInteger("State", 5, "Walk", 0.2f);
  anim.whenInteger("State", 6, "Stand", 0.3f);
  anim.on("stirSand", [&sand] { sand.Play(); });
}

// A child of the diver, so the puffs' source goes along with him. His scale of 1.8 applies to the
// offset too: 0.15 up becomes 0.27 in the world.
ParticleSystem& sandPuffs(SceneObject& hero) {
  SceneObject& o = hero.createChild("WalkParticles");
  o.transform().setLocalPosition({0, 0.15f, -0.2f});
  o.transform().setLocalEulerAngles({-90, 0, 0});  // up off the sand
  ParticleSystem& p = o.add<ParticleSystem>();
  p.playOnAwake = false;
  p.rateOverTime = 9;
  // Well above the need: 9 a second living at most 2.6 seconds is about 23 at once.
  p.maxParticles = 80;
  p.shape = EmitShape::Cone;
  p.coneAngle = 55;
  p.shapeRadius = 0.3f;
  p.lifetime = {1.4f, 2.6f};
  p.speed = {0.4f, 1.2f};
  p.drag = 1.5f;
  p.gravity = 0.15f;  // the sand settles again
  p.size = {0.4f, 0.9f};
  p.endSize = 2.6f;
  p.startColor = {0.86f, 0.8f, 0.64f, 0.55f};
  p.endColor = {0.86f, 0.8f, 0.64f, 0.0f};
  return p;
}

SceneObject& buildHero(SceneObject& set, SceneObject& canvas) {
  SceneObject& hero = set.createChild("Hero");
  hero.transform().setPosition(kHeroAt);
  hero.transform().setLocalScale(Vec3(kHeroScale));
  addDiverModel(hero);
  SandWalker& feet = hero.add<SandWalker>();
  // Looks the model up by name, so addDiverModel has to come first.
  feet.model = ref(hero.find("Model"));
  feet.bedY = kSeaFloorY;
  ParticleSystem& sand = sandPuffs(hero);
  addHeroClips(hero.add<Animator>(), sand);

  SniperMoving& walk = hero.add<SniperMoving>();
  walk.speed = kHeroSpeed;
  walk.distance = kHeroDistance;
  // Both labels belong to the canvas, not the set, so hiding the set does not hide them; this one
  // starts empty and therefore shows nothing.
  Text& shown = label(canvas, "displayText", "", 40, {0.5f, 0.0f}, {0, 196}, {1100, 60}, true);
  shown.alignment = TextAlignment::MiddleCenter;
  Text& line = label(canvas, "inputText", kIntroLine, 40, {0.5f, 0.0f}, {0, 196}, {1100, 60}, true);
  line.object().setActive(false);  // holds the line; only the typed part shows
  walk.displayText = ref(shown);
  walk.inputText = ref(line);
  walk.walkParticles = ref(sand);
  return hero;
}

SceneObject& buildCamera(Scene& scene, Vec3 at, Vec3 turn) {
  SceneObject& o = scene.world().createObject("IntroCamera");
  o.transform().setPosition(at);
  o.transform().setEulerAngles(turn);
  Camera& camera = o.add<Camera>();
  camera.fieldOfView = 55;
  camera.depth = 1;
  Animator& anim = o.add<Animator>();
  // A single key keeps the camera at the given pose until State becomes 1. The move starts from
  // that same pose, so there is no jump between the two.
  anim.addClip(makeClip(AnimationClip("Hold", 1, true).position("", {{0, at}}).rotation("", {{0, euler(turn)}})));
  anim.addClip(makeClip(AnimationClip("Move", kCameraMoveSeconds)
                            .position("", {{0, at}, {kCameraMoveSeconds, kCameraEnd}}, Interpolation::Smooth)
                            .rotation("", {{0, euler(turn)}, {kCameraMoveSeconds, euler(kCameraEndTurn)}},
                                      Interpolation::Smooth)));
  anim.whenInteger("State", 1, "Move", 0.0f);
  o.setActive(false);
  return o;
}

}  // namespace

// The camera and the diver are built before the shark because the shark's component keeps
// references to both. The camera stands outside the set, so each is switched on by itself.
IntroParts buildIntroClip(Scene& scene, SceneObject& canvas, Vec3 cameraAt, Vec3 cameraTurn) {
  SceneObject& camera = buildCamera(scene, cameraAt, cameraTurn);
  SceneObject& set = scene.world().createObject("loadingEnvironment");
  SceneObject& hero = buildHero(set, canvas);
  buildShark(set, hero, camera);
  set.setActive(false);
  return IntroParts{camera, set};
}

}  // namespace ds::scenes
