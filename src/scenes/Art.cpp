#include "scenes/Art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/art/Models.h"
#include "scenes/art/Sea.h"

namespace ds::scenes {

namespace {

SceneObject& part(SceneObject& parent, const char* name) {
  SceneObject& o = parent.createChild(name);
  o.setLayer(parent.layer());
  return o;
}

MeshRenderer& show(SceneObject& parent, const char* name, MeshRef mesh) {
  MeshRenderer& r = part(parent, name).add<MeshRenderer>();
  r.mesh = std::move(mesh);
  return r;
}

// The open sea's floor or surface (a root object of the scene named so), if buildSea made one.
SceneObject* openSea(SceneObject& wall, const char* name) {
  for (const auto& root : wall.scene().roots())
    if (root->name() == name && root.get() != wall.root()) return root.get();
  return nullptr;
}

// Whether the play box's floor or surface needs a model of its own: not where the open sea already
// shows one at the same height; elsewhere it does, and the sea's own one goes.
bool replacesOpenSea(SceneObject& wall, const char* name, float face, float seaHeight) {
  SceneObject* sea = openSea(wall, name);
  if (!sea) return true;
  if (std::abs(face - seaHeight) < 0.5f) return false;
  sea->setActive(false);
  return true;
}

}  // namespace

void addSharkModel(SceneObject& root, SharkLook look) {
  SceneObject& model = part(root, "Model");
  MeshRenderer& body = show(model, "Body", art::sharkMesh(look));
  body.material.swim = 0.7f;       // the tail's sway at its tip, in units
  body.material.caustics = true;   // the light of the waves plays over the back
}

void addAttackMarker(SceneObject& marker) {
  MeshRenderer& ring = show(marker, "Ring", art::markerMesh());
  ring.material.color = {1.0f, 0.12f, 0.08f, 1};
  ring.material.lit = false;
  ring.material.fogged = false;  // a warning must read at any distance
  ring.material.pulse = 0.7f;
}

void addFishModel(SceneObject& root) {
  SceneObject& model = part(root, "Model");
  MeshRenderer& body = show(model, "Body", art::fishMesh());
  body.material.swim = 0.12f;
  body.material.emission = 0.25f;  // silver scales catch the light
}

void addDiverModel(SceneObject& root) {
  SceneObject& model = part(root, "Model");
  show(model, "Body", art::diverBodyMesh()).material.caustics = true;
  for (const auto& [name, side] : {std::pair{"LegL", -1.0f}, std::pair{"LegR", 1.0f}}) {
    SceneObject& leg = part(model, name);
    leg.transform().setLocalPosition({side * art::kDiverHipHalfWidth, art::kDiverHipHeight, 0});
    show(leg, "Mesh", art::diverLegMesh()).material.caustics = true;
  }
}

RifleParts addRifleModel(SceneObject& gun) {
  SceneObject& model = part(gun, "Model");
  show(model, "Body", art::rifleBodyMesh());
  show(model, "Lens", art::rifleLensMesh()).material.emission = 0.6f;
  RifleParts parts;
  SceneObject& bolt = part(model, "Bolt");
  bolt.transform().setLocalPosition(art::kBoltRest);
  show(bolt, "BoltMesh", art::boltMesh());
  parts.bolt = &bolt;
  SceneObject& muzzle = part(model, "Muzzle");
  muzzle.transform().setLocalPosition(art::kMuzzle);
  parts.muzzle = &muzzle;
  return parts;
}

void addBulletModel(SceneObject& bullet) {
  MeshRenderer& body = show(bullet, "Model", art::bulletMesh());
  body.material.emission = 0.35f;
  MeshRenderer& trail = show(bullet, "Trail", art::bulletTrailMesh());
  trail.material.blend = BlendMode::Additive;
  trail.material.lit = false;
  trail.material.fogged = false;
}

void addBoundaryModel(SceneObject& wall, Vec3 size, bool floor) {
  const float y = wall.transform().position().y;
  if (floor) {
    if (!replacesOpenSea(wall, "SeaBed", y + size.y * 0.5f, kSeaFloorY)) return;
    SceneObject& model = part(wall, "Model");
    model.transform().setLocalPosition({0, size.y * 0.5f, 0});
    art::addSeaBed(model, {size.x, size.z}, 0xf100u);
  } else if (size.y <= size.x && size.y <= size.z) {
    if (!replacesOpenSea(wall, "SeaSurface", y - size.y * 0.5f, kSeaSurfaceY)) return;
    SceneObject& model = part(wall, "Model");
    model.transform().setLocalPosition({0, -size.y * 0.5f, 0});
    art::addSurface(model, {size.x, size.z});
  } else {
    SceneObject& model = part(wall, "Model");
    // A ridge that stands on the sea floor and reaches about halfway up the water: enough to close
    // the view, and cheap, since the water above it is left open.
    const float bottom = kSeaFloorY - 25 - y;  // its foot sinks into the sand, dunes and all
    const float top = std::clamp(kSeaFloorY + 0.45f * (kSeaSurfaceY - kSeaFloorY) - y, bottom + 10, size.y * 0.5f);
    // No caustics: the light of the waves hardly reaches rock that faces sideways, and far off
    // in the fog the pattern would cost more than it shows.
    const std::string key = "cliff:" + std::to_string(size.x) + ":" + std::to_string(size.y) + ":" + std::to_string(size.z) +
                            ":" + std::to_string(bottom) + ":" + std::to_string(top);
    show(model, "Cliff", art::sharedMesh(key, [&] { return art::cliffMesh(size, bottom, top, 0xc11fu); }));
  }
}

}  // namespace ds::scenes
