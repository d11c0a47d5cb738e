// The menu's hero: a diver in a black suit with orange stripes, a yellow tank on the back and a
// silver mask, walking the sea bed in long fins. Feet at the origin, facing +z, about 1.9 units
// tall; the legs are meshes of their own so the walk can swing them from the hips.
#include "platform/render/Shapes.h"
#include "scenes/art/Models.h"
#include "scenes/art/Paint.h"

namespace ds::scenes::art {

namespace {

const Color kSuit = Color::rgb8(24, 28, 34);
const Color kStripe = Color::rgb8(250, 140, 38);
const Color kTank = Color::rgb8(246, 200, 40);
const Color kSkin = Color::rgb8(214, 168, 132);
const Color kGlass = Color::rgb8(170, 215, 235);
const Color kSteel = Color::rgb8(150, 156, 162);

Mesh ball(float radius, Vec3 at, Vec3 scale, Color color) {
  Mesh m = sphereMesh(radius, 10, 7, color);
  Mesh out;
  appendMesh(out, m, place(at, Vec3(0.0f), scale));
  return out;
}

}  // namespace

MeshRef diverBodyMesh() {
  return sharedMesh("diver-body", [] {
    Mesh m;
    // The torso, a stripe across the chest, the hips.
    appendMesh(m, ball(1.0f, {0, 1.33f, 0}, {0.25f, 0.36f, 0.17f}, kSuit));
    appendMesh(m, boxMesh({0.46f, 0.06f, 0.33f}, kStripe), place({0, 1.42f, 0.005f}));
    appendMesh(m, ball(1.0f, {0, 1.0f, 0}, {0.21f, 0.12f, 0.15f}, kSuit));
    // The head in its hood, the mask over the eyes with the glass in front.
    appendMesh(m, ball(0.15f, {0, 1.8f, 0.01f}, Vec3(1.0f), kSuit));
    appendMesh(m, ball(0.07f, {0, 1.72f, 0.13f}, {1.0f, 0.8f, 0.6f}, kSkin));
    appendMesh(m, boxMesh({0.24f, 0.1f, 0.06f}, kSteel), place({0, 1.83f, 0.14f}));
    appendMesh(m, boxMesh({0.2f, 0.075f, 0.02f}, kGlass), place({0, 1.83f, 0.175f}));
    // The tank on the back with its valve, and the regulator hose to the mouth.
    appendMesh(m, cylinderMesh(0.11f, 0.62f, 10, kTank), place({0, 1.02f, -0.22f}, {-90, 0, 0}));
    appendMesh(m, cylinderMesh(0.035f, 0.1f, 6, kSteel), place({0, 1.64f, -0.22f}, {-90, 0, 0}));
    appendMesh(m, boxMesh({0.04f, 0.04f, 0.3f}, kSuit), place({0.1f, 1.68f, -0.02f}, {0, 0, 0}));
    // Arms hang a little forward, with an orange band at each wrist.
    for (float side : {-1.0f, 1.0f}) {
      appendMesh(m, ball(1.0f, {side * 0.31f, 1.22f, 0.03f}, {0.07f, 0.27f, 0.07f}, kSuit), place({0, 0, 0}, {-8, 0, side * 6}));
      appendMesh(m, boxMesh({0.15f, 0.05f, 0.15f}, kStripe), place({side * 0.33f, 0.99f, 0.05f}));
      appendMesh(m, ball(0.06f, {side * 0.34f, 0.92f, 0.07f}, Vec3(1.0f), kSuit));
    }
    flatShade(m);
    m.name = "diver-body";
    return m;
  });
}

MeshRef diverLegMesh() {
  return sharedMesh("diver-leg", [] {
    // From the hip at the origin down to the foot, with its long fin out in front.
    Mesh m;
    appendMesh(m, ball(1.0f, {0, -0.45f, 0}, {0.09f, 0.46f, 0.1f}, kSuit));
    appendMesh(m, boxMesh({0.2f, 0.04f, 0.55f}, kTank), place({0, -0.93f, 0.2f}));
    appendMesh(m, boxMesh({0.12f, 0.1f, 0.16f}, kSuit), place({0, -0.9f, 0.0f}));
    flatShade(m);
    m.name = "diver-leg";
    return m;
  });
}

}  // namespace ds::scenes::art
