// The cross-promotion of our other games, and the whole application's pause indicator: every ad
// asks `isPaused` before it shows. The first live one serves the rest of the run, across scene
// loads; a later copy neither registers nor goes away.
//
// It keeps the catalogue of our games from the promotion server and shows it on a promotion panel
// as a grid of buttons (icon and title) that open each game's store page. The catalogue and the
// icon bundle are cached in the data folder ("Resources/"), so the panel works offline too; the
// bundle is only fetched again when the catalogue's version goes up, and the version on the
// device only moves once the new bundle is safely on disk.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Template.h"
#include "platform/net/Net.h"
#include "promotion/PromotionCatalogue.h"

namespace ds {

class IconBundle;

class CrossPromotionAds : public Component {
  DS_COMPONENT(CrossPromotionAds)
 public:
  bool isPaused = false;  // the application lost focus or went to the background
  static inline Instance<CrossPromotionAds> instance;

  std::string androidJSONUrl;  // the catalogue on the promotion server
  std::string bundleURL;       // the icon bundle on the promotion server
  std::string bundlePath;      // the cached icon bundle
  std::string jsonPath;        // the cached catalogue
  TemplateRef PrototypeButton;         // one game's button, from the panel being filled
  Ref<SceneObject> PrototypeContent;   // the grid that takes the buttons
  Ref<SceneObject> PrototypeLoading;   // the panel's loading indicator
  std::shared_ptr<const IconBundle> bundle;  // loaded once a run and kept
  int JsonVersion = 0;                 // of the catalogue last read
  Ref<SceneObject> panel;              // the panel that asked to be filled
  bool isAllGamesInstalled = false;    // a button was made since the panel asked

  // Fills `RefObj`'s grid from the cache or the server.
  void Show(SceneObject& RefObj, TemplateRef RefButton, Ref<SceneObject> RefContent, Ref<SceneObject> RefLoading);
  // Downloads the catalogue (and, when its version went up, the bundle).
  Routine GetJSONFile();
  Routine GetAssetBundle(int version);
  // Builds the buttons from the cached catalogue and the bundle.
  void ShowCrossPromoGames();
  // There is no lookup of installed games on any of our platforms: always false.
  bool GameInstalled(const std::string& bundleID);
  bool InternetStatus();
  void OnClick(const std::string& pckgName);

  // Writes each problem of a catalogue read from outside to the log, once a run.
  void noteCatalogueProblems(const PromotionCatalogue& catalogue);

  void onCreate() override;
  void onApplicationFocus(bool focused) override { isPaused = !focused; }
  void onApplicationPause(bool paused) override { isPaused = paused; }
  void visit(FieldVisitor& v) override;

 private:
  // The three downloads open alike: `co_await fetch(...)` asks for the address (nothing without
  // a network) and waits for it; a request that failed says why in the debug log.
  struct Fetched {
    HttpRequestRef request;  // none without a network
    bool arrived = false;    // it came whole
  };
  struct Fetch {
    WaitAwaiter wait;
    HttpRequestRef request;
    Log* log;
    bool await_ready() const noexcept { return !request; }
    void await_suspend(Routine::Handle h) noexcept { wait.await_suspend(h); }
    Fetched await_resume() const;
  };
  Fetch fetch(const std::string& url, RequestKind kind);
  void ShowGamesIfFilesExistAtPath();
  void DestroyAll();
  Routine SaveAssetBundle(int version);
  // Clears the cache folder of what replacements killed half-way left behind.
  Routine RemoveLeftovers();
  void ResetVideoCrossPromotion();
  bool panelShown() const;
  bool bundleCached() const;
  bool catalogueCached() const;
  std::optional<PromotionCatalogue> readCachedCatalogue();
  void makeButton(const PromotedGame& game);
  std::set<std::string> logged_;
};

// The component on each promotion panel: when the panel opens it hands its parts over to be filled.
class ShowCrossPromoGames : public Component {
  DS_COMPONENT(ShowCrossPromoGames)
 public:
  TemplateRef PrototypeButton;        // child 0 an image, child 1 a text; tag "prototype"
  Ref<SceneObject> PrototypeContent;  // the grid
  Ref<SceneObject> PrototypeLoading;  // the loading indicator

  void onEnable() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
