// The scenery of the sea floor that moves: a spider crab, a stingray, a mooring buoy on its chain,
// a wreck's propeller, a single shaft of light. Low-poly and faceted like the sharks, each one mesh
// per part so copies cost nothing.
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>  // Required for: glm::translate() of the rods

#include "platform/render/Shapes.h"
#include "scenes/art/Paint.h"
#include "scenes/art/Scenery.h"
#include "scenes/art/Solids.h"

namespace ds::scenes::art {

namespace {

Color rgb(float r, float g, float b) { return {r, g, b, 1}; }

// A thin leg or rod from a to b.
Mesh rod(Vec3 a, Vec3 b, float radius, Color color) {
  Mesh m = cylinderMesh(radius, glm::length(b - a), 5, color);
  flatShade(m);
  const Quat turn = lookRotation(b - a);
  Mesh placed;
  appendMesh(placed, m, glm::translate(glm::mat4(1.0f), a) * glm::mat4_cast(turn));
  return placed;
}

}  // namespace

MeshRef crabMesh() {
  return sharedMesh("crab", [] {
    const Color shell = rgb(0.78f, 0.30f, 0.16f), leg = rgb(0.85f, 0.45f, 0.25f), claw = rgb(0.92f, 0.78f, 0.62f);
    Mesh m = ballMesh(1.0f, 8, 4, shell);
    paintMesh(m, [shell](Vec3 p, Vec3) { return shade(shell, 0.85f + 0.3f * std::max(p.y, 0.0f)); });
    Mesh body;
    appendMesh(body, m, place({0, 0.55f, 0}, Vec3(0.0f), {1.1f, 0.55f, 0.9f}));
    for (float side : {1.0f, -1.0f}) {
      for (int i = 0; i < 4; ++i) {
        const float z = -0.55f + 0.35f * static_cast<float>(i);
        const Vec3 hip{side * 0.9f, 0.55f, z}, knee{side * 1.9f, 1.05f, z * 1.5f}, foot{side * 2.5f, 0.0f, z * 1.9f};
        appendMesh(body, rod(hip, knee, 0.09f, leg));
        appendMesh(body, rod(knee, foot, 0.07f, leg));
      }
      appendMesh(body, rod({side * 0.6f, 0.6f, 0.8f}, {side * 1.1f, 0.8f, 1.6f}, 0.12f, leg));
      appendMesh(body, ballMesh(0.32f, 6, 3, claw), place({side * 1.15f, 0.85f, 1.85f}, Vec3(0.0f), {0.8f, 0.6f, 1.4f}));
      appendMesh(body, ballMesh(0.09f, 4, 2, rgb(0.05f, 0.05f, 0.05f)), place({side * 0.3f, 1.05f, 0.85f}));
    }
    body.name = "crab";
    return body;
  });
}

MeshRef stingrayMesh() {
  return sharedMesh("stingray", [] {
    const Color back = rgb(0.42f, 0.40f, 0.34f), belly = rgb(0.9f, 0.88f, 0.84f);
    // One flat blade across the body, wing tip to wing tip, thickest over the spine.
    const SpanPaint paint = [&](float, Vec3 out) { return out.y < 0 ? belly : back; };
    Mesh m = bladeMesh({{{-2.4f, 0, -0.4f}, {-2.4f, 0, -0.6f}, 0.04f},
                        {{-1.2f, 0, 1.0f}, {-1.2f, 0, -1.0f}, 0.25f},
                        {{0, 0.05f, 1.6f}, {0, 0.05f, -1.4f}, 0.45f},
                        {{1.2f, 0, 1.0f}, {1.2f, 0, -1.0f}, 0.25f},
                        {{2.4f, 0, -0.4f}, {2.4f, 0, -0.6f}, 0.04f}},
                       {0, 1, 0}, paint);
    appendMesh(m, rod({0, 0.02f, -1.35f}, {0, 0.05f, -4.2f}, 0.06f, back));
    m.name = "stingray";
    return m;
  });
}

MeshRef buoyMesh(float chainLength) {
  return sharedMesh("buoy:" + std::to_string(chainLength), [chainLength] {
    const Color red = rgb(0.9f, 0.22f, 0.12f), white = rgb(0.95f, 0.95f, 0.92f), rust = rgb(0.35f, 0.25f, 0.2f);
    Mesh m = boxMesh({1.6f, 0.8f, 1.6f}, rgb(0.45f, 0.45f, 0.47f));  // the sinker on the sand
    flatShade(m);
    // The chain: links turned a quarter round one after the other.
    const float link = 0.5f;
    for (int i = 0; static_cast<float>(i) * link < chainLength; ++i) {
      Mesh ring = torusMesh(0.22f, 0.05f, 8, 4, rust);
      appendMesh(m, ring, place({0, 0.4f + (static_cast<float>(i) + 0.5f) * link, 0}, {0, i % 2 ? 90.0f : 0.0f, 90}));
    }
    Mesh ball = ballMesh(1.4f, 10, 6, red);
    paintMesh(ball, [&](Vec3 p, Vec3) { return std::abs(p.y) < 0.35f ? white : red; });
    appendMesh(m, ball, place({0, 0.4f + chainLength + 1.3f, 0}));
    m.name = "buoy";
    return m;
  });
}

MeshRef wreckMesh() {
  return sharedMesh("wreck", [] {
    const Color hull = rgb(0.32f, 0.30f, 0.27f), deck = rgb(0.38f, 0.33f, 0.26f);
    Mesh m = loftMesh({{-9, {0, 1.5f}, {0.6f, 1.2f}},
                       {-7, {0, 1.2f}, {2.2f, 2.2f}},
                       {2, {0, 1.2f}, {2.6f, 2.5f}},
                       {7, {0, 1.6f}, {1.6f, 2.0f}},
                       {9.5f, {0, 2.4f}, {0.1f, 0.6f}}},
                      7, [&](Vec3 p, Vec3 out) {
                        const float moss = hash01(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z)), 3u);
                        return out.y > 0.8f ? deck : shade(hull, 0.8f + 0.35f * moss);
                      });
    flatShade(m);
    appendMesh(m, boxMesh({2.6f, 2.2f, 3.4f}, deck), place({0, 4.5f, -3.5f}, {0, 0, 4}));  // the wheelhouse
    appendMesh(m, rod({0, 3.4f, 2.5f}, {0.6f, 10.0f, 2.0f}, 0.18f, hull));              // the broken mast
    appendMesh(m, rod({0, 0.6f, -9.0f}, {0, 0.6f, -10.2f}, 0.15f, hull));               // the shaft
    m.name = "wreck";
    return m;
  });
}

MeshRef propellerMesh() {
  return sharedMesh("propeller", [] {
    const Color bronze = rgb(0.72f, 0.52f, 0.25f);
    Mesh m = ballMesh(0.3f, 6, 3, bronze);
    const SpanPaint paint = [bronze](float span, Vec3) { return shade(bronze, 1.0f - 0.2f * span); };
    const Mesh blade = bladeMesh({{{0, 0.2f, 0.12f}, {0, 0.2f, -0.12f}, 0.06f},
                                  {{0.15f, 0.9f, 0.2f}, {-0.15f, 0.9f, -0.2f}, 0.05f},
                                  {{0, 1.3f, 0}, {0, 1.3f, 0}, 0}},
                                 {0, 0, 1}, paint);
    for (int i = 0; i < 3; ++i) appendMesh(m, blade, place(Vec3(0.0f), {0, 0, 120.0f * static_cast<float>(i)}));
    m.name = "propeller";
    return m;
  });
}

MeshRef lightRayMesh(float length, float width) {
  return sharedMesh("light-ray:" + std::to_string(length) + ":" + std::to_string(width), [length, width] {
    // A flat, tall quad pair (a cross) that fades toward its lower end through its vertex colours.
    Mesh m;
    const Color top{1, 1, 0.9f, 0.35f}, bottom{1, 1, 0.9f, 0.0f};
    for (int k = 0; k < 2; ++k) {
      const Vec3 across = k == 0 ? Vec3(width / 2, 0, 0) : Vec3(0, 0, width / 2);
      addQuad(m, -across, across, across + Vec3(0, -length, 0), -across + Vec3(0, -length, 0),
              k == 0 ? Vec3(0, 0, -1) : Vec3(1, 0, 0), top);
      const size_t n = m.colors.size();
      m.colors[n - 1] = bottom;
      m.colors[n - 2] = bottom;
    }
    m.name = "light-ray";
    return m;
  });
}

}  // namespace ds::scenes::art
