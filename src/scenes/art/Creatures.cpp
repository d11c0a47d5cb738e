// The sharks and the fish. A shark is one mesh (body, fins, gills, eyes, teeth), so that the
// renderer's tail sway bends every part of it the same way. The three looks differ in outline as
// well as colour, so a player tells the modes apart at a glance:
//   Target  a slim blue-grey reef shark, white below, dark fin tips;
//   Attack  a bulky charcoal hunter with pale scars, a red open mouth and teeth, a lunate tail;
//   Survive an olive-grey hammerhead with a tall swept dorsal fin.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render/Shapes.h"
#include "scenes/art/Models.h"
#include "scenes/art/Paint.h"

namespace ds::scenes::art {

namespace {

struct Palette {
  Color back, flank, belly, tips, mouth, scar;
};

struct Fin {
  std::vector<BladeSection> sections;
  Vec3 side{1, 0, 0};  // the way the fin is thin
  bool pair = false;   // also on the left side (mirrored in x)
};

struct Design {
  std::vector<Ring> rings;
  Palette colors;
  std::vector<Fin> fins;
  float eyeZ = 3.75f;
  float eyeHeight = 0.15f;  // above the ring's centre, as a fraction of its top
  float gillZ = 2.0f;
  bool openMouth = false;
  bool scars = false;
  bool hammer = false;
};

Color rgb(float r, float g, float b) { return {r, g, b, 1}; }

BladeSection at(Vec3 lead, Vec3 trail, float thickness) { return {lead, trail, thickness}; }
BladeSection tip(Vec3 p) { return {p, p, 0}; }

// The body's cross-section at z, between the two rings around it.
Ring ringAt(const std::vector<Ring>& rings, float z) {
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const Ring &a = rings[i], &b = rings[i + 1];
    if (z < a.z || z > b.z) continue;
    const float t = (z - a.z) / std::max(b.z - a.z, 1e-6f);
    const auto lerp = [t](float p, float q) { return p + (q - p) * t; };
    return {z, lerp(a.y, b.y), lerp(a.halfWidth, b.halfWidth), lerp(a.top, b.top), lerp(a.bottom, b.bottom)};
  }
  return rings.front();
}

// A little per-face variation so that the facets read as a hand-made low-poly model.
float facetJitter(Vec3 c) {
  const int k = static_cast<int>(std::lround(c.y * 9)) * 131 + static_cast<int>(std::lround(c.z * 9));
  return 0.95f + 0.1f * hash01(static_cast<int>(std::lround(c.x * 9)), k, 17u);
}

// --- the three designs ----------------------------------------------------------------------------

Design targetDesign() {
  Design d;
  d.rings = {{-3.55f, 0.10f, 0.13f, 0.22f, 0.20f}, {-3.0f, 0.06f, 0.28f, 0.42f, 0.36f},
             {-2.0f, 0.02f, 0.58f, 0.80f, 0.68f},  {-0.8f, 0.0f, 0.98f, 1.22f, 1.08f},
             {0.5f, 0.0f, 1.16f, 1.42f, 1.30f},    {1.8f, -0.02f, 1.08f, 1.32f, 1.18f},
             {2.9f, -0.05f, 0.88f, 1.02f, 0.90f},  {3.8f, -0.06f, 0.62f, 0.70f, 0.58f},
             {4.5f, -0.03f, 0.34f, 0.38f, 0.28f},  {4.88f, 0.0f, 0.12f, 0.13f, 0.09f},
             {5.0f, 0.02f, 0, 0, 0}};
  d.colors = {rgb(0.36f, 0.47f, 0.60f), rgb(0.58f, 0.66f, 0.74f), rgb(0.95f, 0.95f, 0.93f),
              rgb(0.10f, 0.12f, 0.16f), rgb(0.16f, 0.12f, 0.13f), rgb(0, 0, 0)};
  d.fins = {
      {{at({0, 1.15f, 1.35f}, {0, 1.20f, -0.55f}, 0.30f), at({0, 1.85f, 0.75f}, {0, 1.80f, -0.45f}, 0.18f),
        at({0, 2.45f, 0.05f}, {0, 2.35f, -0.45f}, 0.09f), tip({0, 2.75f, -0.70f})},
       {1, 0, 0}},
      {{at({0.75f, -0.55f, 2.35f}, {0.80f, -0.65f, 1.15f}, 0.22f), at({1.70f, -0.95f, 1.60f}, {1.55f, -0.95f, 0.85f}, 0.12f),
        at({2.45f, -1.25f, 0.85f}, {2.20f, -1.20f, 0.55f}, 0.06f), tip({2.85f, -1.45f, 0.20f})},
       {0.3f, 1, 0}, true},
      {{at({0.42f, -0.85f, -1.30f}, {0.38f, -0.78f, -1.95f}, 0.12f), at({0.65f, -1.12f, -1.62f}, {0.60f, -1.05f, -2.0f}, 0.07f),
        tip({0.85f, -1.30f, -2.20f})},
       {0.4f, 1, 0}, true},
      {{at({0, 0.50f, -2.35f}, {0, 0.40f, -2.85f}, 0.10f), tip({0, 0.92f, -2.98f})}, {1, 0, 0}},
      {{at({0, -0.42f, -2.50f}, {0, -0.35f, -2.95f}, 0.09f), tip({0, -0.78f, -3.02f})}, {1, 0, 0}},
      // The tail: a long upper lobe and a short lower one.
      {{at({0, 0.30f, -3.30f}, {0, -0.05f, -3.75f}, 0.20f), at({0, 0.95f, -3.85f}, {0, 0.65f, -4.05f}, 0.12f),
        at({0, 1.55f, -4.45f}, {0, 1.38f, -4.55f}, 0.06f), tip({0, 1.95f, -5.0f})},
       {1, 0, 0}},
      {{at({0, -0.08f, -3.45f}, {0, 0.15f, -3.80f}, 0.16f), at({0, -0.60f, -3.85f}, {0, -0.45f, -4.0f}, 0.09f),
        tip({0, -1.05f, -4.35f})},
       {1, 0, 0}},
  };
  return d;
}

Design attackDesign() {
  Design d;
  d.rings = {{-3.5f, 0.08f, 0.16f, 0.26f, 0.24f}, {-2.9f, 0.05f, 0.38f, 0.56f, 0.48f},
             {-1.9f, 0.02f, 0.80f, 1.00f, 0.88f}, {-0.7f, 0.0f, 1.24f, 1.42f, 1.30f},
             {0.5f, 0.0f, 1.45f, 1.50f, 1.45f},   {1.7f, -0.02f, 1.38f, 1.42f, 1.36f},
             {2.8f, -0.06f, 1.15f, 1.15f, 1.10f}, {3.7f, -0.10f, 0.86f, 0.84f, 0.80f},
             {4.4f, -0.08f, 0.52f, 0.50f, 0.40f}, {4.85f, -0.02f, 0.18f, 0.17f, 0.12f},
             {5.0f, 0.0f, 0, 0, 0}};
  d.colors = {rgb(0.20f, 0.21f, 0.24f), rgb(0.36f, 0.37f, 0.40f), rgb(0.88f, 0.86f, 0.83f),
              rgb(0.06f, 0.06f, 0.08f), rgb(0.42f, 0.05f, 0.07f), rgb(0.40f, 0.38f, 0.39f)};
  d.fins = {
      {{at({0, 1.30f, 1.50f}, {0, 1.35f, -0.50f}, 0.34f), at({0, 2.10f, 0.85f}, {0, 2.05f, -0.35f}, 0.20f),
        at({0, 2.75f, 0.20f}, {0, 2.65f, -0.30f}, 0.10f), tip({0, 3.15f, -0.45f})},
       {1, 0, 0}},
      {{at({0.95f, -0.65f, 2.45f}, {1.0f, -0.75f, 1.10f}, 0.26f), at({1.95f, -1.10f, 1.65f}, {1.80f, -1.10f, 0.75f}, 0.14f),
        at({2.75f, -1.42f, 0.90f}, {2.50f, -1.38f, 0.50f}, 0.07f), tip({3.15f, -1.65f, 0.20f})},
       {0.3f, 1, 0}, true},
      {{at({0.50f, -0.95f, -1.20f}, {0.45f, -0.85f, -1.90f}, 0.13f), at({0.75f, -1.25f, -1.55f}, {0.70f, -1.15f, -1.95f}, 0.07f),
        tip({0.95f, -1.45f, -2.15f})},
       {0.4f, 1, 0}, true},
      {{at({0, 0.52f, -2.30f}, {0, 0.42f, -2.80f}, 0.11f), tip({0, 0.90f, -2.92f})}, {1, 0, 0}},
      {{at({0, -0.45f, -2.45f}, {0, -0.38f, -2.90f}, 0.10f), tip({0, -0.80f, -2.98f})}, {1, 0, 0}},
      // A crescent tail with lobes of nearly one size: built for speed.
      {{at({0, 0.32f, -3.25f}, {0, -0.05f, -3.70f}, 0.24f), at({0, 1.05f, -3.85f}, {0, 0.75f, -4.05f}, 0.14f),
        at({0, 1.70f, -4.45f}, {0, 1.52f, -4.55f}, 0.07f), tip({0, 2.20f, -5.0f})},
       {1, 0, 0}},
      {{at({0, -0.12f, -3.35f}, {0, 0.15f, -3.72f}, 0.22f), at({0, -0.85f, -3.95f}, {0, -0.62f, -4.10f}, 0.12f),
        at({0, -1.35f, -4.40f}, {0, -1.22f, -4.50f}, 0.06f), tip({0, -1.75f, -4.78f})},
       {1, 0, 0}},
  };
  d.eyeZ = 3.6f;
  d.gillZ = 1.85f;
  d.openMouth = true;
  d.scars = true;
  return d;
}

Design surviveDesign() {
  Design d;
  d.rings = {{-3.55f, 0.10f, 0.12f, 0.22f, 0.18f}, {-3.0f, 0.05f, 0.26f, 0.45f, 0.36f},
             {-2.0f, 0.02f, 0.55f, 0.78f, 0.64f},  {-0.8f, 0.0f, 0.90f, 1.18f, 1.00f},
             {0.4f, 0.0f, 1.05f, 1.40f, 1.22f},    {1.6f, -0.02f, 0.95f, 1.25f, 1.05f},
             {2.7f, -0.04f, 0.72f, 0.90f, 0.74f},  {3.5f, -0.05f, 0.50f, 0.60f, 0.48f},
             {4.1f, -0.03f, 0.36f, 0.36f, 0.30f},  {4.7f, 0.0f, 0.26f, 0.22f, 0.20f}};
  d.colors = {rgb(0.42f, 0.45f, 0.34f), rgb(0.58f, 0.60f, 0.50f), rgb(0.88f, 0.87f, 0.78f),
              rgb(0.20f, 0.22f, 0.16f), rgb(0.2f, 0.14f, 0.12f), rgb(0, 0, 0)};
  d.fins = {
      // The tall, swept first dorsal fin of a hammerhead.
      {{at({0, 1.15f, 1.20f}, {0, 1.20f, -0.30f}, 0.28f), at({0, 2.00f, 0.55f}, {0, 1.95f, -0.30f}, 0.16f),
        at({0, 2.85f, -0.20f}, {0, 2.70f, -0.45f}, 0.08f), tip({0, 3.30f, -0.95f})},
       {1, 0, 0}},
      {{at({0.70f, -0.55f, 2.15f}, {0.75f, -0.65f, 1.15f}, 0.20f), at({1.50f, -0.90f, 1.55f}, {1.40f, -0.90f, 0.95f}, 0.10f),
        tip({2.20f, -1.25f, 0.70f})},
       {0.3f, 1, 0}, true},
      {{at({0.40f, -0.80f, -1.30f}, {0.36f, -0.72f, -1.90f}, 0.11f), tip({0.80f, -1.20f, -2.15f})}, {0.4f, 1, 0}, true},
      {{at({0, 0.55f, -2.30f}, {0, 0.42f, -2.85f}, 0.10f), tip({0, 1.05f, -3.05f})}, {1, 0, 0}},
      {{at({0, -0.42f, -2.45f}, {0, -0.35f, -2.95f}, 0.09f), tip({0, -0.85f, -3.05f})}, {1, 0, 0}},
      // A long, thin upper lobe and a small lower one.
      {{at({0, 0.30f, -3.30f}, {0, -0.05f, -3.75f}, 0.18f), at({0, 0.90f, -3.95f}, {0, 0.66f, -4.12f}, 0.10f),
        at({0, 1.45f, -4.55f}, {0, 1.32f, -4.62f}, 0.05f), tip({0, 1.80f, -5.0f})},
       {1, 0, 0}},
      {{at({0, -0.08f, -3.45f}, {0, 0.15f, -3.80f}, 0.14f), tip({0, -0.80f, -4.25f})}, {1, 0, 0}},
      // The hammer: one flat wing across the head from tip to tip, the eyes at its ends.
      {{at({-2.08f, -0.02f, 4.42f}, {-2.08f, -0.02f, 4.14f}, 0.20f), at({-1.75f, -0.02f, 4.60f}, {-1.75f, -0.02f, 4.10f}, 0.26f),
        at({-1.0f, 0.0f, 4.85f}, {-1.0f, 0.0f, 4.05f}, 0.30f), at({0, 0.02f, 5.0f}, {0, 0.02f, 3.95f}, 0.34f),
        at({1.0f, 0.0f, 4.85f}, {1.0f, 0.0f, 4.05f}, 0.30f), at({1.75f, -0.02f, 4.60f}, {1.75f, -0.02f, 4.10f}, 0.26f),
        at({2.08f, -0.02f, 4.42f}, {2.08f, -0.02f, 4.14f}, 0.20f)},
       {0, 1, 0}},
  };
  d.gillZ = 2.0f;
  d.hammer = true;
  return d;
}

Design designOf(SharkLook look) {
  switch (look) {
    case SharkLook::Attack: return attackDesign();
    case SharkLook::Survive: return surviveDesign();
    case SharkLook::Target: break;
  }
  return targetDesign();
}

// --- painting ------------------------------------------------------------------------------------

// Countershading: the back's colour above a wavy line along the flank, a paler band, the white
// belly below; a red mouth under the snout for the open-mouthed look.
FacePaint bodyPaint(const Design& d) {
  return [&d](Vec3 c, Vec3 out) {
    const Palette& p = d.colors;
    // A straight line along the flank keeps the pale band one clean stripe of facets.
    const float line = -0.3f;
    Color col = out.y > line + 0.32f ? shade(p.back, 1.0f - 0.12f * std::max(out.y, 0.0f))
                : out.y > line       ? p.flank
                                     : p.belly;
    if (d.scars && out.y > -0.1f && c.z > -1.8f && c.z < 3.2f &&
        hash01(static_cast<int>(std::lround(c.z * 3)), static_cast<int>(std::lround(c.y * 3)) + (c.x > 0 ? 50 : 0), 5u) < 0.16f)
      col = p.scar;
    const float mouthX = std::abs(c.x) / 0.78f;
    if (d.openMouth && out.y < -0.25f && mouthX < 1 && c.z > 3.45f + 0.35f * mouthX * mouthX &&
        c.z < 4.45f - 0.6f * mouthX * mouthX)
      col = p.mouth;
    if (!d.openMouth && !d.hammer && out.y < -0.55f && std::abs(c.z - (3.95f - 0.45f * mouthX * mouthX)) < 0.16f &&
        mouthX < 1)
      col = p.mouth;  // a closed mouth: a dark crescent under the snout
    return shade(col, facetJitter(c));
  };
}

SpanPaint finPaint(const Palette& p) {
  return [&p](float span, Vec3 out) {
    const Color base = out.y < -0.55f ? mix(p.belly, p.flank, 0.5f) : p.back;
    if (span > 0.72f) return p.tips;
    if (span > 0.5f) return mix(base, p.tips, 0.45f);
    return base;
  };
}

// --- the small parts ------------------------------------------------------------------------------

void addEyes(Mesh& m, const Design& d) {
  const Color black = rgb(0.03f, 0.03f, 0.04f);
  const Mesh eye = ballMesh(0.12f, 6, 3, black);
  for (float side : {1.0f, -1.0f}) {
    Vec3 p;
    if (d.hammer) {
      p = {side * 2.1f, 0.0f, 4.28f};
    } else {
      const Ring r = ringAt(d.rings, d.eyeZ);
      p = {side * r.halfWidth * 0.9f, r.y + r.top * d.eyeHeight, d.eyeZ};
    }
    appendMesh(m, eye, place(p));
  }
}

// Five gill slits on each side, behind the head.
void addGills(Mesh& m, const Design& d) {
  const Mesh slit = ballMesh(1.0f, 4, 2, shade(d.colors.back, 0.6f));
  for (int i = 0; i < 5; ++i) {
    const float z = d.gillZ + 0.2f * static_cast<float>(i);
    const Ring r = ringAt(d.rings, z);
    const float height = 0.26f + 0.03f * static_cast<float>(i);
    for (float side : {1.0f, -1.0f})
      appendMesh(m, slit, place({side * r.halfWidth * 0.985f, r.y - 0.12f, z}, {0, 0, side * 8.0f}, {0.035f, height, 0.04f}));
  }
}

// Rows of teeth round the open mouth, pointing down from the upper jaw and up from the lower.
void addTeeth(Mesh& m, const Design& d) {
  const Color white = rgb(0.97f, 0.96f, 0.90f);
  const Mesh tooth = loftMesh({{0, Vec2(0.0f), Vec2(0.05f)}, {0.16f, Vec2(0.0f), Vec2(0.0f)}}, 3,
                              [white](Vec3, Vec3) { return white; });
  constexpr int kTeeth = 9;
  for (int i = 0; i < kTeeth; ++i) {
    const float t = (static_cast<float>(i) / (kTeeth - 1)) * 2 - 1;  // -1 .. 1 across the mouth
    const float x = t * 0.62f, mx = std::abs(x) / 0.78f;
    const float zUpper = 4.45f - 0.6f * mx * mx - 0.06f, zLower = 3.45f + 0.35f * mx * mx + 0.06f;
    const Ring ru = ringAt(d.rings, zUpper), rl = ringAt(d.rings, zLower);
    const auto under = [x](const Ring& r) {
      const float k = std::clamp(x / std::max(r.halfWidth, 1e-3f), -1.0f, 1.0f);
      return r.y - r.bottom * std::sqrt(1 - k * k);
    };
    appendMesh(m, tooth, place({x, under(ru) + 0.03f, zUpper}, {90, 0, 0}));
    appendMesh(m, tooth, place({x, under(rl) - 0.09f, zLower}, {-90, 0, 0}, {0.8f, 0.8f, 0.8f}));
  }
}

Mesh buildShark(SharkLook look) {
  const Design d = designOf(look);
  Mesh m = bodyMesh(d.rings, 14, bodyPaint(d));
  m.name = "shark";
  const SpanPaint fins = finPaint(d.colors);
  for (const Fin& f : d.fins) {
    const Mesh blade = bladeMesh(f.sections, f.side, fins);
    appendMesh(m, blade);
    if (f.pair) appendMesh(m, blade, place(Vec3(0.0f), Vec3(0.0f), {-1, 1, 1}));
  }
  addEyes(m, d);
  addGills(m, d);
  if (d.openMouth) addTeeth(m, d);
  return m;
}

const char* keyOf(SharkLook look) {
  switch (look) {
    case SharkLook::Attack: return "shark-attack";
    case SharkLook::Survive: return "shark-survive";
    case SharkLook::Target: break;
  }
  return "shark-target";
}

}  // namespace

std::vector<Ring> sharkBodyRings(SharkLook look) { return designOf(look).rings; }

MeshRef sharkMesh(SharkLook look) {
  return sharedMesh(keyOf(look), [look] { return buildShark(look); });
}

MeshRef markerMesh() {
  return sharedMesh("attack-marker", [] {
    Mesh m = torusMesh(2.4f, 0.12f, 28, 4);
    // Four ticks pointing in at the ring: the look of a lock-on.
    const Mesh tick = bladeMesh({{{-0.16f, 0, 0}, {0.16f, 0, 0}, 0.12f}, {{0, -0.6f, 0}, {0, -0.6f, 0}, 0}}, {0, 0, 1},
                                [](float, Vec3) { return kWhite; });
    for (int i = 0; i < 4; ++i)
      appendMesh(m, tick, place({0, 0, 0}, {0, 0, 45.0f + 90.0f * static_cast<float>(i)}) * place({0, 2.9f, 0}));
    m.name = "marker";
    return m;
  });
}

MeshRef fishMesh() {
  return sharedMesh("fish", [] {
    const Color silver = rgb(0.86f, 0.90f, 0.93f), yellow = rgb(1.0f, 0.80f, 0.18f), white = rgb(1, 1, 1);
    const std::vector<Ring> rings = {{-0.42f, 0.01f, 0.025f, 0.05f, 0.05f}, {-0.05f, 0.0f, 0.09f, 0.22f, 0.18f},
                                     {0.32f, 0.0f, 0.08f, 0.17f, 0.13f}, {0.6f, 0.0f, 0, 0, 0}};
    Mesh m = bodyMesh(rings, 6, [&](Vec3, Vec3 out) {
      if (out.y > 0.55f) return yellow;                      // a golden back
      if (out.y > -0.05f) return mix(silver, yellow, 0.35f);  // a yellow stripe along the flank
      return out.y > -0.6f ? silver : white;
    });
    m.name = "fish";
    const SpanPaint fin = [yellow](float, Vec3) { return yellow; };
    appendMesh(m, bladeMesh({{{0, 0.03f, -0.36f}, {0, 0.0f, -0.44f}, 0.03f}, {{0, 0.22f, -0.62f}, {0, 0.22f, -0.62f}, 0}},
                            {1, 0, 0}, fin));
    appendMesh(m, bladeMesh({{{0, -0.01f, -0.36f}, {0, 0.02f, -0.44f}, 0.03f}, {{0, -0.18f, -0.6f}, {0, -0.18f, -0.6f}, 0}},
                            {1, 0, 0}, fin));
    appendMesh(m, bladeMesh({{{0, 0.18f, 0.12f}, {0, 0.16f, -0.15f}, 0.03f}, {{0, 0.3f, -0.1f}, {0, 0.3f, -0.1f}, 0}},
                            {1, 0, 0}, fin));
    return m;
  });
}

}  // namespace ds::scenes::art
