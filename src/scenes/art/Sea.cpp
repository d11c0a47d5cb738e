#include "scenes/art/Sea.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "scenes/art/Paint.h"
#include "scenes/art/Solids.h"

namespace ds::scenes::art {

namespace {

const Color kSand{0.74f, 0.68f, 0.52f, 1};
const Color kDarkSand{0.58f, 0.56f, 0.43f, 1};
const Color kStone{0.46f, 0.44f, 0.41f, 1};
const Color kMoss{0.36f, 0.48f, 0.26f, 1};
const Color kWeed{0.24f, 0.44f, 0.18f, 1};
const Color kWeedTip{0.50f, 0.62f, 0.26f, 1};

int cellsFor(float length, float cell, int most) {
  return std::clamp(static_cast<int>(std::lround(length / cell)), 2, most);
}

MeshRenderer& show(SceneObject& parent, const char* name, MeshRef mesh) {
  SceneObject& o = parent.createChild(name);
  o.setLayer(parent.layer());
  MeshRenderer& r = o.add<MeshRenderer>();
  r.mesh = std::move(mesh);
  return r;
}

// Stone: grey with a mossy green where it faces up.
FacePaint stonePaint(uint32_t seed) {
  return [seed](Vec3 c, Vec3 n) {
    const float k = 0.85f + 0.3f * hash01(static_cast<int>(c.x * 7), static_cast<int>(c.y * 7 + c.z * 13), seed);
    return shade(n.y > 0.55f ? mix(kStone, kMoss, 0.75f) : kStone, k);
  };
}

// A blade of weed from its root, `height` tall, leaning toward `lean`: a ribbon seen from both sides.
void addBlade(Mesh& m, Vec3 root, float height, float width, Vec2 lean, float turn) {
  constexpr int kSegments = 3;
  const Vec3 across(std::cos(turn), 0, std::sin(turn));
  const auto spine = [&](int i) {
    const float t = static_cast<float>(i) / kSegments;
    return root + Vec3(lean.x * t * t, height * t, lean.y * t * t);
  };
  for (int i = 0; i < kSegments; ++i) {
    const float t0 = static_cast<float>(i) / kSegments, t1 = static_cast<float>(i + 1) / kSegments;
    const float w0 = width * (1 - t0 * 0.85f) * 0.5f, w1 = width * (1 - t1 * 0.85f) * 0.5f;
    const Vec3 s0 = spine(i), s1 = spine(i + 1);
    const Vec3 normal = glm::cross(across, s1 - s0);
    const Color c = mix(kWeed, kWeedTip, (t0 + t1) * 0.5f);
    addQuad(m, s0 - across * w0, s0 + across * w0, s1 + across * w1, s1 - across * w1, normal, c);
  }
}

}  // namespace

float duneHeight(float x, float z) {
  const float f = fractalNoise(x / 140.0f, z / 140.0f, 29u);
  return 9.0f * (f - 0.5f) + 1.1f * std::sin(0.055f * x + 0.02f * z + 6.0f * f);
}

Mesh rockMesh(uint32_t seed, int detail) {
  Mesh m = sphereMesh(1.0f, 4 + 2 * detail, 3 + detail);
  for (Vec3& p : m.positions) {
    // Displaced by a function of the direction, so the seam's twin vertices move alike; flattened
    // a little below, as a stone settles.
    const float n = fractalNoise(p.x * 1.3f + p.z * 0.7f + 3, p.y * 1.3f - p.z * 1.1f + 5, seed);
    p *= 0.6f + 0.8f * n;
    if (p.y < 0) p.y *= 0.6f;
  }
  m.normals.clear();
  finishMesh(m);
  facetAndPaint(m, stonePaint(seed));
  return m;
}

namespace {

// A key for a sea piece's shared mesh: what it is and every number it was made from.
std::string pieceKey(const char* what, std::initializer_list<float> numbers) {
  std::string key = what;
  for (float n : numbers) key += ":" + std::to_string(n);
  return key;
}

// Sand: dunes and ripples in world coordinates, so neighbouring beds would join up.
Mesh sandMesh(Vec2 extent, Vec3 origin) {
  Mesh sand = gridMesh(extent, cellsFor(extent.x, 60, 32), cellsFor(extent.y, 60, 24),
                       [origin](float x, float z) { return duneHeight(x + origin.x, z + origin.z); });
  facetAndPaint(sand, [](Vec3 c, Vec3 n) {
    const float patch = valueNoise(c.x / 60, c.z / 60, 41u);
    const Color base = patch < 0.32f ? kDarkSand : kSand;
    return shade(base, (0.93f + 0.1f * hash01(static_cast<int>(c.x), static_cast<int>(c.z), 7u)) * (0.9f + 0.1f * n.y));
  });
  return sand;
}

// Where rocks and weed go on a bed: out in front of the world's origin, where the player looks,
// thinning with distance, and never off the bed.
class Scatter {
 public:
  Scatter(Vec2 extent, Vec3 origin, uint32_t seed) : random(seed), extent_(extent), origin_(origin) {}
  Random random;  // also draws the sizes and turns of what is placed
  Vec2 place() {
    const Vec2 player(-origin_.x, -origin_.z);
    for (int attempt = 0; attempt < 8; ++attempt) {
      const float a = random.range(-1.4f, 1.4f), r = 25.0f - 230.0f * std::log(std::max(random.value(), 1e-4f));
      const Vec2 p = player + Vec2(std::sin(a), std::cos(a)) * r;
      if (std::abs(p.x) < extent_.x * 0.5f && std::abs(p.y) < extent_.y * 0.5f) return p;
    }
    return Vec2(random.range(-0.5f, 0.5f) * extent_.x, random.range(-0.5f, 0.5f) * extent_.y);
  }
  Vec3 ground(Vec2 p) const { return Vec3(p.x, duneHeight(p.x + origin_.x, p.y + origin_.z), p.y); }

 private:
  Vec2 extent_;
  Vec3 origin_;
};

Mesh stonesMesh(Vec2 extent, Vec3 origin, uint32_t seed) {
  Scatter scatter(extent, origin, seed);
  Random& random = scatter.random;
  Mesh rocks;
  const int count = std::clamp(static_cast<int>(extent.x * extent.y / 120000.0f), 4, 20);
  for (int i = 0; i < count; ++i) {
    const Vec3 at = scatter.ground(scatter.place());
    const float size = random.range(3.0f, 16.0f);
    const Vec3 scale(size * random.range(0.8f, 1.5f), size * random.range(0.45f, 0.9f), size * random.range(0.8f, 1.4f));
    appendMesh(rocks, rockMesh(seed + static_cast<uint32_t>(i % 5), 1),
               place(at - Vec3(0, scale.y * 0.3f, 0), {random.range(-10.0f, 10.0f), random.range(0.0f, 360.0f), 0}, scale));
  }
  return rocks;
}

// Weed grows in clumps. Its mesh stands on its head (local -z is up), so that the renderer's
// swimming sway, which bends the low-z end of a mesh, waves the tips in the current.
Mesh weedMesh(Vec2 extent, Vec3 origin, uint32_t seed) {
  Scatter scatter(extent, origin, seed + 1);
  Random& random = scatter.random;
  Mesh weed;
  const int clumps = std::clamp(static_cast<int>(extent.x * extent.y / 90000.0f), 6, 26);
  for (int c = 0; c < clumps; ++c) {
    const Vec2 centre = scatter.place();
    const int blades = random.range(4, 9);
    for (int b = 0; b < blades; ++b) {
      const Vec3 root = scatter.ground(centre + Vec2(random.range(-4.0f, 4.0f), random.range(-4.0f, 4.0f))) - Vec3(0, 0.5f, 0);
      addBlade(weed, root, random.range(5.0f, 16.0f), random.range(0.8f, 1.6f),
               {random.range(-2.0f, 2.0f), random.range(-2.0f, 2.0f)}, random.range(0.0f, 3.14f));
    }
  }
  Mesh upright;
  appendMesh(upright, weed, place(Vec3(0.0f), {-90, 0, 0}));
  return upright;
}

}  // namespace

void addSeaBed(SceneObject& parent, Vec2 extent, uint32_t seed) {
  const Vec3 origin = parent.transform().position();
  const auto key = [&](const char* what) {
    return pieceKey(what, {extent.x, extent.y, static_cast<float>(seed), origin.x, origin.y, origin.z});
  };
  MeshRenderer& floor = show(parent, "SeaFloor", sharedMesh(key("sand"), [&] { return sandMesh(extent, origin); }));
  floor.material.caustics = true;
  MeshRenderer& stones = show(parent, "Rocks", sharedMesh(key("stones"), [&] { return stonesMesh(extent, origin, seed); }));
  stones.material.caustics = true;
  SceneObject& weedObject = parent.createChild("Weed");
  weedObject.setLayer(parent.layer());
  weedObject.transform().setLocalEulerAngles({90, 0, 0});
  MeshRenderer& w = weedObject.add<MeshRenderer>();
  w.mesh = sharedMesh(key("weed"), [&] { return weedMesh(extent, origin, seed); });
  w.material.doubleSided = true;
  w.material.swim = 1.2f;
}

void addSurface(SceneObject& parent, Vec2 extent) {
  const Vec3 origin = parent.transform().position();
  const MeshRef mesh = sharedMesh(pieceKey("surface", {extent.x, extent.y, origin.x, origin.y, origin.z}), [&] {
    // Brightest above the player's end of the world, where the sky shows through; dimmer beyond.
    const auto window = [origin](Vec3 p) {
      const float d = glm::length(Vec2(p.x + origin.x, p.z + origin.z - 120.0f));
      return std::clamp(1.15f - d / 700.0f, 0.45f, 1.1f);
    };
    Mesh down;
    appendMesh(down, gridMesh(extent, 12, 12), place(Vec3(0.0f), {180, 0, 0}));  // turned over: seen from below
    for (size_t i = 0; i < down.positions.size(); ++i) down.colors[i] = shade(kWhite, window(down.positions[i]));
    return down;
  });
  MeshRenderer& w = show(parent, "Waves", mesh);
  w.material.texture = wavesTexture();
  w.material.textureScale = {extent.x / 90.0f, extent.y / 90.0f};
  w.material.textureScroll = {0.006f, 0.003f};
  w.material.lit = false;
}

Mesh cliffMesh(Vec3 size, float bottom, float top, uint32_t seed) {
  const bool thinInX = size.x <= size.z;
  const float width = thinInX ? size.z : size.x, half = (thinInX ? size.x : size.z) * 0.5f;
  const int cu = cellsFor(width, 70, 28), cv = 4;
  Mesh m;
  std::vector<Vec3> crest[2];
  for (float side : {1.0f, -1.0f}) {
    // A scree slope at the foot, rough rock above it, and a ragged crest line.
    const auto point = [&](int i, int j) {
      const float u = (static_cast<float>(i) / static_cast<float>(cu) - 0.5f) * width;
      const float crestHeight = bottom + (top - bottom) * (0.55f + 0.9f * valueNoise(u / 90.0f, 7, seed));
      const float t = static_cast<float>(j) / static_cast<float>(cv);
      const float v = bottom + (crestHeight - bottom) * t;
      const float rough = fractalNoise(u / 60.0f + side * 13, v / 45.0f, seed);
      const float out = half + 3.0f + 22.0f * rough * (1 - 0.5f * t) + 40.0f * (1 - t) * (1 - t);
      return thinInX ? Vec3(side * out, v, u) : Vec3(u, v, side * out);
    };
    const Vec3 outward = thinInX ? Vec3(side, 0, 0) : Vec3(0, 0, side);
    for (int j = 0; j < cv; ++j)
      for (int i = 0; i < cu; ++i) {
        addTriangle(m, point(i, j), point(i + 1, j), point(i + 1, j + 1), outward);
        addTriangle(m, point(i, j), point(i + 1, j + 1), point(i, j + 1), outward);
      }
    for (int i = 0; i <= cu; ++i) crest[side > 0 ? 0 : 1].push_back(point(i, cv));
  }
  // The top of the ridge, between the two crests.
  for (int i = 0; i < cu; ++i)
    addQuad(m, crest[0][static_cast<size_t>(i)], crest[0][static_cast<size_t>(i) + 1], crest[1][static_cast<size_t>(i) + 1],
            crest[1][static_cast<size_t>(i)], Vec3(0, 1, 0));
  finishMesh(m);
  facetAndPaint(m, [seed](Vec3 c, Vec3 n) {
    const float band = 0.5f + 0.5f * std::sin(c.y * 0.07f);
    const Color rock = mix(Color{0.42f, 0.40f, 0.38f, 1}, Color{0.55f, 0.50f, 0.44f, 1}, band);
    const float k = 0.85f + 0.3f * hash01(static_cast<int>(c.x / 9), static_cast<int>(c.y / 9 + c.z / 7), seed);
    return shade(n.y > 0.5f ? mix(rock, kMoss, 0.7f) : rock, k);
  });
  m.name = "cliff";
  return m;
}

Mesh lightShaftMesh(float top, float bottom, Vec3 sun) {
  Mesh m;
  Random random(0x5a1u);
  const Vec3 down = glm::normalize(sun.y < -0.1f ? sun : Vec3(0.2f, -1, 0.3f));
  const float length = (top - bottom) / -down.y * 0.7f;  // they fade out before the sand
  for (int i = 0; i < 6; ++i) {
    const Vec3 start(random.range(-170.0f, 170.0f), top, random.range(110.0f, 380.0f));
    const float width = random.range(4.0f, 10.0f);
    const float strength = random.range(0.12f, 0.2f);
    // One ribbon per shaft, turned to the player near the origin: thin shafts cost little to draw.
    const Vec3 toPlayer = -Vec3(start.x, 0, start.z);
    const Vec3 across = glm::normalize(glm::cross(down, toPlayer));
    constexpr int kSteps = 4;
    for (int s = 0; s < kSteps; ++s) {
      const float t0 = static_cast<float>(s) / kSteps, t1 = static_cast<float>(s + 1) / kSteps;
      const Vec3 a = start + down * (length * t0), b = start + down * (length * t1);
      const float w0 = width * (1 + t0 * 0.6f), w1 = width * (1 + t1 * 0.6f);
      // Strongest a third of the way down; the far ones fade, since additive light takes no fog.
      const auto glow = [&](float t, Vec3 p) {
        const float along = std::sin(std::min(t * 1.5f, 1.0f) * 3.14159f) * (1 - t * 0.5f);
        const float far = std::clamp(1.0f - glm::length(p) / 560.0f, 0.0f, 1.0f);
        return Color{1, 1, 1, strength * along * far};
      };
      Mesh q;
      addQuad(q, a - across * w0, a + across * w0, b + across * w1, b - across * w1, toPlayer);
      q.colors = {glow(t0, a), glow(t0, a), glow(t1, b), glow(t1, b)};
      appendMesh(m, q);
    }
  }
  m.name = "light-shafts";
  return m;
}

TextureRef wavesTexture() {
  constexpr int kSize = 128;
  return sharedTexture("sea_waves", kSize, kSize, [](float u, float v) {
    // Bright ridges where two layers of tiling noise cross the middle: the cells of a wavy surface.
    const float a = fractalNoise(u * 8, v * 8, 3u, 8), b = fractalNoise(u * 4 + 0.5f, v * 4, 9u, 4);
    const float ridge = std::pow(1.0f - std::abs(a - b) * 2.0f, 7.0f);
    const float body = 0.55f + 0.45f * b;
    const float glint = std::clamp((fractalNoise(u * 16, v * 16, 21u, 16) - 0.66f) * 6.0f, 0.0f, 1.0f);
    return mix(Color{0.30f * body, 0.72f * body, 0.90f * body, 1}, Color{0.92f, 1.0f, 1.0f, 1},
               std::clamp(ridge + glint * glint, 0.0f, 1.0f));
  });
}

TextureRef bubbleTexture() {
  constexpr int kSize = 32;
  return sharedTexture("sea_bubble", kSize, kSize, [](float u, float v) {
    const float x = u * 2 - 1, y = v * 2 - 1;
    const float d = std::sqrt(x * x + y * y);
    const float rim = coverage(std::abs(d - 0.8f) - 0.1f, kSize / 2.0f);
    const float fill = coverage(d - 0.8f, kSize / 2.0f) * 0.2f;
    const float spark = coverage(std::sqrt((x + 0.35f) * (x + 0.35f) + (y + 0.35f) * (y + 0.35f)) - 0.16f, kSize / 2.0f);
    return Color{1, 1, 1, std::max({rim * 0.9f, fill, spark})};
  });
}

}  // namespace ds::scenes::art
