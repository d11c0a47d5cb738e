// The rifle and its bullet: a dark steel bolt-action with a walnut stock and a large scope. The
// bore runs along +z at y = 0.06; the bolt sits on the right of the action, where the bolt clip
// pulls it back and turns it.
#include <cmath>

#include "platform/render/Shapes.h"
#include "scenes/art/Models.h"
#include "scenes/art/Paint.h"

namespace ds::scenes::art {

namespace {

constexpr float kBore = 0.06f;     // height of the barrel's axis
constexpr float kScopeY = 0.17f;   // height of the scope's axis

const Color kSteel{0.15f, 0.16f, 0.17f, 1};
const Color kBlack{0.06f, 0.06f, 0.07f, 1};
const Color kWood{0.45f, 0.26f, 0.12f, 1};
const Color kRubber{0.08f, 0.08f, 0.08f, 1};
const Color kBrass{0.80f, 0.62f, 0.26f, 1};
const Color kBright{0.62f, 0.63f, 0.66f, 1};

FacePaint plain(Color c) {
  return [c](Vec3 centre, Vec3) {
    return shade(c, 0.96f + 0.08f * hash01(static_cast<int>(centre.z * 200), static_cast<int>(centre.y * 200), 3u));
  };
}

// A round tube of radius r(z) along z at height y.
Mesh tube(float y, std::initializer_list<std::pair<float, float>> radii, int sides, const FacePaint& paint) {
  std::vector<Ring> rings;
  for (auto [z, r] : radii) rings.push_back({z, y, r, r, r});
  return bodyMesh(rings, sides, paint);
}

Mesh stock() {
  // Walnut with a darker grain that follows the length of the stock; a rubber pad at the butt.
  const FacePaint wood = [](Vec3 c, Vec3) {
    if (c.z < 0.027f) return kRubber;
    const float grain = valueNoise(c.y * 60, c.z * 6, 11u);
    return shade(kWood, 0.82f + 0.3f * grain);
  };
  Mesh m = bodyMesh({{0.0f, -0.05f, 0.034f, 0.10f, 0.11f},
                     {0.026f, -0.05f, 0.035f, 0.10f, 0.11f},
                     {0.14f, -0.035f, 0.033f, 0.09f, 0.085f},
                     {0.25f, -0.02f, 0.026f, 0.055f, 0.05f},
                     {0.33f, -0.005f, 0.036f, 0.045f, 0.05f},
                     {0.62f, -0.005f, 0.038f, 0.045f, 0.045f},
                     {0.98f, 0.0f, 0.03f, 0.038f, 0.03f}},
                    10, wood);
  const Mesh grip = bodyMesh({{0.0f, 0, 0.022f, 0.03f, 0.03f}, {0.12f, 0, 0.024f, 0.033f, 0.03f}, {0.14f, 0, 0.02f, 0.026f, 0.024f}},
                             8, wood);
  appendMesh(m, grip, place({0, -0.04f, 0.27f}, {112, 0, 0}));
  return m;
}

Mesh action() {
  Mesh m = bodyMesh({{0.30f, kBore, 0.04f, 0.036f, 0.04f}, {0.68f, kBore, 0.04f, 0.036f, 0.04f}}, 8, plain(kSteel));
  appendMesh(m, tube(kBore, {{0.66f, 0.022f}, {1.0f, 0.018f}, {1.34f, 0.016f}}, 10, plain(kSteel)));
  // The muzzle brake, with its ports as darker faces.
  appendMesh(m, tube(kBore, {{1.33f, 0.026f}, {1.43f, 0.026f}}, 8, [](Vec3 c, Vec3 out) {
               return std::abs(out.y) < 0.5f && c.z > 1.36f && c.z < 1.41f ? kBlack : kSteel;
             }));
  appendMesh(m, boxMesh({0.05f, 0.1f, 0.11f}, kBlack), place({0, -0.02f, 0.5f}));  // the magazine
  appendMesh(m, torusMesh(0.034f, 0.005f, 12, 4, kBlack), place({0, -0.035f, 0.31f}, {0, 90, 0}));  // trigger guard
  appendMesh(m, bladeMesh({{{0, -0.02f, 0.31f}, {0, -0.02f, 0.295f}, 0.008f}, {{0, -0.06f, 0.29f}, {0, -0.06f, 0.29f}, 0}},
                          {1, 0, 0}, [](float, Vec3) { return kBright; }),
             glm::mat4(1.0f));  // trigger
  return m;
}

Mesh scope() {
  Mesh m = tube(kScopeY,
                {{0.17f, 0.042f}, {0.24f, 0.045f}, {0.29f, 0.031f}, {0.74f, 0.031f}, {0.82f, 0.049f}, {0.96f, 0.057f},
                 {0.975f, 0.054f}},
                14, plain(kBlack));
  // A thin brass ring where the objective bell begins: the one bright accent of the rifle.
  appendMesh(m, tube(kScopeY, {{0.815f, 0.05f}, {0.83f, 0.05f}}, 14, plain(kBrass)));
  // Elevation turret on top, windage turret on the right.
  const Mesh turret = tube(0, {{0.0f, 0.021f}, {0.04f, 0.021f}, {0.045f, 0.017f}}, 10, plain(kBlack));
  appendMesh(m, turret, place({0, kScopeY + 0.022f, 0.52f}, {-90, 0, 0}));
  appendMesh(m, turret, place({0.022f, kScopeY, 0.52f}, {0, 90, 0}));
  // Two rings and their bases hold the scope on the action.
  for (float z : {0.38f, 0.64f}) {
    appendMesh(m, torusMesh(0.036f, 0.008f, 14, 4, kSteel), place({0, kScopeY, z}));
    appendMesh(m, boxMesh({0.032f, 0.07f, 0.026f}, kSteel), place({0, (kScopeY + kBore) * 0.5f, z}));
  }
  return m;
}

}  // namespace

MeshRef rifleBodyMesh() {
  return sharedMesh("rifle", [] {
    Mesh m = stock();
    appendMesh(m, action());
    appendMesh(m, scope());
    m.name = "rifle";
    return m;
  });
}

MeshRef rifleLensMesh() {
  return sharedMesh("rifle-lens", [] {
    const FacePaint glass = [](Vec3, Vec3 out) {
      return out.y > 0.4f ? Color{0.55f, 0.85f, 1.0f, 1} : Color{0.18f, 0.42f, 0.62f, 1};
    };
    Mesh m = tube(kScopeY, {{0.968f, 0.05f}, {0.978f, 0.046f}, {0.983f, 0.0f}}, 14, glass);
    // The eyepiece, which the player looks into: dark glass with one small catch of light.
    const FacePaint eyepiece = [](Vec3, Vec3 out) {
      return out.y > 0.55f && out.x < 0 ? Color{0.45f, 0.7f, 0.85f, 1} : Color{0.03f, 0.07f, 0.12f, 1};
    };
    appendMesh(m, tube(kScopeY, {{0.163f, 0.0f}, {0.168f, 0.034f}, {0.175f, 0.038f}}, 14, eyepiece));
    m.name = "lens";
    return m;
  });
}

MeshRef boltMesh() {
  return sharedMesh("bolt", [] {
    Mesh m = tube(0, {{-0.09f, 0.0f}, {-0.085f, 0.013f}, {0.1f, 0.015f}, {0.11f, 0.0f}}, 8, plain(kBright));
    // The handle sticks out to the right and a little down, ending in a round black knob.
    const Vec3 out = glm::normalize(Vec3(0.9f, -0.35f, -0.12f));
    const Mesh arm = tube(0, {{0.0f, 0.007f}, {0.075f, 0.006f}}, 6, plain(kBright));
    appendMesh(m, arm, place({0, 0, -0.06f}) * glm::mat4_cast(lookRotation(out)));
    appendMesh(m, ballMesh(0.018f, 8, 5, kBlack), place(Vec3(0, 0, -0.06f) + out * 0.08f));
    m.name = "bolt";
    return m;
  });
}

MeshRef bulletMesh() {
  return sharedMesh("bullet", [] {
    const FacePaint metal = [](Vec3 c, Vec3) { return c.z > 0.06f ? Color{0.78f, 0.42f, 0.22f, 1} : kBrass; };
    Mesh m = tube(0, {{-0.15f, 0.026f}, {0.04f, 0.028f}, {0.06f, 0.022f}, {0.1f, 0.021f}, {0.135f, 0.012f}, {0.15f, 0.0f}},
                  10, metal);
    m.name = "bullet";
    return m;
  });
}

MeshRef bulletTrailMesh() {
  return sharedMesh("bullet-trail", [] {
    Mesh m = tube(0, {{-1.75f, 0.0f}, {-0.9f, 0.02f}, {-0.3f, 0.032f}, {-0.12f, 0.03f}, {-0.1f, 0.0f}}, 6, plain(kWhite));
    // Bright at the bullet, gone 1.6 units behind it, fading smoothly along its length.
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const float t = std::clamp(-(m.positions[i].z + 0.1f) / 1.65f, 0.0f, 1.0f);
      m.colors[i] = Color{1.0f, 0.9f, 0.65f, 0.8f * (1 - t) * (1 - t)};
    }
    m.name = "trail";
    return m;
  });
}

}  // namespace ds::scenes::art
