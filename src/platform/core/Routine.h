// Timed routines as C++20 coroutines.
//
//   Routine hideShootStatusText() {
//     co_await seconds(0.2f);
//     shootText->setActive(false);
//   }
//   ...
//   startRoutine(hideShootStatusText());   // the first step runs inside this call
//
// A routine waits one frame, N seconds of game time (or of real time), until the end of the frame,
// or until a condition holds. It ends when it returns or when its object is destroyed or
// deactivated. With g++ 12, keep a co_await out of `if`/`switch` conditions and build lambdas in a
// statement of their own before the co_await: both trip compiler bugs.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace ds {

// What a suspended routine waits for.
struct Wait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until };
  Kind kind = Kind::NextFrame;
  double seconds = 0;
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // Suspended at first so the scheduler can take it; it then runs the first step at once.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // No exceptions cross a component boundary.
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The awaitable behind every wait; usable only inside a Routine.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

// Resume in the routine pass of the next frame.
inline WaitAwaiter nextFrame() { return {Wait{Wait::Kind::NextFrame, 0, {}}}; }
// Resume once `s` seconds of game time have passed (never while the time scale is 0), and never
// before the next frame.
inline WaitAwaiter seconds(double s) { return {Wait{Wait::Kind::GameSeconds, s, {}}}; }
// Resume once `s` seconds of real time have passed, whatever the time scale; never before the next frame.
inline WaitAwaiter realSeconds(double s) { return {Wait{Wait::Kind::RealSeconds, s, {}}}; }
// Resume at the end of this frame, after rendering.
inline WaitAwaiter endOfFrame() { return {Wait{Wait::Kind::EndOfFrame, 0, {}}}; }
// Resume in the first routine pass, from the next frame on, in which `condition` holds.
inline WaitAwaiter until(std::function<bool()> condition) {
  return {Wait{Wait::Kind::Until, 0, std::move(condition)}};
}

}  // namespace ds
