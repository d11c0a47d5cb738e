/*
 * Loads each of the two game scenes in turn within one running game, through the driver's
 * commands, and checks that the scene then reported is the one asked for, with the blue water fog.
 */
#include "SceneSession.h"

namespace ds::test {
namespace {

class SceneLoadTest : public SceneSession {};

TEST_F(SceneLoadTest, BothGameScenesLoadIntoTheOpenWater) {
  for (const int scene : {1, 2}) {
    SCOPED_TRACE(scene);
    ok(Value{{"cmd", "load"}, {"scene", scene}});
    step(2);
    const Value answer = ok(R"({"cmd":"scene"})");
    EXPECT_EQ(answer["buildIndex"].get<int>(), scene);
    const auto fog = answer["fogColor"];
    EXPECT_NEAR(fog[0].get<double>(), 0.0, 1e-6);
    EXPECT_NEAR(fog[1].get<double>(), 190.0 / 255, 1e-6);
    EXPECT_NEAR(fog[2].get<double>(), 240.0 / 255, 1e-6);
  }
}

}  // namespace
}  // namespace ds::test
