/*
 * Adds each frame to game and real time, then hands out fixed physics steps until they catch up
 * with game time. A remainder shorter than a step waits for later frames. While a step is open,
 * time() and deltaTime() answer for the step rather than the frame.
 */
#include "platform/core/Clock.h"

#include <algorithm>

namespace ds {

void Clock::beginFrame(double realSeconds) {
  realSeconds = std::max(0.0, realSeconds);
  ++frame_;
  realNs_ += toNs(realSeconds);
  unscaledDeltaNs_ = toNs(std::min(realSeconds, kMaxFrameSeconds));
  deltaNs_ = toNs(toSeconds(unscaledDeltaNs_) * timeScale_);
  gameNs_ += deltaNs_;
  stepsThisFrame_ = 0;
}

bool Clock::nextPhysicsStep() {
  const int64_t step = toNs(physicsStep_);
  // With 0.02 s steps and 1/60 s frames at time scale 1, the first frame runs no step; the second,
  // at 33,333,334 ns, runs one and carries 13,333,334 ns over.
  if (step <= 0 || physicsNs_ + step > gameNs_ + kSlackNs) {
    inPhysicsStep_ = false;
    return false;
  }
  if (stepsThisFrame_ == kMaxPhysicsStepsPerFrame) {
    physicsNs_ = gameNs_;  // too far behind: let the simulation lose the rest of this frame
    inPhysicsStep_ = false;
    return false;
  }
  ++stepsThisFrame_;
  // Moved before the step runs, so time() reports the step's end.
  physicsNs_ += step;
  inPhysicsStep_ = true;
  return true;
}

void Clock::endPhysicsSteps() { inPhysicsStep_ = false; }

double Clock::time() const { return toSeconds(inPhysicsStep_ ? physicsNs_ : gameNs_); }
double Clock::realTime() const { return toSeconds(realNs_); }
float Clock::deltaTime() const {
  return inPhysicsStep_ ? physicsStep_ : static_cast<float>(toSeconds(deltaNs_));
}
float Clock::unscaledDeltaTime() const { return static_cast<float>(toSeconds(unscaledDeltaNs_)); }

void Clock::setPhysicsStep(float seconds) { physicsStep_ = std::max(seconds, 1e-5f); }

}  // namespace ds
