// A game scene cut down to what the creatures meet: the game state (GameUI, GameManager and a
// SoundManager with the player's death sound), the revive offer's panel and texts, the danger icon,
// the player, real physics and an in-memory settings store. A test loads the Hunt or the Survive
// scene with its own creatures added after the game state, as the game's set-up adds them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "frontend/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/ui/Text.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/PersistentKeys.h"
#include "support/TestWorld.h"

namespace ds::test {

inline constexpr int kHunt = 1;
inline constexpr int kSurvive = 2;

// Holds the build of the scene under test; a base of the fixture so that it exists before the
// world that calls it.
struct SceneScript {
  std::function<void(Scene&)> build;
};

inline SceneCatalog scriptedScenes(SceneScript& script) {
  SceneCatalog catalog;
  auto run = [&script](Scene& scene) {
    if (script.build) script.build(scene);
  };
  catalog.add("Menu", nullptr);
  catalog.add("Hunt", run);
  catalog.add("Survive", run);
  return catalog;
}

class CreatureTest : protected SceneScript, public WorldTest {
 protected:
  CreatureTest()
      : WorldTest(scriptedScenes(*this)),
        prefs(SettingsStore::inMemory()),
        physics(world.addSystem(std::make_unique<PhysicsWorld>(world))) {
    world.setPrefs(prefs.get());
  }
  ~CreatureTest() override { InstanceSlot::resetAll(); }

  // Builds the Hunt or Survive scene: the game state and the player first, then `creatures`.
  void load(int buildIndex, const std::function<void(Scene&)>& creatures) {
    prefs->setInt(keys::HuntKey, buildIndex == kHunt ? 1 : 0);
    prefs->setInt(keys::SurviveKey, buildIndex == kSurvive ? 1 : 0);
    prefs->setInt(keys::SC, 1);
    build = [this, creatures](Scene& scene) {
      buildGameState();
      if (creatures) creatures(scene);
    };
    world.loadNow(buildIndex);
  }

  // Seconds of game time at 60 frames a second (time scale 1).
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
  // Frames until `condition` holds, at most `limit`; answers how many were stepped (-1: never).
  int framesUntil(const std::function<bool()>& condition, int limit = 60 * 60) {
    for (int i = 1; i <= limit; ++i) {
      world.step(1.0 / 60);
      if (condition()) return i;
    }
    return -1;
  }

  // A plain shark body: a root with an animator and a capsule along its forward axis.
  static SceneObject& sharkBody(SceneObject& root, const char* tag) {
    root.setTag(tag);
    root.add<Animator>();
    auto& body = root.createChild("Body").add<CapsuleCollider>();
    body.axis = CapsuleAxis::Z;
    body.radius = 2;
    body.height = 12;
    return root;
  }

  int deathSounds() const { return static_cast<int>(playerSource->playCount()); }
  const std::string& offerHeadline() const { return ui->gameoverText->text; }
  const std::string& offerReward() const { return ui->ContinueText->text; }
  bool fogIsRed() { return world.activeScene().fogColor == Color{1, 0, 0, 1}; }

  std::unique_ptr<SettingsStore> prefs;
  PhysicsWorld& physics;
  GameUI* ui = nullptr;
  GameManager* manager = nullptr;
  SoundManager* sound = nullptr;
  AudioSource* playerSource = nullptr;
  SceneObject* player = nullptr;
  SceneObject* offer = nullptr;
  SceneObject* uiDangerIcon = nullptr;

 private:
  void buildGameState() {
    SceneObject& state = world.createObject("GameState");
    ui = &state.add<GameUI>();
    manager = &state.add<GameManager>();
    sound = &state.add<SoundManager>();

    playerSource = &state.createChild("PlayerSource").add<AudioSource>();
    sound->playerSource = ref(playerSource);
    const std::vector<float> click(64, 0.25f);
    sound->playerDeadSound = AudioClip::fromSamples("PlayerDead", click, 1, 8000, world.log());

    offer = &world.createObject("GameEndObject");
    offer->setActive(false);
    ui->GameEndObject = ref(offer);
    ui->gameoverText = ref(offer->createChild("gameoverText").add<Text>());
    ui->ContinueText = ref(offer->createChild("ContinueText").add<Text>());
    ui->LifesText = ref(offer->createChild("LifesText").add<Text>());
    uiDangerIcon = &world.createObject("uiDangerIcon");
    uiDangerIcon->setActive(false);
    ui->dangerIcon = ref(uiDangerIcon);

    player = &world.createObject("Player");
    manager->player = ref(player);
  }
};

}  // namespace ds::test
