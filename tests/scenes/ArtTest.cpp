// The game's models and pictures, checked on what they are made of: every solid is closed with its
// faces turned outward (the renderer culls back faces), the sharks fit the sizes their colliders
// are made from and keep their looks apart, the walls and the sea face the player, and the
// interface pictures are clear and solid exactly where the screen relies on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/Art.h"
#include "scenes/SceneParts.h"
#include "scenes/art/Models.h"
#include "scenes/art/Sea.h"
#include "support/TestWorld.h"

namespace ds::scenes {
namespace {

// --- what a mesh is made of -----------------------------------------------------------------------

// The face's front as the renderer sees it (counter-clockwise seen from the front).
Vec3 frontOf(const Mesh& m, size_t t) {
  const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
  return glm::cross(c - a, b - a);
}

// Vertices at the same place (within a hair) as one: flat shading gives each face its own.
std::vector<size_t> weld(const Mesh& m) {
  constexpr float kCell = 1e-4f;
  std::map<std::tuple<long, long, long>, std::vector<size_t>> grid;
  std::vector<size_t> id(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3 p = m.positions[i] / kCell;
    const long x = std::lround(p.x), y = std::lround(p.y), z = std::lround(p.z);
    id[i] = i;
    bool found = false;
    for (long dx = -1; dx <= 1 && !found; ++dx)
      for (long dy = -1; dy <= 1 && !found; ++dy)
        for (long dz = -1; dz <= 1 && !found; ++dz) {
          auto it = grid.find({x + dx, y + dy, z + dz});
          if (it == grid.end()) continue;
          for (size_t j : it->second)
            if (glm::length(m.positions[j] - m.positions[i]) < 2 * kCell) {
              id[i] = id[j];
              found = true;
              break;
            }
        }
    grid[{x, y, z}].push_back(i);
  }
  return id;
}

struct Solidity {
  size_t unmatchedEdges = 0;       // an edge with no twin running the other way: a hole or a flipped face
  size_t pieces = 0;               // separate closed parts
  size_t inwardPieces = 0;         // parts whose faces turn inward
  size_t normalsAgainstFaces = 0;  // vertex normals pointing to the back of their face
};

Solidity solidity(const Mesh& m) {
  Solidity s;
  const std::vector<size_t> id = weld(m);
  std::map<std::pair<size_t, size_t>, int> edges;
  std::vector<size_t> parent(m.positions.size());
  std::iota(parent.begin(), parent.end(), 0);
  const auto findRoot = [&](size_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const size_t v[3] = {id[m.indices[t]], id[m.indices[t + 1]], id[m.indices[t + 2]]};
    for (int k = 0; k < 3; ++k) {
      ++edges[{v[k], v[(k + 1) % 3]}];
      parent[findRoot(v[k])] = findRoot(v[(k + 1) % 3]);
    }
    const Vec3 front = frontOf(m, t);
    for (int k = 0; k < 3; ++k)
      if (glm::dot(m.normals[m.indices[t + static_cast<size_t>(k)]], front) < 0) ++s.normalsAgainstFaces;
  }
  for (const auto& [edge, count] : edges) {
    const auto twin = edges.find({edge.second, edge.first});
    if (count != 1 || twin == edges.end() || twin->second != 1) ++s.unmatchedEdges;
  }
  // Volume by the divergence theorem, per part: positive when the fronts face out.
  std::map<size_t, double> volume;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]];
    volume[findRoot(id[m.indices[t]])] += glm::dot(a, frontOf(m, t));
  }
  s.pieces = volume.size();
  for (const auto& [piece, v] : volume)
    if (v <= 0) ++s.inwardPieces;
  return s;
}

struct NamedMesh {
  const char* name;
  MeshRef mesh;
};

TEST(ArtModelTest, EverySolidIsClosedWithItsFacesTurnedOutward) {
  const NamedMesh meshes[] = {
      {"target shark", art::sharkMesh(SharkLook::Target)}, {"attack shark", art::sharkMesh(SharkLook::Attack)},
      {"survive shark", art::sharkMesh(SharkLook::Survive)}, {"fish", art::fishMesh()},
      {"attack marker", art::markerMesh()},                 {"rifle", art::rifleBodyMesh()},
      {"scope glass", art::rifleLensMesh()},                {"bolt", art::boltMesh()},
      {"bullet", art::bulletMesh()},                        {"bullet trail", art::bulletTrailMesh()},
      {"rock", shareMesh(art::rockMesh(3, 2))},
  };
  for (const NamedMesh& n : meshes) {
    SCOPED_TRACE(n.name);
    ASSERT_GT(n.mesh->triangleCount(), 0u);
    const Solidity s = solidity(*n.mesh);
    EXPECT_EQ(s.unmatchedEdges, 0u);
    EXPECT_EQ(s.inwardPieces, 0u) << "of " << s.pieces;
    EXPECT_EQ(s.normalsAgainstFaces, 0u);
  }
}

// The check itself must catch what it is for: a face turned over or taken away.
TEST(ArtModelTest, TheSolidityCheckSeesAFlippedFaceAndAHole) {
  Mesh flipped = *art::bulletMesh();
  std::swap(flipped.indices[1], flipped.indices[2]);
  EXPECT_GT(solidity(flipped).unmatchedEdges, 0u);
  Mesh holed = *art::bulletMesh();
  holed.indices.resize(holed.indices.size() - 3);
  EXPECT_GT(solidity(holed).unmatchedEdges, 0u);
  Mesh inside = *art::bulletMesh();
  for (size_t t = 0; t + 2 < inside.indices.size(); t += 3) std::swap(inside.indices[t + 1], inside.indices[t + 2]);
  EXPECT_EQ(solidity(inside).inwardPieces, 1u);
}

// --- the sharks -----------------------------------------------------------------------------------

TEST(ArtModelTest, EverySharkFitsTheSizesItsCollidersAreMadeFrom) {
  for (SharkLook look : {SharkLook::Target, SharkLook::Attack, SharkLook::Survive}) {
    SCOPED_TRACE(static_cast<int>(look));
    const Mesh& m = *art::sharkMesh(look);
    // Nose to tail tip along z, the root in the middle.
    EXPECT_NEAR(m.boundsMax.z, kSharkLength / 2, 0.02f);
    EXPECT_NEAR(m.boundsMin.z, -kSharkLength / 2, 0.02f);
    // The body, fins aside, fills the capsule of kSharkBodyRadius at its thickest and never leaves it.
    float thickest = 0;
    for (const art::Ring& r : art::sharkBodyRings(look)) {
      const float widest = std::max({r.halfWidth, r.top + std::abs(r.y), r.bottom + std::abs(r.y)});
      EXPECT_LE(widest, kSharkBodyRadius + 1e-4f) << "at z " << r.z;
      thickest = std::max(thickest, widest);
    }
    EXPECT_GT(thickest, 0.9f * kSharkBodyRadius);
    // The head is where the set-up puts it: still a full body there, narrowing toward the nose.
    float headHalfWidth = 0, noseHalfWidth = 1e9f;
    for (const art::Ring& r : art::sharkBodyRings(look)) {
      if (std::abs(r.z - kSharkHeadZ) < 0.45f) headHalfWidth = std::max(headHalfWidth, r.halfWidth);
      if (r.z > kSharkHeadZ + 1.0f) noseHalfWidth = std::min(noseHalfWidth, r.halfWidth);
    }
    EXPECT_GT(headHalfWidth, 0.3f * kSharkBodyRadius);
    EXPECT_LT(noseHalfWidth, headHalfWidth);
    EXPECT_LT(m.triangleCount(), 1500u);
  }
}

// The colour the back of a shark shows from above: the mean of its faces that look up.
Color backColor(const Mesh& m) {
  Color sum{0, 0, 0, 0};
  float n = 0;
  for (size_t i = 0; i < m.positions.size(); ++i)
    if (m.normals[i].y > 0.7f && m.positions[i].y > 0.5f && std::abs(m.positions[i].z) < 2) {
      sum = {sum.r + m.colors[i].r, sum.g + m.colors[i].g, sum.b + m.colors[i].b, 0};
      n += 1;
    }
  return {sum.r / n, sum.g / n, sum.b / n, 1};
}

float widthAt(const Mesh& m, float zFrom, float zTo) {
  float w = 0;
  for (const Vec3& p : m.positions)
    if (p.z >= zFrom && p.z <= zTo) w = std::max(w, std::abs(p.x));
  return w;
}

TEST(ArtModelTest, TheThreeLooksAreToldApartByColourAndOutline) {
  const Mesh &target = *art::sharkMesh(SharkLook::Target), &attack = *art::sharkMesh(SharkLook::Attack),
             &survive = *art::sharkMesh(SharkLook::Survive);
  const Color t = backColor(target), a = backColor(attack), s = backColor(survive);
  const auto light = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
  EXPECT_GT(t.b, t.r + 0.1f);        // the target's back is blue-grey
  EXPECT_LT(light(a), light(t) - 0.1f);  // the attack shark is much darker
  EXPECT_GT(s.g, s.b + 0.05f);       // the survive shark is olive
  // A white belly under each.
  for (const Mesh* m : {&target, &attack, &survive}) {
    Color belly{0, 0, 0, 1};
    for (size_t i = 0; i < m->positions.size(); ++i)
      if (m->normals[i].y < -0.9f && std::abs(m->positions[i].z) < 1 && std::abs(m->positions[i].x) < 0.5f &&
          m->positions[i].y < -0.5f)
        belly = m->colors[i];
    EXPECT_GT(light(belly), 0.75f);
  }
  // Outline: only the hammerhead is wider at the head than its body is anywhere.
  EXPECT_GT(widthAt(survive, 4.0f, 5.0f), kSharkBodyRadius + 0.4f);
  EXPECT_LT(widthAt(target, 4.0f, 5.0f), kSharkBodyRadius);
  EXPECT_LT(widthAt(attack, 4.0f, 5.0f), kSharkBodyRadius);
  // The attack shark comes with its mouth open, red under the snout; the others' are shut.
  const auto openMouth = [](const Mesh& m) {
    int n = 0;
    for (size_t i = 0; i < m.positions.size(); ++i)
      if (m.positions[i].z > 3.3f && m.positions[i].y < -0.2f && m.colors[i].r > 0.3f && m.colors[i].r > 3 * m.colors[i].g) ++n;
    return n;
  };
  EXPECT_GT(openMouth(attack), 12);
  EXPECT_EQ(openMouth(target), 0);
  EXPECT_EQ(openMouth(survive), 0);
}

// --- models on scene objects ----------------------------------------------------------------------

class ArtSceneTest : public test::WorldTest {
 protected:
  void SetUp() override { world.loadNow(1); }

  static size_t meshesBelow(const SceneObject& o) {
    size_t n = o.get<MeshRenderer>() && o.get<MeshRenderer>()->mesh ? 1 : 0;
    for (size_t i = 0; i < o.childCount(); ++i) n += meshesBelow(*o.child(i));
    return n;
  }
  static void layersBelow(const SceneObject& o, std::vector<int>& out) {
    out.push_back(o.layer());
    for (size_t i = 0; i < o.childCount(); ++i) layersBelow(*o.child(i), out);
  }
};

TEST_F(ArtSceneTest, SharksOfAKindShareOneSwimmingMeshUnderTheirModel) {
  SceneObject& a = world.createObject("A");
  SceneObject& b = world.createObject("B");
  addSharkModel(a, SharkLook::Target);
  addSharkModel(b, SharkLook::Target);
  const MeshRenderer* ra = a.find("Model/Body") ? a.find("Model/Body")->get<MeshRenderer>() : nullptr;
  const MeshRenderer* rb = b.find("Model/Body") ? b.find("Model/Body")->get<MeshRenderer>() : nullptr;
  ASSERT_NE(ra, nullptr);
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(ra->mesh, rb->mesh);  // copying a template builds no mesh
  EXPECT_GT(ra->material.swim, 0.0f);
  EXPECT_EQ(a.childCount(), 1u);  // only looks: the set-up's own children keep their places

  SceneObject& marker = world.createObject("Marker");
  addAttackMarker(marker);
  const MeshRenderer* ring = marker.find("Ring") ? marker.find("Ring")->get<MeshRenderer>() : nullptr;
  ASSERT_NE(ring, nullptr);
  EXPECT_FALSE(ring->material.fogged);
  EXPECT_GT(ring->material.pulse, 0.0f);
  EXPECT_GT(ring->material.color.r, 0.8f);
}

TEST_F(ArtSceneTest, TheRifleKeepsItsBoltMuzzleAndLayer) {
  constexpr int kGunLayer = 8;
  SceneObject& gun = world.createObject("Gun");
  gun.setLayer(kGunLayer);
  const RifleParts parts = addRifleModel(gun);
  ASSERT_NE(parts.bolt, nullptr);
  ASSERT_NE(parts.muzzle, nullptr);
  EXPECT_EQ(parts.bolt, gun.find("Model/Bolt"));  // the clips reach it by this path
  EXPECT_EQ(parts.bolt->transform().localPosition(), Vec3(0.06f, 0.06f, 0.42f));
  EXPECT_GE(meshesBelow(*parts.bolt), 1u);        // the bolt carries its own mesh, so it moves alone
  EXPECT_NEAR(parts.muzzle->transform().localPosition().z, 1.43f, 0.01f);
  // The barrel ends at the muzzle: nothing of the rifle reaches past it.
  EXPECT_LE(art::rifleBodyMesh()->boundsMax.z, parts.muzzle->transform().localPosition().z + 1e-3f);
  std::vector<int> layers;
  layersBelow(gun, layers);
  EXPECT_TRUE(std::all_of(layers.begin(), layers.end(), [](int l) { return l == kGunLayer; }));
}

TEST_F(ArtSceneTest, TheSeaHasASunASurfaceAboveAndAFloorBelowAndStaysCheap) {
  buildSea(world.activeScene());
  Scene& scene = world.activeScene();
  const SceneObject* sun = scene.find("Sun");
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(sun->get<Light>(), nullptr);
  EXPECT_EQ(sun->get<Light>()->type, LightType::Sun);
  EXPECT_LT(sun->get<Light>()->direction().y, -0.7f);  // from high above
  const SceneObject* waves = scene.find("SeaSurface/Waves");
  const SceneObject* sand = scene.find("SeaBed/SeaFloor");
  ASSERT_NE(waves, nullptr);
  ASSERT_NE(sand, nullptr);
  const auto facing = [](const SceneObject& o) {
    const Mesh& m = *o.get<MeshRenderer>()->mesh;
    Vec3 sum(0.0f);
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) sum += glm::normalize(frontOf(m, t));
    return glm::normalize(sum);
  };
  EXPECT_LT(facing(*waves).y, -0.95f);  // seen from below
  EXPECT_GT(facing(*sand).y, 0.95f);
  EXPECT_NEAR(waves->transform().position().y, kSeaSurfaceY, 1e-3f);
  EXPECT_NEAR(sand->transform().position().y, kSeaFloorY, 1e-3f);
  // Sand, dunes and all, stays within a few units of the floor's height.
  const Mesh& s = *sand->get<MeshRenderer>()->mesh;
  EXPECT_GT(s.boundsMin.y, -12.0f);
  EXPECT_LT(s.boundsMax.y, 12.0f);
  // The whole sea stays a small part of a frame's triangles.
  size_t triangles = 0;
  for (MeshRenderer* r : MeshRenderer::visible(world)) triangles += r->mesh->triangleCount();
  EXPECT_LT(triangles, 6000u);
}

TEST_F(ArtSceneTest, APlayBoxFloorOrTopWhereTheSeaAlreadyIsAddsNothingAndElsewhereTakesOver) {
  buildSea(world.activeScene());
  Scene& scene = world.activeScene();
  const Vec3 flat{400, 10, 300};
  SceneObject& ground = world.createObject("Ground");
  ground.transform().setPosition({0, kSeaFloorY - 5, 0});  // its top face on the sea floor
  addBoundaryModel(ground, flat, true);
  EXPECT_EQ(ground.childCount(), 0u);
  EXPECT_TRUE(scene.find("SeaBed")->activeSelf());

  SceneObject& top = world.createObject("Top");
  top.transform().setPosition({0, kSeaSurfaceY + 60, 0});  // higher than the sea's own surface
  addBoundaryModel(top, flat, false);
  EXPECT_FALSE(scene.find("SeaSurface")->activeSelf());
  const SceneObject* waves = top.find("Model/Waves");
  ASSERT_NE(waves, nullptr);
  EXPECT_NEAR(waves->transform().position().y, kSeaSurfaceY + 55, 1e-3f);  // on the box's bottom face
}

TEST_F(ArtSceneTest, AnUprightWallIsARidgeOnTheFloorFacingOutOfBothSides) {
  struct Case {
    Vec3 size;
    Vec3 across;  // the wall's thin way
  };
  const Case cases[] = {{{600, 190, 10}, {0, 0, 1}}, {{10, 190, 800}, {1, 0, 0}}};
  for (const Case& c : cases) {
    SceneObject& wall = world.createObject("Wall");
    wall.transform().setPosition({0, (kSeaFloorY + kSeaSurfaceY) / 2, 500});
    addBoundaryModel(wall, c.size, false);
    const SceneObject* cliff = wall.find("Model/Cliff");
    ASSERT_NE(cliff, nullptr);
    const Mesh& m = *cliff->get<MeshRenderer>()->mesh;
    // Along the wall it spans the wall; it stands on the floor and leaves the upper water open.
    const Vec3 along = Vec3(1.0f) - c.across - Vec3(0, 1, 0);
    EXPECT_NEAR(glm::dot(m.boundsMax - m.boundsMin, along), glm::dot(c.size, along), 1.0f);
    const float y = wall.transform().position().y;
    EXPECT_LE(m.boundsMin.y + y, kSeaFloorY);
    EXPECT_LT(m.boundsMax.y + y, kSeaSurfaceY - 40);
    // Its faces look out of either side (or up from the crest), never back into the wall.
    size_t out = 0, in = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vec3 centre = (m.positions[m.indices[t]] + m.positions[m.indices[t + 1]] + m.positions[m.indices[t + 2]]) / 3.0f;
      const float side = glm::dot(centre, c.across), facing = glm::dot(glm::normalize(frontOf(m, t)), c.across);
      if (std::abs(facing) < 0.5f) continue;  // the crest, which looks up
      (side * facing > 0 ? out : in) += 1;
    }
    EXPECT_GT(out, 0u);
    EXPECT_EQ(in, 0u);
  }
}

// --- the interface pictures -----------------------------------------------------------------------

struct Pixel {
  int r, g, b, a;
};

Pixel at(const Texture& t, float u, float v) {
  const int x = std::clamp(static_cast<int>(u * static_cast<float>(t.width)), 0, t.width - 1);
  const int y = std::clamp(static_cast<int>(v * static_cast<float>(t.height)), 0, t.height - 1);
  const uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(ArtPictureTest, TheDangerIconIsARedTriangleOnNothing) {
  const TextureRef icon = dangerIconTexture();
  ASSERT_TRUE(icon->valid());
  EXPECT_EQ(icon->width, icon->height);
  EXPECT_GE(icon->width, 64);
  for (auto [u, v] : {std::pair{0.02f, 0.02f}, {0.98f, 0.02f}, {0.1f, 0.5f}, {0.9f, 0.5f}})
    EXPECT_EQ(at(*icon, u, v).a, 0) << u << "," << v;  // empty round the triangle
  const Pixel red = at(*icon, 0.5f, 0.45f);
  EXPECT_EQ(red.a, 255);
  EXPECT_GT(red.r, 180);
  EXPECT_LT(red.g, 80);
  const Pixel rim = at(*icon, 0.5f, 0.09f);  // the white rim near the apex
  EXPECT_GT(rim.a, 200);
  EXPECT_GT(rim.g, 200);
  const Pixel fin = at(*icon, 0.55f, 0.62f);  // the dark fin in the lower middle
  EXPECT_EQ(fin.a, 255);
  EXPECT_LT(fin.r, 90);
}

TEST(ArtPictureTest, TheCrossHairIsThinArmsRoundAGapWithADot) {
  const TextureRef cross = crossHairTexture();
  ASSERT_TRUE(cross->valid());
  EXPECT_EQ(cross->width, 64);
  EXPECT_EQ(cross->height, 64);
  const Texture& t = *cross;
  const float centre = 0.5f + 0.5f / 64;  // on the middle pixel
  EXPECT_GT(at(t, centre, centre).a, 200);           // the dot
  EXPECT_EQ(at(t, centre + 0.09f, centre).a, 0);     // the gap round it
  for (auto [u, v] : {std::pair{centre + 0.3f, centre}, {centre - 0.3f, centre}, {centre, centre + 0.3f}, {centre, centre - 0.3f}}) {
    const Pixel arm = at(t, u, v);
    EXPECT_GT(arm.a, 200);
    EXPECT_GT(arm.r, 200);  // white, tinted as the game likes
  }
  EXPECT_EQ(at(t, centre + 0.3f, centre + 0.1f).a, 0);  // thin: clear beside an arm
  EXPECT_EQ(at(t, 0.02f, 0.02f).a, 0);
  EXPECT_EQ(at(t, 0.98f, 0.5f).a, 0);                   // the arms stop short of the edge
}

TEST(ArtPictureTest, TheScopeIsBlackOutsideItsDiscAndClearWithinBesideTheReticle) {
  const TextureRef scope = scopeTexture();
  ASSERT_TRUE(scope->valid());
  EXPECT_EQ(scope->width, scope->height);
  const Texture& t = *scope;
  const int n = t.width;
  // Every pixel beyond the disc is solid black.
  int outside = 0, notBlack = 0;
  for (int y = 0; y < n; y += 3)
    for (int x = 0; x < n; x += 3) {
      const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) - 0.5f;
      const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(n) - 0.5f;
      if (std::sqrt(dx * dx + dy * dy) <= 0.49f) continue;
      ++outside;
      const uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4];
      if (p[3] != 255 || p[0] + p[1] + p[2] > 0) ++notBlack;
    }
  EXPECT_GT(outside, 1000);
  EXPECT_EQ(notBlack, 0);
  // Between the wires the view is clear; on them it is dark, out to thick posts near the edge.
  for (auto [u, v] : {std::pair{0.4f, 0.4f}, {0.62f, 0.35f}, {0.3f, 0.66f}, {0.55f, 0.57f}})
    EXPECT_LT(at(t, u, v).a, 40) << u << "," << v;
  const float mid = 0.5f + 0.5f / static_cast<float>(n);
  for (auto [u, v] : {std::pair{0.58f, mid}, {mid, 0.43f}, {0.9f, mid}, {mid, 0.12f}}) EXPECT_GT(at(t, u, v).a, 150) << u << "," << v;
  EXPECT_GT(at(t, 0.9f, mid + 0.004f).a, 200);   // a post is thick ...
  EXPECT_LT(at(t, 0.58f, mid + 0.004f).a, 60);   // ... where the wire near the middle is thin
  // The lit aiming point in the middle.
  const Pixel dot = at(t, mid, mid);
  EXPECT_GT(dot.r, 200);
  EXPECT_LT(dot.g, 120);
}

}  // namespace
}  // namespace ds::scenes
