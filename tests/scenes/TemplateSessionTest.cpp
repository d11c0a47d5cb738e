// Templates through the driver: listed with their components, read and changed before a copy
// exists, and the change carried by every copy made afterwards.
#include <algorithm>
#include <string>

#include "SceneSession.h"

namespace ds::test {
namespace {

class TemplateSession : public SceneSession {
 protected:
  Value templates() { return ok(R"({"cmd":"templates"})")["templates"]; }
  // The first template with the name decides. False means either that no template has the name or
  // that the one found lacks the component.
  bool listed(const std::string& name, const std::string& component) {
    for (const Value& t : templates()) {
      if (t["name"] != name) continue;
      const Value& components = t["components"];
      return std::find(components.begin(), components.end(), component) != components.end();
    }
    return false;
  }
  Value liveBullets() { return ok(R"({"cmd":"find","component":"AS_Bullet"})")["objects"]; }
};

TEST_F(TemplateSession, TheHuntScenesTemplatesAreListedWithTheirComponentsNestedOnesIncluded) {
  startHunt();
  EXPECT_TRUE(listed("Bullets", "AS_Bullet"));
  EXPECT_TRUE(listed("AttackShark", "AttackSharkMoving"));
  EXPECT_TRUE(listed("BulletImpact", "ParticleSystem") || listed("BulletImpact", "ClipPlayer"))
      << templates().dump();  // the bullet's own impact, found through the bullet's pattern
  // Reading a pattern creates nothing: no bullet is live and the scene's objects are unchanged.
  EXPECT_EQ(liveBullets().size(), 0u);
  // The @ prefix addresses the pattern itself rather than an object in the scene, and the pattern
  // stays inactive.
  const Value pattern = object("@Bullets");
  EXPECT_EQ(pattern["name"], "Bullets");
  EXPECT_EQ(pattern["active"], false);
}

TEST_F(TemplateSession, AChangeToAPatternIsCarriedByTheCopiesMadeAfterIt) {
  startHunt();
  stepSeconds(0.5);
  // The value must start as true, or reading false from the copy later would not show that the
  // change was carried over.
  ASSERT_EQ(get("@Bullets", "AS_Bullet", "DestroyWhenHit"), true);
  ok(R"({"cmd":"set","object":"@Bullets","component":"AS_Bullet","field":"DestroyWhenHit","value":false})");
  ok(R"({"cmd":"set","object":"@Bullets","component":"AS_Bullet","field":"Homing","value":false})");
  EXPECT_EQ(get("@Bullets", "AS_Bullet", "DestroyWhenHit"), false);

  ASSERT_TRUE(tap("fireButton")["clicked"].get<bool>());
  const Value bullets = liveBullets();
  ASSERT_EQ(bullets.size(), 1u);
  // A # and the id address this one live copy, so the reads below cannot fall back on the pattern
  // that was changed.
  const std::string copy = "#" + std::to_string(bullets[0]["id"].get<uint64_t>());
  EXPECT_EQ(get(copy, "AS_Bullet", "DestroyWhenHit"), false);
  EXPECT_EQ(get(copy, "AS_Bullet", "Homing"), false);
}

TEST_F(TemplateSession, UnknownTemplatesAndPathsAreClearErrorsAndChangesEndWithTheScene) {
  startHunt();
  // These go through send rather than ok, since ok itself fails the test on an answer that is not
  // ok. An unknown name, child and field must each be answered with an error.
  EXPECT_FALSE(send(R"({"cmd":"object","object":"@NoSuchThing"})")["ok"].get<bool>());
  EXPECT_FALSE(send(R"({"cmd":"object","object":"@Bullets/NoSuchChild"})")["ok"].get<bool>());
  EXPECT_FALSE(
      send(R"({"cmd":"set","object":"@Bullets","component":"AS_Bullet","field":"NoSuchField","value":1})")["ok"]
          .get<bool>());
  ok(R"({"cmd":"set","object":"@Bullets","component":"AS_Bullet","field":"DestroyWhenHit","value":false})");
  ok(R"({"cmd":"load","scene":1})");
  // Loading the same scene again brings the pattern back with its own value, so the false set just
  // before is gone.
  EXPECT_EQ(get("@Bullets", "AS_Bullet", "DestroyWhenHit"), true);
}

}  // namespace
}  // namespace ds::test
