// A game scene with just what the game state touches: GameUI and GameManager with their panels,
// texts and three life images, an input system for the Back key, and a settings store in memory.
// Scene 1 is Hunt and scene 2 Survive, as in the game.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "promotion/StreamVideo.h"
#include "state/GameManager.h"
#include "state/GameUI.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"
#include "support/TestWorld.h"

namespace ds::test {

inline Ref<Text> label(SceneObject& parent, const std::string& name) {
  return ref(&parent.createChild(name).add<Text>());
}

// Sets only the panel's own flag. Whatever is created under a panel that starts inactive stays
// hidden until the panel is activated.
inline Ref<SceneObject> panel(SceneObject& parent, const std::string& name, bool active) {
  SceneObject& o = parent.createChild(name);
  o.setActive(active);
  return ref(o);
}

inline Ref<SceneObject> control(SceneObject& parent, const std::string& name) {
  SceneObject& o = parent.createChild(name);
  o.add<Image>();
  o.add<Button>();
  return ref(o);
}

// Builds both game scenes, so each load makes a new set of objects and both modes start from the
// same layout. Tests find these objects by name, as in "lifeImages/Life0", so a rename here must
// be matched in the lookups.
inline void buildStateScene(Scene& scene) {
  SceneObject& hud = scene.world().createObject("HUD");
  SceneObject& uiObject = scene.world().createObject("GameUI");
  GameUI& ui = uiObject.add<GameUI>();
  ui.scoreText = label(hud, "scoreText");
  SceneObject& popup = hud.createChild("scoreAnim");
  ui.scoreAnim = ref(popup);
  ui.lifeImages = ref(hud.createChild("lifeImages"));
  for (int i = 0; i < 3; ++i) ui.lifeImages->createChild("Life" + std::to_string(i)).add<Image>();
  ui.shootText = panel(hud, "shootText", false);
  ui.shootText->add<Text>();
  ui.shootSuccessText = {"Nice Shot", "Great", "Perfect"};
  ui.shootFailText = {"Missed", "Try Again"};
  ui.gun = panel(hud, "Gun", true);
  ui.CrossHair = panel(hud, "CrossHair", true);
  ui.fireButton = control(hud, "fireButton");
  ui.zoomButton = control(hud, "zoomButton");
  ui.zoomBackground = panel(hud, "zoomBackground", false);
  ui.dangerIcon = panel(hud, "dangerIcon", false);
  ui.pauseButton = control(hud, "pauseButton");
  ui.scoreButton = control(hud, "scoreButton");
  ui.rateUsPanel = panel(hud, "rateUsPanel", false);
  ui.gameOverPanel = panel(hud, "gameOverPanel", false);
  // The panel reference has to be set before this line, because the labels are created as children
  // of the object it points to.
  ui.CurrentscoreText = label(*ui.gameOverPanel, "CurrentscoreText");
  ui.BestScoreText = label(*ui.gameOverPanel, "BestScoreText");
  ui.currentTime = label(*ui.gameOverPanel, "currentTime");
  ui.bestTime = label(*ui.gameOverPanel, "bestTime");
  ui.GameEndObject = panel(hud, "GameEndObject", false);
  ui.gameoverText = label(*ui.GameEndObject, "gameoverText");
  ui.ContinueText = label(*ui.GameEndObject, "ContinueText");
  ui.LifesText = label(*ui.GameEndObject, "LifesText");

  GameManager& manager = scene.world().createObject("GameManager").add<GameManager>();
  manager.pausePanel = panel(hud, "pausePanel", false);
  // The very object GameUI holds, as are the pause and zoom buttons below, so what one component
  // does to it shows in the other.
  manager.gameOverPanel = ui.gameOverPanel;
  manager.helpScreen = panel(hud, "helpScreen", false);
  manager.pauseButton = ui.pauseButton;
  manager.zoomButton = ui.zoomButton;
  // An object apart from the `dangerIcon` given to GameUI, with its own name so that a lookup can
  // tell the two apart.
  manager.dangerIcon = control(hud, "managerDangerIcon");
  manager.HideTimer = panel(hud, "HideTimer", true);
  manager.RevivePanel = panel(hud, "RevivePanel", false);
  manager.RewardedLifePanel = panel(hud, "RewardedLifePanel", false);
}

// The order of the calls fixes the build indices that `play` takes: Menu 0, Hunt 1, Survive 2.
// Menu has no builder and stays empty.
inline SceneCatalog stateScenes() {
  SceneCatalog catalog;
  catalog.add("Menu", nullptr);
  catalog.add("Hunt", buildStateScene);
  catalog.add("Survive", buildStateScene);
  return catalog;
}

// Base for tests of the game state. A test calls `play` first, since only the two game scenes
// create the GameUI and GameManager that `ui` and `manager` return.
class StateTest : public WorldTest {
 protected:
  StateTest() : WorldTest(stateScenes()), prefs(SettingsStore::inMemory()) {
    world.setPrefs(prefs.get());
    input = &world.addSystem(std::make_unique<Input>());
  }

  // Opens a game scene the way the menu's mode controls leave the keys.
  void play(int buildIndex) {
    // Exactly one of the two keys is 1: `play(1)` leaves Hunt 1 and Survive 0, `play(2)` the
    // reverse. They are written before the load so that the new scene's components find them
    // already in place.
    prefs->setInt(keys::HuntKey, buildIndex == 1 ? 1 : 0);
    prefs->setInt(keys::SurviveKey, buildIndex == 1 ? 0 : 1);
    // A failed load returns from this helper only: the frame below is skipped, but the calling
    // test goes on.
    ASSERT_TRUE(world.loadNow(buildIndex));
    frames(1);
  }

  GameUI& ui() { return *GameUI::instance.get(); }
  GameManager& manager() { return *GameManager::instance.get(); }
  SceneObject& object(const char* path) {
    SceneObject* o = world.activeScene().find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Takes the parents into account, so an active label under a hidden panel counts as not shown.
  bool shown(const char* path) { return object(path).activeInHierarchy(); }
  std::string text(const Ref<Text>& t) { return t ? t->text : "<none>"; }
  // One digit per life image, Life0 first: "110" means that only Life2 is switched off. It reads
  // each image's own flag, so hiding the parent does not change the answer.
  std::string lifeImages() {
    std::string s;
    for (int i = 0; i < 3; ++i) s += object(("lifeImages/Life" + std::to_string(i)).c_str()).activeSelf() ? '1' : '0';
    return s;
  }
  void back() {
    // The press is only queued here; the frame stepped next delivers it, so a test can check the
    // result as soon as this returns.
    input->queueBack();
    frames(1);
  }

  std::unique_ptr<SettingsStore> prefs;
  Input* input = nullptr;
};

}  // namespace ds::test
