// Game time, frame time, real time, the time scale and the physics step.
//
// Time is kept as whole nanoseconds, so that sixty frames of 1/60 s add up to exactly one second
// and a one-second wait resumes on frame 60, not 61. Frame lengths are rounded to the nearest
// nanosecond; comparisons allow one microsecond of slack for that rounding.
#pragma once

#include <cstdint>

namespace ds {

class Clock {
 public:
  static constexpr double kMaxFrameSeconds = 1.0 / 3.0;  // a stall is not a jump
  static constexpr int kMaxPhysicsStepsPerFrame = 64;    // beyond this, physics drops time
  static constexpr int64_t kSlackNs = 1000;

  // Starts a frame that took `realSeconds` of real time.
  void beginFrame(double realSeconds);

  // Physics steps: call nextPhysicsStep() until it returns false; between the calls the clock
  // reports the step's time and length.
  bool nextPhysicsStep();
  void endPhysicsSteps();

  double time() const;           // game time in seconds (the step's time during a physics step)
  double realTime() const;       // real time since the run started
  float deltaTime() const;       // this frame's game time (the step length during a physics step)
  float unscaledDeltaTime() const;  // this frame's real time, capped like the frame time
  int64_t frame() const { return frame_; }  // frames stepped since the run started

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  float physicsStep() const { return physicsStep_; }
  void setPhysicsStep(float seconds);
  bool inPhysicsStep() const { return inPhysicsStep_; }

  int64_t gameNs() const { return gameNs_; }
  int64_t realNs() const { return realNs_; }

 private:
  int64_t gameNs_ = 0;
  int64_t realNs_ = 0;
  int64_t physicsNs_ = 0;
  int64_t deltaNs_ = 0;
  int64_t unscaledDeltaNs_ = 0;
  int64_t frame_ = 0;
  int stepsThisFrame_ = 0;
  float timeScale_ = 1.0f;
  float physicsStep_ = 0.02f;
  bool inPhysicsStep_ = false;
};

inline int64_t toNs(double seconds) { return static_cast<int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)); }
inline double toSeconds(int64_t ns) { return static_cast<double>(ns) * 1e-9; }

}  // namespace ds
