// Touches, the pointer, presses on colliders and the Back key, as the game reads them each frame.
//
// The platform (the desktop window, the driver, a test) queues what happened; the events stage of
// the next stepped frame applies it all at once, so every component sees the same input for the
// whole frame. Positions are screen pixels with the origin at the bottom left; the immediate-mode
// GUI uses the origin at the top left, and toGui() converts.
//
// The pointer is the desktop's mouse, or the first finger that comes down while no other pointer
// is held. Presses on colliders follow the pointer: when it goes down, the picker set by the app
// (a ray from the camera that draws the object under it) names the pressed object, and its
// components that implement PressHandler hear the press begin and, when the pointer is lifted,
// end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/input/Touch.h"

namespace ds {

class SceneObject;

class Input : public WorldSystem {
 public:
  // The touch that stands for the desktop's left mouse button while it is held.
  static constexpr TouchId kMouseTouchId = -1;
  // Bounds on what bad or flooding input can make the game hold; beyond them events are dropped.
  static constexpr size_t kMaxTouches = 20;
  static constexpr size_t kMaxQueuedEvents = 4096;

  // Names the scene object whose collider is under a screen point, or nullptr for none.
  using PressPicker = std::function<SceneObject*(Vec2 screenPoint)>;

  explicit Input(int screenWidth = 1280, int screenHeight = 720);

  // --- the screen ---------------------------------------------------------------------------------
  // Sets the screen's size in pixels, at once; sizes below 1 become 1 (and are logged).
  void setScreenSize(int width, int height);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  Vec2 screenSize() const { return Vec2(static_cast<float>(width_), static_cast<float>(height_)); }
  // A screen point (origin bottom left) in GUI coordinates (origin top left): (x, height - y).
  Vec2 toGui(Vec2 screenPoint) const;
  // A GUI point back in screen coordinates.
  Vec2 fromGui(Vec2 guiPoint) const;

  // --- feeding events (applied in the next stepped frame, in the order queued) ---------------
  // A finger came down (Began), moved (Moved; Stationary is read as a move to where it is), was
  // lifted (Ended) or was taken away (Cancelled). Positions that are not finite are dropped.
  void queueTouch(TouchPhase phase, TouchId id, float x, float y);
  // The desktop's left mouse button, read as the finger kMouseTouchId.
  void queueMouseButton(bool down, float x, float y);
  // The mouse moved: the pointer follows it, and so does the mouse finger while the button is held.
  void queuePointerMove(float x, float y);
  // The Back key went down. Presses queued between two frames go down on successive frames.
  void queueBack();
  // Where a game pad's aiming stick is held: each axis -1 to 1, right and up positive, its dead
  // zone already taken out. It stays there until set again; values that are not finite read 0.
  void setLookStick(Vec2 stick);

  // --- reading (what the last stepped frame applied) ----------------------------------------------
  // The fingers on the screen this frame, in the order they came down.
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // The touch at `index` (0 .. touchCount() - 1); another index is a programmer error.
  const Touch& touch(int index) const;
  // The touch with this id this frame, or nullptr.
  const Touch* findTouch(TouchId id) const;
  // Where the pointer is: the held pointer's touch, otherwise where it last was.
  Vec2 pointerPosition() const { return pointer_; }
  // Whether the pointer (mouse button or first finger) is down.
  bool pointerHeld() const { return primary_.has_value(); }
  // Whether the Back key went down this frame.
  bool backPressed() const { return back_; }
  // The aiming stick as this frame sees it (0, 0 without a pad).
  Vec2 lookStick() const { return lookStick_; }
  // Every touch change applied this frame, in order, including a finger that came down and was
  // lifted within the frame (which the touch list shows as Began now and Ended next frame).
  const std::vector<TouchEvent>& frameEvents() const { return events_; }

  // --- presses on colliders ----------------------------------------------------------------------
  void setPressPicker(PressPicker picker) { picker_ = std::move(picker); }
  // The object a press began on and that is still held, or nullptr.
  SceneObject* pressedObject() const { return pressed_.get(); }

  // --- the frame -----------------------------------------------------------------------------------
  // Applies everything queued since the last frame. Runs once per frame; a second call in the same
  // frame does nothing, so a system that needs this frame's input may call it first.
  void update(World& world);
  void onEvents(World& world) override { update(world); }

 private:
  struct Queued {
    bool pointerMove = false;  // a mouse move rather than a touch change
    TouchEvent event;
  };

  struct Tracked {
    Touch touch;
    Vec2 start{0.0f};  // where it was when the frame began
  };

  void push(const Queued& q);
  void beginTouchFrame();
  void applyToList(std::vector<TouchEvent> pending);
  // Applies one change to the touch list; false when it must wait for the next frame, because
  // the list shows one phase change per finger and frame.
  bool applyOne(const TouchEvent& e);
  void endTouchFrame();
  void applyToPointer(const Queued& q);
  void deliverPress(bool begin, Vec2 at);
  Tracked* find(TouchId id);
  bool isIgnored(TouchId id) const;
  void warn(std::string line) { warnings_.push_back(std::move(line)); }

  int width_;
  int height_;
  int64_t lastFrame_ = -1;
  std::vector<Queued> queue_;
  std::vector<TouchEvent> carried_;  // changes the touch list could show only in a later frame
  std::vector<TouchEvent> events_;
  std::vector<Tracked> tracked_;
  std::vector<Touch> touches_;       // tracked_ as the game reads it
  std::vector<TouchId> ignored_;     // fingers dropped for the touch cap, until they lift
  std::vector<std::string> warnings_;
  size_t dropped_ = 0;
  bool mouseDown_ = false;           // as queued, so the mouse finger's changes pair up
  int backQueued_ = 0;
  bool back_ = false;
  Vec2 lookStickQueued_{0.0f};
  Vec2 lookStick_{0.0f};
  Vec2 pointer_{0.0f};
  std::optional<TouchId> primary_;
  PressPicker picker_;
  Ref<SceneObject> pressed_;
};

}  // namespace ds
