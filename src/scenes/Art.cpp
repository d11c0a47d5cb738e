#include "scenes/Art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"

namespace ds::scenes {

namespace {

MeshRenderer& show(SceneObject& parent, const char* name, Mesh mesh, Color color) {
  SceneObject& o = parent.createChild(name);
  MeshRenderer& r = o.add<MeshRenderer>();
  r.mesh = shareMesh(std::move(mesh));
  r.material.color = color;
  return r;
}

TextureRef paint(const char* name, int size, auto shade) {
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  auto byte = [](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Color c = shade((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                            (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
      uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = byte(c.a);
    }
  texture->setPixels(size, size, std::move(rgba));
  return texture;
}

float inside(float distance, float size) { return std::clamp(0.5f - distance * size, 0.0f, 1.0f); }

}  // namespace

void addSharkModel(SceneObject& root, SharkLook look) {
  const float half = kSharkLength / 2;
  const float r = kSharkBodyRadius;
  Mesh body = loftMesh({{-half, {0, 0}, {0.1f, 0.3f}},
                        {-half * 0.6f, {0, 0}, {r * 0.35f, r * 0.5f}},
                        {0, {0, 0}, {r * 0.9f, r}},
                        {kSharkHeadZ, {0, -0.1f}, {r * 0.75f, r * 0.8f}},
                        {half, {0, -0.3f}, {0.15f, 0.15f}}},
                       10);
  flatShade(body);
  const Color color = look == SharkLook::Target   ? Color{0.45f, 0.55f, 0.65f, 1}
                      : look == SharkLook::Attack ? Color{0.25f, 0.28f, 0.34f, 1}
                                                  : Color{0.78f, 0.8f, 0.82f, 1};
  SceneObject& model = root.createChild("Model");
  MeshRenderer& b = show(model, "Body", std::move(body), color);
  b.material.swim = 0.6f;
}

void addFishModel(SceneObject& root) {
  Mesh body = loftMesh({{-0.6f, {0, 0}, {0.02f, 0.12f}}, {0, {0, 0}, {0.12f, 0.25f}}, {0.6f, {0, 0}, {0.03f, 0.05f}}}, 6);
  flatShade(body);
  SceneObject& model = root.createChild("Model");
  show(model, "Body", std::move(body), {0.95f, 0.75f, 0.2f, 1}).material.swim = 0.15f;
}

RifleParts addRifleModel(SceneObject& gun) {
  SceneObject& model = gun.createChild("Model");
  Mesh stock = boxMesh({0.08f, 0.14f, 0.5f});
  Mesh barrel = cylinderMesh(0.025f, 0.9f, 10);
  Mesh all;
  appendMesh(all, stock, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 0.25f)));
  appendMesh(all, barrel, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.03f, 0.5f)));
  appendMesh(all, cylinderMesh(0.045f, 0.45f, 12), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.14f, 0.35f)));
  show(model, "Body", std::move(all), {0.18f, 0.17f, 0.16f, 1});
  RifleParts parts;
  SceneObject& bolt = model.createChild("Bolt");
  bolt.transform().setLocalPosition({0.06f, 0.06f, 0.42f});
  show(bolt, "BoltMesh", cylinderMesh(0.015f, 0.12f, 8), {0.6f, 0.6f, 0.62f, 1});
  parts.bolt = &bolt;
  SceneObject& muzzle = model.createChild("Muzzle");
  muzzle.transform().setLocalPosition({0, 0.03f, 1.4f});
  parts.muzzle = &muzzle;
  return parts;
}

void addBulletModel(SceneObject& bullet) {
  MeshRenderer& r = show(bullet, "Model", cylinderMesh(0.03f, 0.3f, 8), {0.85f, 0.65f, 0.3f, 1});
  r.object().transform().setLocalPosition({0, 0, -0.15f});
}

void addBoundaryModel(SceneObject& wall, Vec3 size, bool floor) {
  MeshRenderer& r = show(wall, "Model", boxMesh(size), floor ? Color{0.76f, 0.7f, 0.5f, 1} : Color{0.6f, 0.9f, 1, 0.08f});
  if (floor) {
    r.material.caustics = true;
  } else {
    r.material.blend = BlendMode::Transparent;
    r.material.lit = false;
  }
}

TextureRef dangerIconTexture() {
  constexpr int kSize = 64;
  return paint("danger_icon", kSize, [](float u, float v) {
    const float edge = std::max(std::abs(u - 0.5f) * 2 - v, v - 0.92f);  // a triangle, apex at the top
    const float a = inside(edge * 0.5f, kSize);
    const bool mark = std::abs(u - 0.5f) < 0.05f && v > 0.35f && v < 0.8f && !(v > 0.62f && v < 0.7f);
    return mark ? Color(1, 1, 1, a) : Color(0.9f, 0.12f, 0.1f, a);
  });
}

TextureRef crossHairTexture() {
  constexpr int kSize = 64;
  return paint("cross_hair", kSize, [](float u, float v) {
    const float x = std::abs(u - 0.5f), y = std::abs(v - 0.5f);
    const bool line = (x < 0.02f && y > 0.1f) || (y < 0.02f && x > 0.1f);
    return Color(1, 1, 1, line ? 0.9f : 0.0f);
  });
}

TextureRef scopeTexture() {
  constexpr int kSize = 256;
  return paint("scope", kSize, [](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float d = std::sqrt(x * x + y * y);
    if (d > 0.48f) return Color(0, 0, 0, 1);
    const bool reticle = (std::abs(x) < 0.003f || std::abs(y) < 0.003f);
    return Color(0, 0, 0, reticle ? 0.9f : 0.0f);
  });
}

}  // namespace ds::scenes
