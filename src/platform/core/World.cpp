/*
 * Drives the scene graph frame by frame and decides when its components are created, started,
 * resumed and destroyed. Components attached during a build wait in a pending list until the
 * outermost build scope closes, so their creation hooks see the finished tree. Hook passes walk a
 * fresh snapshot of the active components, while destruction and scene loads requested by hooks
 * are queued and carried out as the last two steps of the frame. Queues are moved out before they
 * are processed, so a hook may safely queue more work. Non-owning Ref handles let queued work
 * notice that its target has gone.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <string>

#include "platform/core/Instance.h"

namespace ds {

// Owns one coroutine. Entries sit behind unique_ptr, so their addresses hold while the list grows
// in the middle of a resume.
struct World::RoutineEntry {
  Routine::Handle handle;
  Ref<Component> owner;
  int64_t issuedFrame = 0;
  int64_t dueNs = 0;      // game or real time, by the wait's kind
  // Cancelling only sets this mark; the sweep at the end of resumeRoutines frees the entry.
  bool cancelled = false;
  // Set while the coroutine is executing. The sweep spares such an entry, because destroying a
  // coroutine that is not suspended is undefined behaviour.
  bool running = false;

  ~RoutineEntry() {
    if (handle) handle.destroy();
  }
  // Refers into the promise, so after a resume it shows the wait the coroutine has just issued.
  const Wait& wait() const { return handle.promise().wait; }
};

// Collects the components a build adds and creates them, in order, when the build is over.
class World::BuildScope {
 public:
  // Scopes nest by counting: an instantiate inside a scene build takes the depth from 1 to 2 and
  // back to 1, and nothing is created until the scene's own scope brings it to 0.
  explicit BuildScope(World& world) : world_(world) { ++world_.buildDepth_; }
  ~BuildScope() {
    if (--world_.buildDepth_ == 0) world_.createPending();
  }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  World& world_;
};

// With no log passed in, the world makes and owns one. ownLog_ must stay declared before log_,
// since members are initialized in declaration order and log_ takes its pointer.
World::World(SceneCatalog catalog, uint64_t seed, Log* log)
    : catalog_(std::move(catalog)),
      random_(seed),
      ownLog_(log ? nullptr : std::make_unique<Log>()),
      log_(log ? log : ownLog_.get()),
      survivors_(*this, -1, "survivors"),
      prototypes_(*this, -1, "templates"),
      scene_(std::make_unique<Scene>(*this, -1, "")) {}

World::~World() {
  // Objects go first, while the systems they registered with still exist.
  routines_.clear();
  // Roots go last to first. Each destroyNow takes its root out of the list, which is what ends the
  // loop.
  for (Scene* s : {scene_.get(), &survivors_, &prototypes_}) {
    while (!s->roots_.empty()) destroyNow(*s->roots_.back());
  }
  systems_.clear();
  InstanceSlot::resetAll();
}

// --- the frame ---------------------------------------------------------------------------------

void World::step(double realSeconds) {
  clock_.beginFrame(realSeconds);

  deliverAppEvents();
  for (auto& s : systems_) s->onEvents(*this);

  // Run before physics so that a component's start hook comes ahead of its first physics step.
  runStarts();
  while (clock_.nextPhysicsStep()) {
    // The snapshot is taken anew for each physics step, so a component created in one step takes
    // part in the next. The enabled test is repeated per component because an earlier hook in the
    // same pass may have switched it off.
    for (Component* c : activeComponents())
      if (c->isActiveAndEnabled()) c->onPhysicsStep();
    for (auto& s : systems_) s->onPhysicsStep(*this);
  }
  clock_.endPhysicsSteps();

  runStarts();
  for (Component* c : activeComponents())
    if (c->isActiveAndEnabled()) c->onFrame();
  for (auto& s : systems_) s->afterFrame(*this);

  resumeRoutines(false);

  for (Component* c : activeComponents())
    if (c->isActiveAndEnabled()) c->onGui();
  for (auto& s : systems_) s->onGui(*this);

  for (auto& s : systems_) s->onRender(*this);

  resumeRoutines(true);
  for (Component* c : activeComponents())
    if (c->isActiveAndEnabled()) c->onEndOfFrame();
  for (auto& s : systems_) s->onEndOfFrame(*this);

  destroyDue();
  runPendingLoad();
}

void World::deliverAppEvents() {
  // Taken out of the member first, so a notification raised by a hook below is delivered in the
  // next frame.
  const auto events = std::move(appEvents_);
  appEvents_.clear();
  for (const auto& [isPause, value] : events) {
    // Settings are flushed before any component hears of the pause. The flag is then updated ahead
    // of the hooks, so applicationPaused() already gives the new value inside them.
    if (isPause && value) flushPersistentState();
    (isPause ? appPaused_ : appFocused_) = value;
    for (Component* c : activeComponents()) {
      if (!c->isActiveAndEnabled()) continue;
      if (isPause) {
        c->onApplicationPause(value);
      } else {
        c->onApplicationFocus(value);
      }
    }
  }
}

// A snapshot, so that components made or destroyed during a pass leave the pass intact. Objects
// are destroyed only at the end of the frame, so the pointers stay valid for the whole frame.
std::vector<Component*> World::activeComponents() {
  std::vector<Component*> out;
  std::vector<SceneObject*> stack;
  for (Scene* s : {&survivors_, scene_.get()}) {
    // Pushed in reverse so that the stack pops them in order: roots A (with children B and C) and
    // D come out as A, B, C, D.
    for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      // An inactive object hides its whole subtree, as its children are never pushed. Disabled
      // components are still listed; callers test for them.
      if (!o->active_) continue;
      for (const auto& c : o->components_)
        if (c->created_) out.push_back(c.get());
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
  }
  return out;
}

void World::runStarts() {
  for (Component* c : activeComponents()) {
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    // Set before the hook so that it runs once. A component that is disabled now is skipped
    // without the mark and starts in a later pass, once it is enabled.
    c->started_ = true;
    c->onStart();
  }
}

// --- routines ----------------------------------------------------------------------------------

void World::startRoutine(Component& owner, Routine routine) {
  // Takes the coroutine over from the Routine; from here the entry destroys it.
  Routine::Handle h = routine.release();
  if (!h) return;
  auto entry = std::make_unique<RoutineEntry>();
  entry->handle = h;
  entry->owner = ref(&owner);
  RoutineEntry& e = *entry;
  routines_.push_back(std::move(entry));
  // Resume through the list's pointer: the first step may start further routines.
  e.running = true;
  // The first stretch runs inside this call, up to the routine's first wait.
  e.handle.resume();
  e.running = false;
  e.issuedFrame = clock_.frame();
  const Wait& w = e.wait();
  // Time waits count from this moment: 0.5 s issued at game time 2 s is due at 2.5 s. The other
  // kinds of wait ignore dueNs.
  e.dueNs = (w.kind == Wait::Kind::RealSeconds ? clock_.realNs() : clock_.gameNs()) + toNs(w.seconds);
  // On an inactive object the routine gets its first stretch and no more.
  if (!owner.object().activeInHierarchy()) e.cancelled = true;
}

// Marks entries instead of erasing them, because a routine may stop its own component's routines
// while the list is being walked.
void World::stopRoutines(const Component& owner) {
  for (auto& e : routines_)
    if (e->owner.get() == &owner) e->cancelled = true;
}

size_t World::routineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& e) {
    return !e->cancelled && !e->handle.done();
  }));
}

// Called twice a frame: with false for frame, time and condition waits, with true for end-of-frame
// waits alone.
void World::resumeRoutines(bool endOfFrame) {
  const size_t count = routines_.size();  // routines started during the pass wait for the next one
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.cancelled || e.handle.done()) continue;
    Component* owner = e.owner.get();
    // Cancellation is final: activating the object again does not bring its routines back.
    if (!owner || !owner->object().activeInHierarchy()) {
      e.cancelled = true;
      continue;
    }
    const Wait& w = e.wait();
    bool ready = false;
    if (endOfFrame) {
      ready = w.kind == Wait::Kind::EndOfFrame;
    } else if (e.issuedFrame < clock_.frame()) {
      // Reached only when the wait was issued in an earlier frame, so even a wait of 0 seconds
      // issued in frame 10 resumes in frame 11 at the earliest. End-of-frame waits skip that test
      // and can resume in the frame that issued them.
      switch (w.kind) {
        case Wait::Kind::NextFrame: ready = true; break;
        // The slack lets a wait that falls short of its due time by a rounding error resume now
        // and not a frame late.
        case Wait::Kind::GameSeconds: ready = clock_.gameNs() + Clock::kSlackNs >= e.dueNs; break;
        case Wait::Kind::RealSeconds: ready = clock_.realNs() + Clock::kSlackNs >= e.dueNs; break;
        case Wait::Kind::Until: ready = !w.condition || w.condition(); break;
        case Wait::Kind::EndOfFrame: break;
      }
    }
    if (!ready) continue;
    e.running = true;
    e.handle.resume();
    e.running = false;
    RoutineEntry& again = *routines_[i];  // the list may have grown; the entry itself did not move
    again.issuedFrame = clock_.frame();
    const Wait& next = again.wait();
    // The next wait counts from the actual resume, not from the old due time: one due at 1.00 s
    // but resumed at 1.01 s, followed by a 0.5 s wait, is due at 1.51 s.
    again.dueNs = (next.kind == Wait::Kind::RealSeconds ? clock_.realNs() : clock_.gameNs()) + toNs(next.seconds);
  }
  // Erasing waits until the loop is over, so the indexes used above stay valid.
  std::erase_if(routines_, [](const auto& e) { return !e->running && (e->cancelled || e->handle.done()); });
}

// --- objects -----------------------------------------------------------------------------------

SceneObject& World::createObject(std::string name) {
  return scene_->adopt(std::make_unique<SceneObject>(*this, *scene_, nextObjectId(), std::move(name)));
}

SceneObject& World::instantiate(const Template& pattern, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
  // Holds back creation until this function returns, or until the enclosing build ends if there is
  // one.
  BuildScope scope(*this);
  SceneObject& root = parent ? parent->createChild(pattern.name) : createObject(pattern.name);
  if (pattern.build) pattern.build(root);
  // Changes are matched by the template's address, and run in the order they were added.
  for (const TemplateEntry& entry : templates_)
    if (entry.pattern.get() == &pattern)
      for (const auto& change : entry.changes) change(root);
  // Placed last, so the caller's pose replaces one set by the build or a change, and creation
  // hooks already find the object there.
  root.transform().setPositionAndRotation(position, rotation);
  return root;
}

// --- templates ---------------------------------------------------------------------------------

namespace {

// Collects the templates a component lists.
class TemplateFinder final : public FieldVisitor {
 public:
  explicit TemplateFinder(std::vector<TemplateRef>& found) : found_(found) {}
  void visitField(std::string_view, FieldAccess) override {}
  void visitOperation(std::string_view, OperationAccess) override {}
  void visitTemplate(std::string_view, const TemplateRef& pattern) override {
    // Compares by identity and keeps the order of discovery. Refusing repeats also lets the search
    // in templates() end when templates refer to each other.
    for (const TemplateRef& t : found_)
      if (t.get() == pattern.get()) return;
    found_.push_back(pattern);
  }

 private:
  std::vector<TemplateRef>& found_;
};

// Visits inactive objects too, which matters because prototype roots are inactive.
void visitComponents(SceneObject& object, FieldVisitor& visitor) {
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (const auto& c : o->components()) c->visit(visitor);
    for (size_t i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
  }
}

}  // namespace

std::vector<TemplateRef> World::templates() {
  std::vector<TemplateRef> found;
  TemplateFinder finder(found);
  forEachObject([&](SceneObject& o) {
    for (const auto& c : o.components()) c->visit(finder);
  });
  // A pattern's own components may copy templates of their own (a bullet's impact, say).
  for (size_t i = 0; i < found.size(); ++i) {
    // A copy, since the visit may append to the vector and move its elements. The loop rereads the
    // size, so additions are searched as well: if A lists B and B lists A, the list stops at A, B.
    const TemplateRef pattern = found[i];
    visitComponents(prototype(pattern), finder);
  }
  return found;
}

// Finds the entry or adds one. The reference holds only until templates_ next grows or is cleared.
World::TemplateEntry& World::templateEntry(const TemplateRef& pattern) {
  for (TemplateEntry& entry : templates_)
    if (entry.pattern.get() == pattern.get()) return entry;
  return templates_.emplace_back(TemplateEntry{pattern, nullptr, {}});
}

SceneObject& World::prototype(const TemplateRef& pattern) {
  DS_REQUIRE(pattern != nullptr, "a prototype needs a template");
  TemplateEntry& entry = templateEntry(pattern);
  if (entry.prototype) return *entry.prototype;
  SceneObject& root = prototypes_.adopt(std::make_unique<SceneObject>(*this, prototypes_, nextObjectId(), pattern->name));
  root.setActive(false);
  // Makes componentAttached return early, leaving created_ false; destroying the prototype later
  // therefore calls no onDestroy hooks.
  buildingPrototype_ = true;
  if (pattern->build) pattern->build(root);
  buildingPrototype_ = false;
  // The entry list may have grown while the pattern was built; look it up again.
  TemplateEntry& built = templateEntry(pattern);
  built.prototype = &root;
  // Applies the changes registered so far. The finished prototype is then cached, and changes
  // added later reach new copies but not this object.
  for (const auto& change : built.changes) change(root);
  return root;
}

void World::addTemplateChange(const TemplateRef& pattern, std::function<void(SceneObject& copy)> change) {
  templateEntry(pattern).changes.push_back(std::move(change));
}

void World::dropTemplates() {
  // Entries hold plain pointers to the prototypes, so they go before the objects they point to.
  templates_.clear();
  while (!prototypes_.roots_.empty()) destroyNow(*prototypes_.roots_.back());
}

void World::componentAttached(Component& component) {
  // A template's pattern only shows what its copies will be: its components are never created.
  if (buildingPrototype_) return;
  // Kept as a handle: a component destroyed before the build ends is simply passed over by
  // createPending.
  if (buildDepth_ > 0) {
    pendingCreate_.push_back(ref(&component));
    return;
  }
  component.created_ = true;
  component.onCreate();
  if (component.isActiveAndEnabled()) component.onEnable();
}

void World::createPending() {
  // Components added by a creation hook are created at once (no build is under way any more).
  const auto pending = std::move(pendingCreate_);
  // Emptied before any hook runs, because a hook that instantiates a template opens and closes its
  // own scope and so enters this function again.
  pendingCreate_.clear();
  for (const auto& handle : pending) {
    if (Component* c = handle.get(); c && !c->created_) {
      // Each component gets onCreate and then onEnable before the next one is touched, so a hook
      // can meet later siblings that are attached but not yet created.
      c->created_ = true;
      c->onCreate();
      if (c->isActiveAndEnabled()) c->onEnable();
    }
  }
}

void World::destroy(SceneObject& object, double delaySeconds) {
  // Only an immediate request marks the object now; a delayed one leaves it unmarked until it is
  // destroyed.
  if (delaySeconds <= 0) object.destroyRequested_ = true;
  // Negative delays count as 0. Two seconds requested at game time 3 s fall due at 5 s.
  destroyQueue_.push_back({ref(&object), {}, clock_.gameNs() + toNs(std::max(0.0, delaySeconds))});
}

void World::destroy(Component& component, double delaySeconds) {
  destroyQueue_.push_back({{}, ref(&component), clock_.gameNs() + toNs(std::max(0.0, delaySeconds))});
}

void World::destroyDue() {
  // Requests made by onDestroy hooks land in the emptied member queue and wait for the end of the
  // next frame.
  const auto queue = std::move(destroyQueue_);
  destroyQueue_.clear();
  for (const auto& d : queue) {
    if (d.dueNs > clock_.gameNs() + Clock::kSlackNs) {
      destroyQueue_.push_back(d);
    } else if (SceneObject* o = d.object.get()) {
      destroyNow(*o);
    } else if (Component* c = d.component.get()) {
      destroyNow(*c);
    }
  }
}

void World::destroyNow(Component& component) {
  stopRoutines(component);
  if (component.created_) component.onDestroy();
  // Ended after the hook, so handles to the component still resolve while onDestroy runs. The
  // erase below frees it, and the reference must not be used after that.
  component.lifetime_.end();
  SceneObject& owner = component.object();
  std::erase_if(owner.components_, [&](const auto& c) { return c.get() == &component; });
}

void World::destroyNow(SceneObject& object) {
  object.destroyRequested_ = true;
  // Children first, last to first, then this object's components, last added first.
  while (!object.children_.empty()) destroyNow(*object.children_.back());
  // Components are not erased one by one; they stay in memory until the object is freed, so one
  // component's hook can still reach its siblings.
  for (auto it = object.components_.rbegin(); it != object.components_.rend(); ++it) {
    Component& c = **it;
    stopRoutines(c);
    if (c.created_) c.onDestroy();
    c.lifetime_.end();
  }
  object.lifetime_.end();
  std::unique_ptr<SceneObject> owned =
      object.parent_ ? object.parent_->detach(object) : object.scene_->release(object);
  // `owned` frees the object and its components here.
}

void World::keepAcrossLoads(SceneObject& object) {
  // The whole tree moves, even when the call names a child deep inside it.
  SceneObject& root = *object.root();
  if (&root.scene() == &survivors_) return;
  survivors_.adopt(root.scene_->release(root));
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn) {
  std::vector<SceneObject*> stack;
  for (Scene* s : {&survivors_, scene_.get()}) {
    for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      // Called before the children are pushed, so children added by the callback are visited too.
      // The stack holds plain pointers, so the callback must not free objects. Inactive objects
      // are included, prototypes are not.
      fn(*o);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
  }
}

SceneObject* World::findById(uint64_t id) {
  SceneObject* hit = nullptr;
  forEachObject([&](SceneObject& o) {
    // The walk cannot stop early; the test on hit keeps the first match.
    if (!hit && o.id() == id) hit = &o;
  });
  return hit;
}

SceneObject* World::find(std::string_view pathOrName) {
  if (SceneObject* o = survivors_.find(pathOrName)) return o;
  return scene_->find(pathOrName);
}

std::vector<SceneObject*> World::findWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  forEachObject([&](SceneObject& o) {
    if (o.tag() == tag) out.push_back(&o);
  });
  return out;
}

void World::objectDeactivated(SceneObject& object) {
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Reaches the whole subtree, since a child stops being active in the hierarchy along with its
    // ancestor.
    for (const auto& c : o->components_) stopRoutines(*c);
    for (const auto& child : o->children_) stack.push_back(child.get());
  }
}

void World::objectActivated(SceneObject& object) {
  // Handles, not pointers: a hook may add objects or activate others.
  std::vector<Ref<SceneObject>> stack{ref(&object)};
  while (!stack.empty()) {
    SceneObject* o = stack.back().get();
    stack.pop_back();
    if (!o || !o->activeInHierarchy()) continue;
    std::vector<Ref<Component>> components;
    // Gathered first because onEnable may add components and reallocate the list being read.
    for (const auto& c : o->components_) components.push_back(ref(c.get()));
    for (const auto& handle : components)
      if (Component* c = handle.get(); c && c->created_ && c->enabled_ && o->activeInHierarchy()) c->onEnable();
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(ref(it->get()));
  }
}

// --- scenes ------------------------------------------------------------------------------------

bool World::loadNow(int buildIndex) {
  if (!catalog_.at(buildIndex)) return false;
  // Destroys the loaded scene within this call, which would leave a running hook pass with
  // dangling pointers; loadScene waits for the end of the frame instead.
  replaceScene(buildIndex);
  return true;
}

bool World::loadScene(int buildIndex, std::string arrivalNote) {
  if (!catalog_.at(buildIndex)) {
    log_->engine("no scene with build index " + std::to_string(buildIndex));
    return false;
  }
  // The last request in a frame wins, along with its note. An unknown index returns above and
  // leaves an earlier request in place.
  pendingLoad_ = buildIndex;
  pendingArrivalNote_ = std::move(arrivalNote);
  return true;
}

bool World::loadScene(std::string_view name) {
  const auto index = catalog_.indexOf(name);
  if (!index) {
    log_->engine("no scene named \"" + std::string(name) + "\"");
    return false;
  }
  return loadScene(*index);
}

std::shared_ptr<const AsyncLoad> World::loadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  op->buildIndex = buildIndex;
  if (!catalog_.at(buildIndex)) {
    log_->engine("no scene with build index " + std::to_string(buildIndex));
    // Reported as done so that a caller polling isDone does not wait forever.
    op->isDone = true;
    return op;
  }
  asyncLoad_ = op;
  // Requested during frame 10, the count drops to 1 at the end of that frame, with progress at
  // 0.9, and to 0 at the end of frame 11, when the scene is replaced.
  asyncFrameEndsLeft_ = 2;
  return op;
}

std::shared_ptr<const AsyncLoad> World::loadSceneAsync(std::string_view name) {
  const auto index = catalog_.indexOf(name);
  if (!index) {
    log_->engine("no scene named \"" + std::string(name) + "\"");
    auto op = std::make_shared<AsyncLoad>();
    op->isDone = true;
    return op;
  }
  return loadSceneAsync(*index);
}

void World::runPendingLoad() {
  // A load "at once" wins over a background load still under way.
  if (pendingLoad_) {
    // Cleared before the scene is built, so a load requested by the new scene's creation hooks is
    // kept for the next frame end.
    const int index = *std::exchange(pendingLoad_, std::nullopt);
    if (asyncLoad_) {
      // The abandoned load is marked done although its scene was not loaded, which releases anyone
      // polling it.
      asyncLoad_->isDone = true;
      asyncLoad_.reset();
    }
    replaceScene(index, std::exchange(pendingArrivalNote_, {}));
    return;
  }
  if (asyncLoad_) {
    if (--asyncFrameEndsLeft_ <= 0) {
      auto op = std::exchange(asyncLoad_, nullptr);
      replaceScene(op->buildIndex);
      op->progress = 1.0f;
      op->isDone = true;
    } else {
      asyncLoad_->progress = 0.9f;
    }
  }
}

void World::replaceScene(int buildIndex, std::string arrivalNote) {
  // Comes before the old scene's onDestroy hooks run. The note is set next, ahead of the build, so
  // the new components can read it from onCreate onwards.
  flushPersistentState();
  arrivalNote_ = std::move(arrivalNote);
  dropTemplates();
  // Everything of the old scene goes, survivors stay; then the new scene is built and created.
  while (!scene_->roots_.empty()) destroyNow(*scene_->roots_.back());
  // Drops requests whose targets went with the old scene; delayed destruction of survivors stays
  // queued.
  std::erase_if(destroyQueue_, [](const PendingDestroy& d) { return !d.object.get() && !d.component.get(); });
  const SceneDefinition& def = *catalog_.at(buildIndex);
  // Installed before the build, because createObject adds to whatever scene_ holds.
  scene_ = std::make_unique<Scene>(*this, buildIndex, def.name);
  {
    // The inner block closes the scope before the systems are told, so they find the new scene's
    // components already created.
    BuildScope scope(*this);
    if (def.build) def.build(*scene_);
  }
  for (auto& s : systems_) s->onSceneLoaded(*this);
}

// --- the application ---------------------------------------------------------------------------

void World::notifyPause(bool paused) { appEvents_.emplace_back(true, paused); }
void World::notifyFocus(bool focused) { appEvents_.emplace_back(false, focused); }

void World::requestQuit() {
  // Only records the wish; the frame under way runs on, and the caller of step reads
  // quitRequested().
  quitRequested_ = true;
  flushPersistentState();
}

void World::flushPersistentState() {
  for (const auto& flush : flushHandlers_) flush();
}

SettingsStore& World::prefs() {
  // Callers that may run without a store can ask hasPrefs() first.
  DS_REQUIRE(prefs_ != nullptr, "the settings store was never set on this world");
  return *prefs_;
}

}  // namespace ds
