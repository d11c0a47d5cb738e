/*
 * Turns queued platform events into one input state per frame. The queue functions append events
 * or store values, and update() then applies them in a fixed order: the touch list, the Back key
 * and stick, then the pointer and its presses. The list and the pointer read the same events
 * separately: the list may hold a change back in carried_ for a later frame, while the pointer
 * takes each event in the frame that drains it. Warnings collect in warnings_ until update() has a
 * world to log them to.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/input/PressHandler.h"

namespace ds {

namespace {

constexpr int kMaxBackQueued = 16;

std::string idText(TouchId id) { return std::to_string(id); }

}  // namespace

Input::Input(int screenWidth, int screenHeight) : width_(1), height_(1) {
  setScreenSize(screenWidth, screenHeight);
}

void Input::setScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    warn("input: screen size " + std::to_string(width) + "x" + std::to_string(height) +
         " is not usable; using at least 1x1");
  }
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

Vec2 Input::toGui(Vec2 screenPoint) const {
  return Vec2(screenPoint.x, static_cast<float>(height_) - screenPoint.y);
}

Vec2 Input::fromGui(Vec2 guiPoint) const {
  return Vec2(guiPoint.x, static_cast<float>(height_) - guiPoint.y);
}

// --- feeding ---------------------------------------------------------------------------------------

void Input::push(const Queued& q) {
  if (!std::isfinite(q.event.position.x) || !std::isfinite(q.event.position.y)) {
    warn("input: dropped a " + std::string(touchPhaseName(q.event.phase)) + " event at a position that is not a number");
    return;
  }
  // Overflow is only counted here, so a flood gives one log line in update() rather than one per
  // event.
  if (queue_.size() >= kMaxQueuedEvents) {
    ++dropped_;
    return;
  }
  queue_.push_back(q);
}

void Input::queueTouch(TouchPhase phase, TouchId id, float x, float y) {
  push(Queued{false, TouchEvent{phase, id, Vec2(x, y)}});
}

void Input::queueMouseButton(bool down, float x, float y) {
  if (down == mouseDown_) {
    // A repeated press is a move; a release without a press has nothing to lift.
    if (down) queueTouch(TouchPhase::Moved, kMouseTouchId, x, y);
    return;
  }
  mouseDown_ = down;
  queueTouch(down ? TouchPhase::Began : TouchPhase::Ended, kMouseTouchId, x, y);
}

void Input::queuePointerMove(float x, float y) {
  // The first entry moves only the pointer and stays out of frameEvents(). With the button held, a
  // second entry moves the mouse finger in the touch list as well.
  push(Queued{true, TouchEvent{TouchPhase::Moved, kMouseTouchId, Vec2(x, y)}});
  if (mouseDown_) queueTouch(TouchPhase::Moved, kMouseTouchId, x, y);
}

// update() uses up one press per frame, so 20 presses queued in one gap read as 16 successive
// frames of Back.
void Input::queueBack() { backQueued_ = std::min(backQueued_ + 1, kMaxBackQueued); }

void Input::setLookStick(Vec2 stick) {
  const auto axis = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; };
  lookStickQueued_ = Vec2(axis(stick.x), axis(stick.y));
}

// --- reading ---------------------------------------------------------------------------------------

const Touch& Input::touch(int index) const {
  // Static, so the reference handed out for a bad index outlives the call if execution gets past
  // DS_REQUIRE.
  static const Touch none;
  DS_REQUIRE(index >= 0 && index < touchCount(), "touch index out of range");
  if (index < 0 || index >= touchCount()) return none;
  return touches_[static_cast<size_t>(index)];
}

// The pointer leads into touches_, which the next applied frame rebuilds, so callers must not keep
// it across frames.
const Touch* Input::findTouch(TouchId id) const {
  for (const Touch& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

Input::Tracked* Input::find(TouchId id) {
  for (Tracked& t : tracked_)
    if (t.touch.id == id) return &t;
  return nullptr;
}

bool Input::isIgnored(TouchId id) const { return std::find(ignored_.begin(), ignored_.end(), id) != ignored_.end(); }

// --- the frame -------------------------------------------------------------------------------------

void Input::update(World& world) {
  if (lastFrame_ == world.clock().frame()) return;
  // Stamped before any work, so a press handler that calls update() returns at once instead of
  // applying input again.
  lastFrame_ = world.clock().frame();

  // The queue is emptied before anything is applied, so events that a handler queues wait for the
  // next frame.
  std::vector<Queued> queued = std::move(queue_);
  queue_.clear();
  if (dropped_ > 0) warn("input: dropped " + std::to_string(dropped_) + " events beyond the queue's bound");
  dropped_ = 0;

  events_.clear();
  for (const Queued& q : queued)
    if (!q.pointerMove) events_.push_back(q.event);

  // Carried changes go ahead of the new ones to keep each finger's order. They are not added to
  // events_, which reported them in the frame they arrived.
  std::vector<TouchEvent> pending = std::move(carried_);
  carried_.clear();
  pending.insert(pending.end(), events_.begin(), events_.end());
  beginTouchFrame();
  applyToList(std::move(pending));
  endTouchFrame();

  back_ = backQueued_ > 0;
  if (back_) --backQueued_;
  lookStick_ = lookStickQueued_;

  // Press handlers run last, so they read this frame's touches, pointer and Back key.
  for (const Queued& q : queued) applyToPointer(q);
  for (const std::string& line : warnings_) world.log().engine(line);
  warnings_.clear();
}

void Input::beginTouchFrame() {
  // A lifted touch has now been shown for its one frame. Removing it before changes are applied
  // lets a carried Began reuse its id.
  std::erase_if(tracked_, [](const Tracked& t) { return isFinished(t.touch.phase); });
  for (Tracked& t : tracked_) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vec2(0.0f);
    t.start = t.touch.position;
  }
}

// Two taps of one finger queued together take four frames: Began shows in the first, Ended in the
// second, the next Began in the third and its Ended in the fourth. Other fingers' changes are not
// held up meanwhile.
void Input::applyToList(std::vector<TouchEvent> pending) {
  std::vector<TouchId> waiting;  // once one change of a finger waits, its later changes wait too
  for (const TouchEvent& e : pending) {
    const bool blocked = std::find(waiting.begin(), waiting.end(), e.id) != waiting.end();
    if (blocked || !applyOne(e)) {
      if (!blocked) waiting.push_back(e.id);
      carried_.push_back(e);
    }
  }
}

bool Input::applyOne(const TouchEvent& e) {
  Tracked* t = find(e.id);
  switch (e.phase) {
    case TouchPhase::Began:
      if (t) {
        if (isFinished(t->touch.phase)) return false;  // a new finger reusing a lifted one's id
        warn("input: touch " + idText(e.id) + " began again while down; read as a move");
        t->touch.position = e.position;
        if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
        return true;
      }
      if (isIgnored(e.id)) return true;
      if (tracked_.size() >= kMaxTouches) {
        warn("input: more than " + std::to_string(kMaxTouches) + " touches; ignoring touch " + idText(e.id));
        // Remembering the id lets the finger's later moves and its lift pass without a warning
        // each.
        ignored_.push_back(e.id);
        return true;
      }
      tracked_.push_back(Tracked{Touch{e.id, TouchPhase::Began, e.position, Vec2(0.0f)}, e.position});
      return true;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (!t || isFinished(t->touch.phase)) {
        if (!isIgnored(e.id)) warn("input: a move of touch " + idText(e.id) + ", which is not down; ignored");
        return true;
      }
      t->touch.position = e.position;
      // A finger that comes down at (10, 10) and moves to (30, 10) in one frame stays Began, now
      // at (30, 10), so the game does not miss its start.
      if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
      return true;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (!t || isFinished(t->touch.phase)) {
        if (isIgnored(e.id)) {
          // The id is released on lifting, so its next Began can be tracked if there is room.
          std::erase(ignored_, e.id);
        } else {
          warn("input: touch " + idText(e.id) + " was lifted but is not down; ignored");
        }
        return true;
      }
      if (t->touch.phase == TouchPhase::Began) return false;  // it shows as down for one frame first
      t->touch.position = e.position;
      t->touch.phase = e.phase;
      return true;
  }
  return true;
}

void Input::endTouchFrame() {
  touches_.clear();
  for (Tracked& t : tracked_) {
    // Measured from the frame's start, not the last event: moves from x 100 to 110 and then 125
    // give one delta of 25. Began keeps its zero delta.
    if (t.touch.phase != TouchPhase::Began) t.touch.deltaPosition = t.touch.position - t.start;
    // A finger that moved away and back within the frame did not move.
    if (t.touch.phase == TouchPhase::Moved && t.touch.deltaPosition == Vec2(0.0f))
      t.touch.phase = TouchPhase::Stationary;
    touches_.push_back(t.touch);
  }
}

void Input::applyToPointer(const Queued& q) {
  const TouchEvent& e = q.event;
  if (q.pointerMove) {
    // While a finger holds the pointer, mouse moves do not pull it away.
    if (!primary_ || *primary_ == kMouseTouchId) pointer_ = e.position;
    return;
  }
  switch (e.phase) {
    case TouchPhase::Began:
      // Later fingers are ignored while one holds the pointer, and none of them takes over when it
      // lifts.
      if (primary_) return;
      primary_ = e.id;
      pointer_ = e.position;
      deliverPress(true, e.position);
      return;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      // An empty primary_ equals no id, so moves without a held pointer change nothing here.
      if (primary_ == e.id) pointer_ = e.position;
      return;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (primary_ != e.id) return;
      pointer_ = e.position;
      // Cleared before delivery, so handlers of the press end already read pointerHeld() as false.
      primary_.reset();
      deliverPress(false, e.position);
      return;
  }
}

void Input::deliverPress(bool begin, Vec2 at) {
  SceneObject* target = nullptr;
  if (begin) {
    pressed_.reset();
    if (picker_) target = picker_(at);
    // Stored even when null, and before the handlers run, so pressedObject() already names the
    // target in onPressBegin.
    pressed_ = ref(target);
  } else {
    target = pressed_.get();
    pressed_.reset();
  }
  if (!target) return;
  // Collected first: a handler may add components to its object.
  std::vector<PressHandler*> handlers;
  for (const auto& c : target->components())
    if (c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<PressHandler*>(c.get())) handlers.push_back(h);
  for (PressHandler* h : handlers) {
    if (begin) {
      h->onPressBegin(at);
    } else {
      h->onPressEnd(at);
    }
  }
}

}  // namespace ds
