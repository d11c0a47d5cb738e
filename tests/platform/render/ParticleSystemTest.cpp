// Effects run in game time, so the headless game has them too: bursts, rates, lifetimes, slow
// motion and pause, stopping, and the caps that keep a bad set-up from flooding memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/ParticleSystem.h"
#include "support/TestWorld.h"

namespace ds {
namespace {

class ParticleSystemTest : public test::WorldTest {
 protected:
  void SetUp() override { world.loadNow(1); }
  ParticleSystem& effect(const char* name = "Splash") {
    return world.createObject(name).add<ParticleSystem>();
  }
};

TEST_F(ParticleSystemTest, ABurstAtPlayThenParticlesAtTheRateUntilTheyDie) {
  ParticleSystem& fx = effect();
  fx.burstCount = 12;
  fx.rateOverTime = 30;
  fx.lifetime = {0.5f, 0.5f};
  frames(1);  // starts playing before its first frame, the burst at once
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_EQ(fx.particleCount(), 12 + 0);  // 1/60 s of rate 30 is half a particle, owed
  frames(1);
  EXPECT_EQ(fx.particleCount(), 13);
  frames(28);  // 0.5 s in all: the burst has died; rate-born particles remain
  EXPECT_EQ(fx.particleCount(), 15);
  for (const Particle& p : fx.particles()) EXPECT_LT(p.age, p.lifetime);
}

TEST_F(ParticleSystemTest, SlowMotionSlowsAndPauseHoldsTheEffect) {
  ParticleSystem& fx = effect();
  fx.rateOverTime = 60;
  fx.lifetime = {10, 10};
  frames(1);
  world.clock().setTimeScale(0.5f);
  frames(60);
  EXPECT_NEAR(fx.particleCount(), 31, 1);  // 1/60 s + 0.5 s of game time at 60 a second
  world.clock().setTimeScale(0);
  const int held = fx.particleCount();
  const Vec3 where = fx.particles().back().position;
  frames(30);
  EXPECT_EQ(fx.particleCount(), held);
  EXPECT_EQ(fx.particles().back().position, where);
}

TEST_F(ParticleSystemTest, AOneShotEffectStopsEmittingAfterItsDurationAndParticlesLiveOn) {
  ParticleSystem& fx = effect("MuzzleFlash");
  fx.looping = false;
  fx.duration = 0.1f;
  fx.rateOverTime = 0;
  fx.burstCount = 20;
  fx.lifetime = {0.3f, 0.3f};
  fx.speed = {2, 4};
  frames(1);
  const Vec3 start = fx.particles().front().position;
  frames(9);
  EXPECT_FALSE(fx.isPlaying());
  EXPECT_EQ(fx.particleCount(), 20);
  EXPECT_GT(glm::length(fx.particles().front().position - start), 0.1f);  // they fly outward
  frames(10);
  EXPECT_EQ(fx.particleCount(), 0);
  EXPECT_FALSE(fx.isAlive());
}

TEST_F(ParticleSystemTest, OperationsByNameAndCaps) {
  ParticleSystem& fx = effect();
  fx.playOnAwake = false;
  fx.maxParticles = 50;
  frames(1);
  EXPECT_FALSE(fx.isPlaying());
  FieldTable table = FieldTable::of(fx);
  std::string error;
  table.operation("Emit")->call(Value(500), error);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(table.field("particleCount")->get(), Value(50));
  table.operation("Play")->call(Value(), error);
  EXPECT_EQ(table.field("isPlaying")->get(), Value(true));
  table.operation("Clear")->call(Value(), error);
  EXPECT_EQ(fx.particleCount(), 0);
  EXPECT_FALSE(fx.isPlaying());
  table.operation("Emit")->call(Value("many"), error);
  EXPECT_FALSE(error.empty());

  // Settings that make no sense do not crash or flood.
  fx.lifetime = {NAN, -1};
  fx.rateOverTime = 1e30f;
  fx.Play();
  frames(2);
  EXPECT_LE(fx.particleCount(), 50);
}

TEST_F(ParticleSystemTest, EffectsLeaveTheGamesRandomSequenceAlone) {
  const uint32_t before = Random(7).next();  // the world was seeded with 7
  ParticleSystem& fx = effect();
  fx.burstCount = 100;
  frames(3);
  EXPECT_EQ(world.random().next(), before);
}

TEST_F(ParticleSystemTest, ParticlesInTheObjectsFrameFollowIt) {
  ParticleSystem& fx = effect("Trail");
  fx.worldSpace = false;
  fx.rateOverTime = 0;
  fx.burstCount = 1;
  fx.speed = {0, 0};
  frames(1);
  fx.transform().setPosition({100, 0, 0});
  frames(1);
  EXPECT_EQ(fx.particles().front().position, Vec3(0.0f));  // kept in the object's own frame
}

// The systems the renderer draws: enabled, on an active object, with particles alive.
TEST_F(ParticleSystemTest, VisibleAreTheEnabledActiveSystemsWithParticles) {
  const auto burst = [&](const char* name) -> ParticleSystem& {
    ParticleSystem& fx = effect(name);
    fx.burstCount = 5;
    fx.rateOverTime = 0;
    return fx;
  };
  burst("Shown");
  burst("Off").setEnabled(false);
  burst("Hidden").object().setActive(false);
  effect("Empty").rateOverTime = 0;
  frames(1);
  std::vector<std::string> names;
  for (ParticleSystem* p : ParticleSystem::visible(world)) names.push_back(p->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Shown"}));
}

}  // namespace
}  // namespace ds
