// The shooting piece of a game scene: the player with its character body, the view camera and the
// gun-view camera, the rifle with its clips and sounds, the touch controls (fire, zoom, the scope
// overlay and the zoom knob), the bullet template and the action camera. Hunt and Survive get the
// same piece.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>  // Required for: the knob's ridges placed round its rim

#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Texture.h"
#include "scenes/Art.h"
#include "scenes/BulletSetup.h"
#include "scenes/Layers.h"
#include "scenes/SceneParts.h"
#include "scenes/ShownWith.h"
#include "scenes/Widgets.h"
#include "shooting/AS_ActionCamera.h"
#include "shooting/FPSController.h"
#include "shooting/FPSInputControllerMobile.h"
#include "shooting/Gun.h"
#include "shooting/GunHanddle.h"
#include "shooting/KnobMoving.h"
#include "shooting/LookOptions.h"

namespace ds::scenes {

namespace {


// The scope's steps, widest first: the zoom control raises the scope to the first, and each of the
// knob's seven bands steps one further.
const std::vector<float> kZoomFOVLists = {40, 30, 24, 18, 14, 10, 7, 5};
const std::vector<int> kKnobBands = {1, 2, 3, 4, 5, 6, 7};

// The interface camera looks at the knob from a stage of its own, far from the sea, so that no
// bullet, shark or camera test of the game ever meets it. It is orthographic, 10 units tall: at the
// 1280 x 720 design size a unit is 72 pixels.
const Vec3 kKnobStage{0.0f, -2000.0f, 0.0f};
constexpr float kStageHalfHeight = 5.0f;
constexpr float kUnitPixels = 72.0f;     // at the 720-pixel design height
constexpr float kKnobFromRight = 145.0f / kUnitPixels;  // in line with the fire and zoom controls
const Vec3 kKnobAt{0.0f, 1.6f, 6.0f};    // above the zoom control; x follows the screen's right edge
constexpr float kKnobRadius = 0.7f;
constexpr float kKnobWidth = 0.7f;
constexpr float kKnobAxleYaw = 65.0f;    // the axle runs across the screen, turned 25 degrees toward us
constexpr float kKnobRest = 350.0f;      // degrees about its axle: the widest zoom step

void setLayerBelow(SceneObject& o, int layer) {
  o.setLayer(layer);
  for (size_t i = 0; i < o.childCount(); ++i) setLayerBelow(*o.child(i), layer);
}

MeshRenderer& show(SceneObject& o, Mesh mesh, Color color) {
  MeshRenderer& r = o.add<MeshRenderer>();
  r.mesh = shareMesh(std::move(mesh));
  r.material.color = color;
  return r;
}

// --- the rifle's sounds, synthesized ---------------------------------------------------------------

constexpr int kRate = 22050;

// A small fixed noise source, so that the sounds are the same on every run and take nothing from
// the game's seeded draws.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// Short metallic clicks at the given moments: a decaying burst of noise over a ringing tone.
AudioClipRef clicks(const char* name, std::vector<float> at, float length, float pitch, Log& log) {
  std::vector<float> samples(static_cast<size_t>(length * kRate));
  Noise noise;
  for (size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    float s = 0;
    for (const float start : at) {
      const float u = t - start;
      if (u < 0) continue;
      const float env = std::exp(-u * 90.0f);
      s += env * (0.6f * noise.next() + 0.5f * std::sin(2.0f * 3.14159265f * pitch * u));
    }
    samples[i] = 0.7f * s;
  }
  return AudioClip::fromSamples(name, samples, 1, kRate, log);
}

AudioClipRef gunfire(Log& log) {
  std::vector<float> samples(static_cast<size_t>(0.7f * kRate));
  Noise noise;
  float low = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    low += (noise.next() - low) * 0.08f;  // the muffled roll of the shot in the water
    const float crack = noise.next() * std::exp(-t * 40.0f);
    const float thump = std::sin(2.0f * 3.14159265f * 60.0f * t * (1.0f - t)) * std::exp(-t * 9.0f);
    samples[i] = 0.55f * crack + 0.6f * thump + 1.6f * low * std::exp(-t * 5.0f);
  }
  return AudioClip::fromSamples("gunfire", samples, 1, kRate, log);
}

// --- the rifle's clips ------------------------------------------------------------------------------

// The clips move the model and its bolt, never the gun's own object, which the gun bobs itself.
void addRifleClips(ClipPlayer& clips, Vec3 boltRest) {
  const Vec3 rest{0.0f};
  const Quat still{1.0f, 0.0f, 0.0f, 0.0f};
  clips.addClip(makeClip(AnimationClip("Idle")
                             .position("Model", {{0, rest}})
                             .rotation("Model", {{0, still}})
                             .position("Model/Bolt", {{0, boltRest}})
                             .rotation("Model/Bolt", {{0, still}})));
  // The kick: back and up, and settling.
  clips.addClip(makeClip(AnimationClip("Shoot", 0.3f)
                             .position("Model", {{0, rest}, {0.04f, {0, 0.02f, -0.09f}}, {0.3f, rest}},
                                       Interpolation::Smooth)
                             .rotation("Model", {{0, still}, {0.04f, euler(-6, 0, 0)}, {0.3f, still}},
                                       Interpolation::Smooth)));
  // The bolt: handle up, back (the case flies at 35 %), forward, down; the cycle ends past 90 %.
  const Vec3 back = boltRest + Vec3(0, 0, -0.12f);
  clips.addClip(makeClip(AnimationClip("Bolt", 0.9f)
                             .rotation("Model/Bolt", {{0, still}, {0.15f, euler(0, 0, 70)}, {0.65f, euler(0, 0, 70)},
                                                      {0.8f, still}},
                                       Interpolation::Smooth)
                             .position("Model/Bolt", {{0.15f, boltRest}, {0.32f, back}, {0.5f, back}, {0.65f, boltRest}},
                                       Interpolation::Smooth)
                             .rotation("Model", {{0, still}, {0.3f, euler(0, 0, -8)}, {0.85f, still}},
                                       Interpolation::Smooth)));
  // The reload: the rifle dips and turns to take the magazine, then comes back; it ends past 80 %.
  clips.addClip(makeClip(AnimationClip("Reload", 1.6f)
                             .position("Model", {{0, rest}, {0.35f, {0, -0.28f, -0.05f}}, {1.05f, {0, -0.28f, -0.05f}},
                                                 {1.25f, rest}},
                                       Interpolation::Smooth)
                             .rotation("Model", {{0, still}, {0.35f, euler(15, 0, 35)}, {1.05f, euler(15, 0, 35)},
                                                 {1.25f, still}},
                                       Interpolation::Smooth)));
}

// --- templates the rifle copies ------------------------------------------------------------------------

TemplateRef shellTemplate() {
  return makeTemplate("Shell", [](SceneObject& root) {
    SceneObject& model = root.createChild("Case");
    model.transform().setLocalPosition({0, 0, -0.025f});
    show(model, cylinderMesh(0.012f, 0.05f, 8), {0.85f, 0.65f, 0.3f, 1}).material.emission = 0.2f;
    setLayerBelow(root, kGunLayer);
    root.add<RigidBody>().mass = 0.02f;  // light, so the bolt's push throws it clear
  });
}

TemplateRef muzzleFlashTemplate() {
  return makeTemplate("MuzzleFX", [](SceneObject& root) {
    SceneObject& flash = root.createChild("Flash");
    MeshRenderer& r = show(flash, sphereMesh(0.05f, 10, 6), {1.0f, 0.8f, 0.45f, 1});
    r.material.blend = BlendMode::Additive;
    r.material.lit = false;
    r.material.fogged = false;
    setLayerBelow(root, kGunLayer);
    // A flash is a blink; the rifle clears the object away later.
    root.add<ClipPlayer>().addClip(makeClip(
        AnimationClip("Flash", 0.08f).scale("Flash", {{0, {1.2f, 1.2f, 3.0f}}, {0.08f, {0, 0, 0}}})));
  });
}

// --- the player -----------------------------------------------------------------------------------------

struct PlayerParts {
  SceneObject* player = nullptr;
  Camera* view = nullptr;
  Camera* gunView = nullptr;
  Gun* gun = nullptr;
  FPSInputControllerMobile* controls = nullptr;
  Camera* ui = nullptr;  // the interface camera of the knob and the scope
};

Gun& buildRifle(SceneObject& gunView, World& world) {
  SceneObject& o = gunView.createChild("Gun");
  o.transform().setLocalPosition({0.24f, -0.27f, 0.5f});
  o.transform().setLocalEulerAngles({0, -4, 0});  // the muzzle toward the middle of the view
  const RifleParts parts = addRifleModel(o);
  parts.muzzle->setName("MuzzlePoint");
  SceneObject& shellSpawn = parts.bolt->parent()->createChild("ShellSpawn");
  shellSpawn.transform().setLocalPosition(parts.bolt->transform().localPosition() + Vec3(0.05f, 0.02f, 0));
  setLayerBelow(o, kGunLayer);

  addRifleClips(o.add<ClipPlayer>(), parts.bolt->transform().localPosition());
  o.add<AudioSource>();
  Gun& gun = o.add<Gun>();
  gun.Bullets = bulletTemplate();
  gun.Shell = shellTemplate();
  gun.ShellSpawn = ref(shellSpawn);
  gun.MuzzlePoint = ref(parts.muzzle);
  gun.MuzzleFX = muzzleFlashTemplate();
  gun.ZoomFOVLists = kZoomFOVLists;
  gun.CrosshairImg = crossHairTexture();
  Log& log = world.log();
  gun.SoundGunFire = gunfire(log);
  gun.SoundBoltStart = clicks("bolt_open", {0.0f, 0.16f}, 0.35f, 2400, log);
  gun.SoundBoltEnd = clicks("bolt_close", {0.0f, 0.07f}, 0.25f, 1800, log);
  gun.SoundReloadStart = clicks("magazine_out", {0.0f, 0.2f, 0.26f}, 0.5f, 1200, log);
  gun.SoundReloadEnd = clicks("magazine_in", {0.0f, 0.1f}, 0.3f, 1500, log);
  return gun;
}

PlayerParts buildPlayer(World& world) {
  PlayerParts p;
  SceneObject& player = world.createObject("Player");
  player.setTag("Player");  // bullets pass through the player's own body
  player.setLayer(kPlayerLayer);
  player.add<CharacterBody>();
  player.add<AudioListener>();  // on the player, not a camera, so the bullet cam leaves the ears on
  // The touch controls come before the look controller, so a drag turns the view in its own frame.
  p.controls = &player.add<FPSInputControllerMobile>();
  FPSController& look = player.add<FPSController>();
  player.add<LookOptions>();  // the player's look sensitivity and inverted look
  GunHanddle& holder = player.add<GunHanddle>();
  p.player = &player;

  SceneObject& viewObject = player.createChild("FPSCamera");
  viewObject.transform().setLocalPosition({0, 0.6f, 0});
  Camera& view = viewObject.add<Camera>();
  view.cullingMask = Camera::kAllLayers & ~layerBit(kGunLayer) & ~layerBit(kKnobLayer);
  p.view = &view;

  // The rifle has a camera of its own, so it keeps its size while the scope narrows the view.
  SceneObject& gunViewObject = viewObject.createChild("GunView");
  Camera& gunView = gunViewObject.add<Camera>();
  gunView.depth = 1;
  gunView.clearFlags = CameraClear::DepthOnly;
  gunView.cullingMask = layerBit(kGunLayer);
  gunView.fieldOfView = 55;
  gunView.nearClipPlane = 0.05f;
  gunView.farClipPlane = 20;
  p.gunView = &gunView;
  p.gun = &buildRifle(gunViewObject, world);

  look.FPSCamera = ref(view);
  look.GunView = ref(gunView);
  holder.FPScamera = ref(view);
  return p;
}

// --- the controls on the screen -------------------------------------------------------------------------

SceneObject& roundButton(SceneObject& canvas, const std::string& name, const std::string& caption, Vec2 position,
                         float size, Color color, std::function<void()> onClick) {
  SceneObject& b = button(canvas, name, caption, {1.0f, 0.0f}, position, {size, size}, color, std::move(onClick));
  b.get<Image>()->cornerRadius = size / 2;
  return b;
}

// The fire and zoom controls sit on a canvas of their own under the display's: the panels that
// interrupt play (pause, help, the revive offer, game over) then cover them and keep their taps.
void buildControls(SceneObject& hudCanvas, PlayerParts& p) {
  SceneObject& canvasObject = canvasUnder(hudCanvas, "ShootingCanvas");

  const Ref<FPSInputControllerMobile> controls = ref(p.controls);
  roundButton(canvasObject, "fireButton", "FIRE", {-50, 50}, 190, look::kAccent, [controls] {
    if (FPSInputControllerMobile* c = controls.get()) c->fireButtonClicked();
  });
  roundButton(canvasObject, "zoomButton", "ZOOM", {-85, 265}, 120, look::kQuiet, [controls] {
    if (FPSInputControllerMobile* c = controls.get()) c->zoomButtonClicked();
  });
}

// --- the interface camera's stage: the scope and the zoom knob --------------------------------------------

// A flat picture facing the interface camera.
MeshRenderer& card(SceneObject& parent, const char* name, Vec2 size, Vec3 at, Color color, TextureRef texture = {}) {
  SceneObject& o = parent.createChild(name);
  o.transform().setLocalPosition(at);
  Mesh quad;
  const Vec2 h = size * 0.5f;
  addQuad(quad, {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, {0, 0, -1});
  MeshRenderer& r = show(o, std::move(quad), color);
  r.material.texture = std::move(texture);
  r.material.blend = r.material.texture || color.a < 1 ? BlendMode::Transparent : BlendMode::Opaque;
  r.material.lit = false;
  r.material.fogged = false;
  return r;
}

// A see-through card's picture split over a grid of cells into the cells that are black
// throughout and the rest. Each cell's test takes in the texels round it too, which the smoothed
// picture blends in at its edge.
struct CardParts {
  Mesh black, pictured;  // each in the card's own place: a square of side 1 about its centre
};

CardParts splitCard(const Texture& picture) {
  constexpr int kCells = 64;
  CardParts parts;
  const int w = picture.width, h = picture.height;
  const std::vector<uint8_t>& rgba = picture.pixels();
  if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4 || w < kCells || h < kCells) {
    addQuad(parts.pictured, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return parts;
  }
  const auto black = [&](int x, int y) {
    x = (x % w + w) % w;  // the picture repeats, as the card samples it
    y = (y % h + h) % h;
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
  };
  // The picture's rows run top first, the card's v from its bottom.
  const auto allBlack = [&](int cx, int cy) {
    const int x0 = cx * w / kCells, x1 = (cx + 1) * w / kCells;
    const int y0 = (kCells - 1 - cy) * h / kCells, y1 = (kCells - cy) * h / kCells;
    for (int y = y0 - 1; y <= y1; ++y)
      for (int x = x0 - 1; x <= x1; ++x)
        if (!black(x, y)) return false;
    return true;
  };
  for (int cy = 0; cy < kCells; ++cy)
    for (int cx = 0; cx < kCells;) {
      const bool k = allBlack(cx, cy);
      int end = cx + 1;
      while (end < kCells && allBlack(end, cy) == k) ++end;  // a row's run of one kind is one quad
      const float u0 = static_cast<float>(cx) / kCells, u1 = static_cast<float>(end) / kCells;
      const float v0 = static_cast<float>(cy) / kCells, v1 = static_cast<float>(cy + 1) / kCells;
      Mesh& m = k ? parts.black : parts.pictured;
      const auto at = [](float u, float v) { return Vec3(u - 0.5f, v - 0.5f, 0); };
      const uint32_t first = static_cast<uint32_t>(m.positions.size());
      const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      for (const Vec2& uv : uvs) {
        m.positions.push_back(at(uv.x, uv.y));
        m.normals.emplace_back(0, 0, -1);
        m.uvs.push_back(uv);
      }
      m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
      cx = end;
    }
  return parts;
}

// The scope: a clear disc as tall as the screen with black beyond it at the sides, and the red
// posts of the cross hair. It is the gun's overlay too, so it shows exactly while zoomed. It is
// drawn by the interface camera behind the knob, so the knob stays in sight and in reach.
// The see-through picture covers only the glass: the black of its corners, beyond the disc, is
// part of the opaque shade at the side, so that the sea is not drawn behind it nor blended over.
SceneObject& buildScope(SceneObject& stage) {
  SceneObject& scope = stage.createChild("zoomBackground");
  scope.transform().setLocalPosition({0, 0, 12});
  const float h = 2 * kStageHalfHeight;
  static const CardParts parts = splitCard(*scopeTexture());
  MeshRenderer& glass = card(scope, "Scope", {h, h}, {0, 0, 0}, {1, 1, 1, 1}, scopeTexture());
  Mesh pictured = parts.pictured;
  for (Vec3& p : pictured.positions) p *= Vec3(h, h, 1);
  glass.mesh = shareMesh(std::move(pictured));
  MeshRenderer& left = card(scope, "LeftShade", {4 * h, h}, {-2.5f * h, 0, 0}, {0, 0, 0, 1});
  Mesh shade = *left.mesh;
  appendMesh(shade, parts.black, glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(2.5f * h, 0, 0)), glm::vec3(h, h, 1)));
  left.mesh = shareMesh(std::move(shade));
  card(scope, "RightShade", {4 * h, h}, {2.5f * h, 0, 0}, {0, 0, 0, 1});
  card(scope, "CrossHair", {h / 6, h / 6}, {0, 0, -0.1f}, {1.0f, 0.25f, 0.2f, 0.9f}, crossHairTexture());
  scope.setActive(false);
  return scope;
}

// The zoom knob: a ridged thumbwheel turning about an axle that runs across the screen, turned a
// little toward the player so its face shows, with an orange mark on one ridge.
Mesh knobMesh() {
  Mesh wheel = cylinderMesh(kKnobRadius, kKnobWidth, 24);
  for (int i = 0; i < 12; ++i) {
    glm::mat4 m = glm::rotate(glm::mat4(1.0f), static_cast<float>(i) * 30.0f * kDeg2Rad, glm::vec3(0, 0, 1));
    m = glm::translate(m, glm::vec3(0, kKnobRadius, kKnobWidth / 2));
    appendMesh(wheel, boxMesh({0.14f, 0.1f, kKnobWidth * 0.9f}), m);
  }
  Mesh centred;
  appendMesh(centred, wheel, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -kKnobWidth / 2)));
  flatShade(centred);
  paintMesh(centred, [](Vec3 at, Vec3 normal) {
    if (std::abs(normal.z) > 0.9f) return Color{0.3f, 0.33f, 0.38f, 1};  // the wheel's face
    if (std::hypot(at.x, at.y) < kKnobRadius + 0.005f) return Color{0.12f, 0.13f, 0.15f, 1};
    return at.y > 0 && std::abs(at.x) < 0.08f ? look::kAccent : Color{0.72f, 0.74f, 0.78f, 1};
  });
  return centred;
}

void buildKnobStage(World& world, PlayerParts& p) {
  SceneObject& stage = world.createObject("ZoomKnobStage");
  stage.transform().setPosition(kKnobStage);
  SceneObject& cameraObject = stage.createChild("UICamera");
  Camera& camera = cameraObject.add<Camera>();
  camera.orthographic = true;
  camera.orthographicSize = kStageHalfHeight;
  camera.depth = 2;
  camera.clearFlags = CameraClear::DepthOnly;
  camera.cullingMask = layerBit(kKnobLayer);
  camera.nearClipPlane = 0.1f;
  camera.farClipPlane = 20;
  p.ui = &camera;
  // The camera draws by itself: the knob is pressed through the cameras that do. So the touch
  // controls' foreground camera, rendered by hand over the others, is left empty; it would only
  // draw the same picture a second time.

  // The knob keeps to the right edge of the screen the scene is built for.
  const Vec2 screen = Canvas::screenSize(world);
  const float aspect = screen.x > 0 && screen.y > 0 ? screen.x / screen.y : 16.0f / 9.0f;
  const Vec3 knobAt = kKnobAt + Vec3(kStageHalfHeight * aspect - kKnobFromRight, 0, 0);

  SceneObject& scope = buildScope(stage);
  p.controls->zoomUIBackImage = ref(scope);
  p.gun->zoomLence = ref(scope);

  // The knob and its housing come and go with the zoom control.
  SceneObject& group = stage.createChild("KnobGroup");
  card(group, "KnobHousing", {kKnobWidth + 0.8f, 2 * kKnobRadius + 0.4f}, knobAt + Vec3(0, 0, 1.5f),
       {0.06f, 0.11f, 0.24f, 1});
  SceneObject& knob = group.createChild("zoomKnob");
  knob.transform().setLocalPosition(knobAt);
  // The knob's own z axis is its axle; it rests at 350 degrees about it.
  knob.transform().setLocalEulerAngles({0, kKnobAxleYaw, kKnobRest});
  MeshRenderer& wheel = show(knob, knobMesh(), {1, 1, 1, 1});
  wheel.material.lit = false;
  wheel.material.fogged = false;
  knob.add<SphereCollider>().radius = kKnobRadius + 0.2f;
  knob.add<KnobMoving>().keys = kKnobBands;
  setLayerBelow(stage, kKnobLayer);
}

}  // namespace

SceneObject& buildShooting(Scene& scene, SceneObject& hudCanvas, GameMode) {
  World& world = scene.world();
  PlayerParts parts = buildPlayer(world);
  buildControls(hudCanvas, parts);
  buildKnobStage(world, parts);
  ShownWith& knobShown = world.createObject("KnobShownWithZoom").add<ShownWith>();
  knobShown.leader = ref(scene.find("zoomButton"));
  knobShown.follower = ref(scene.find("KnobGroup"));
  // The bullet cam gives the view back to these two when it is done.
  SceneObject& action = buildActionCamera(scene, *parts.player);
  if (AS_ActionCamera* camera = action.get<AS_ActionCamera>()) {
    if (!camera->FPSCamera) camera->FPSCamera = ref(parts.view);
    if (!camera->UICamera) camera->UICamera = ref(parts.ui);
  }
  return *parts.player;
}

}  // namespace ds::scenes
