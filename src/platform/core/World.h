// The world: the loaded scene and the objects that survive loads, the clock, the random
// generator, the timed routines, deferred destruction, scene loading, the application's pause and
// focus notifications, and the engine systems (physics, input, audio, ...) plugged in by the app.
//
// One frame (step) runs, in order:
//   1. events: application pause and focus, then each system's input events
//   2. start hooks of components about to get their first frame
//   3. as many physics steps as scaled time allows: components' physics-step hooks, then each
//      system's physics step (bodies integrate after the hooks saw where the last step left them)
//   4. start hooks again (for components made during physics), then every component's frame hook,
//      then each system's after-frame work (animation, audio)
//   5. routines waiting for a frame, for game or real time, or for a condition
//   6. the GUI pass: components' GUI hooks, then each system's GUI work
//   7. rendering, by the systems that draw
//   8. routines waiting for the end of the frame, then components' end-of-frame hooks
//   9. deferred destruction that is due, then a requested scene load
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace ds {

class SettingsStore;
class World;

// An engine service that takes part in the frame. Every hook is optional.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void onEvents(World&) {}
  virtual void onPhysicsStep(World&) {}
  virtual void afterFrame(World&) {}
  virtual void onGui(World&) {}
  virtual void onRender(World&) {}
  virtual void onEndOfFrame(World&) {}
  virtual void onSceneLoaded(World&) {}
};

// The progress of an asynchronous scene load: the scene replaces the loaded one at the second end
// of a frame after the request (the end of the next frame, for a request made during a frame).
struct AsyncLoad {
  int buildIndex = -1;
  float progress = 0;
  bool isDone = false;
};

class World {
 public:
  explicit World(SceneCatalog catalog, uint64_t seed = 1, Log* log = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- the frame -------------------------------------------------------------------------------
  // Runs one frame that took `realSeconds` of real time.
  void step(double realSeconds);
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  Log& log() { return *log_; }

  // --- scenes ----------------------------------------------------------------------------------
  const SceneCatalog& catalog() const { return catalog_; }
  Scene& activeScene() { return *scene_; }
  // The objects marked to survive scene loads live here.
  Scene& survivors() { return survivors_; }
  // Builds the scene at once, replacing the loaded one; for start-up and tests. Answers false for
  // an unknown index.
  bool loadNow(int buildIndex);
  // Loads the scene at the end of this frame ("at once" for the game). False for unknown scenes.
  // `arrivalNote` travels with the load: the new scene's components read it (arrivalNote()) to
  // open the way the caller asked, for example the menu with its shop shown.
  bool loadScene(int buildIndex, std::string arrivalNote = {});
  bool loadScene(std::string_view name);
  // The build index of the background load under way, if any.
  std::optional<int> loadingInBackground() const {
    return asyncLoad_ ? std::optional<int>(asyncLoad_->buildIndex) : std::nullopt;
  }
  // The note the load of the scene now loaded carried; empty for every other load.
  const std::string& arrivalNote() const { return arrivalNote_; }
  // Starts loading in the background (see AsyncLoad for when it completes).
  std::shared_ptr<const AsyncLoad> loadSceneAsync(int buildIndex);
  std::shared_ptr<const AsyncLoad> loadSceneAsync(std::string_view name);

  // --- objects ---------------------------------------------------------------------------------
  // A new root object in the loaded scene.
  SceneObject& createObject(std::string name);
  // A copy of a template at a position and rotation, under `parent` if given.
  SceneObject& instantiate(const Template& pattern, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  SceneObject& instantiate(const TemplateRef& pattern, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr) {
    return instantiate(*pattern, position, rotation, parent);
  }
  // Destroys an object with its children at the end of the frame in which `delaySeconds` of game
  // time have run out (at the end of this frame for 0).
  void destroy(SceneObject& object, double delaySeconds = 0);
  void destroy(Component& component, double delaySeconds = 0);
  // Moves the object's root out of the loaded scene so that it survives loads.
  void keepAcrossLoads(SceneObject& object);
  // Every live object, survivors first, then the loaded scene, depth first.
  void forEachObject(const std::function<void(SceneObject&)>& fn);
  SceneObject* findById(uint64_t id);
  // The first object with this name (or path of names), survivors first.
  SceneObject* find(std::string_view pathOrName);
  std::vector<SceneObject*> findWithTag(std::string_view tag);

  // --- templates --------------------------------------------------------------------------------
  // For the driver and tests, which read and change a template before it is copied. Every template
  // the live objects copy, and those their patterns copy in turn, in the order they are found.
  std::vector<TemplateRef> templates();
  // The template's pattern: a copy built once, never active, whose components are never created
  // (none of their hooks run), kept outside every scene the game sees, until the next scene load.
  SceneObject& prototype(const TemplateRef& pattern);
  // A change made to every copy of `pattern` from now on, after its build and before its
  // components are created, as the scene set-up's own values are; dropped at the next scene load.
  void addTemplateChange(const TemplateRef& pattern, std::function<void(SceneObject& copy)> change);

  // --- the application -------------------------------------------------------------------------
  // Delivered to every active component in the events stage of the next frame.
  void notifyPause(bool paused);
  void notifyFocus(bool focused);
  // What the last delivered notifications said: paused (minimized) and focused.
  bool applicationPaused() const { return appPaused_; }
  bool applicationFocused() const { return appFocused_; }
  void requestQuit();
  bool quitRequested() const { return quitRequested_; }
  // Called when pending settings must be made durable: on pause, scene load and quit.
  void addFlushHandler(std::function<void()> flush) { flushHandlers_.push_back(std::move(flush)); }
  void flushPersistentState();
  // The settings store, set by the app; game code includes platform/prefs/SettingsStore.h to use it.
  void setPrefs(SettingsStore* prefs) { prefs_ = prefs; }
  SettingsStore& prefs();
  bool hasPrefs() const { return prefs_ != nullptr; }
  std::filesystem::path dataDir;

  // --- engine systems --------------------------------------------------------------------------
  template <class T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    return ref;
  }
  template <class T>
  T* system() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // --- routines (used through Component::startRoutine) ----------------------------------------
  void startRoutine(Component& owner, Routine routine);
  void stopRoutines(const Component& owner);
  size_t routineCount() const;

  // --- for SceneObject and Component -------------------------------------------------------------
  uint64_t nextObjectId() { return nextId_++; }
  void componentAttached(Component& component);
  void objectDeactivated(SceneObject& object);
  // Calls onEnable on the created, enabled components of an object just activated in its
  // hierarchy and of its active children.
  void objectActivated(SceneObject& object);

 private:
  struct RoutineEntry;
  struct TemplateEntry {
    TemplateRef pattern;
    SceneObject* prototype = nullptr;
    std::vector<std::function<void(SceneObject&)>> changes;
  };
  struct PendingDestroy {
    Ref<SceneObject> object;
    Ref<Component> component;
    int64_t dueNs;
  };
  class BuildScope;

  void deliverAppEvents();
  void runStarts();
  std::vector<Component*> activeComponents();
  void resumeRoutines(bool endOfFrame);
  void destroyDue();
  void destroyNow(SceneObject& object);
  void destroyNow(Component& component);
  void runPendingLoad();
  void replaceScene(int buildIndex, std::string arrivalNote = {});
  void createPending();
  TemplateEntry& templateEntry(const TemplateRef& pattern);
  void dropTemplates();

  SceneCatalog catalog_;
  Clock clock_;
  Random random_;
  std::unique_ptr<Log> ownLog_;
  Log* log_;
  SettingsStore* prefs_ = nullptr;
  uint64_t nextId_ = 1;
  Scene survivors_;
  Scene prototypes_;  // the templates' patterns, seen by nothing but the calls above
  std::vector<TemplateEntry> templates_;
  bool buildingPrototype_ = false;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<Ref<Component>> pendingCreate_;
  int buildDepth_ = 0;
  std::optional<int> pendingLoad_;
  std::string pendingArrivalNote_;
  std::string arrivalNote_;
  std::shared_ptr<AsyncLoad> asyncLoad_;
  int asyncFrameEndsLeft_ = 0;
  std::vector<std::pair<bool, bool>> appEvents_;  // (isPause, value)
  std::vector<std::function<void()>> flushHandlers_;
  bool quitRequested_ = false;
  bool appPaused_ = false;
  bool appFocused_ = true;
};

}  // namespace ds
