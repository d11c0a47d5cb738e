// The app-events analytics service: app activations and named events with an optional value to
// sum and a map of parameters.
//
//   AppEvents* events = world.system<AppEvents>();
//   if (events->isInitialized()) events->activateApp(); else events->initialize([=] { events->activateApp(); });
//
// Every implementation keeps what it was asked this run, in order, for the driver and tests.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace ds {

struct AppEvent {
  enum class Kind { Activation, Event };
  Kind kind = Kind::Event;
  std::string name;                               // empty for an activation
  std::optional<float> valueToSum;
  std::map<std::string, std::string> parameters;
};

class AppEvents : public WorldSystem {
 public:
  using Initialized = std::function<void()>;

  // Whether initialize has completed.
  virtual bool isInitialized() const = 0;
  // Starts the service; `done` runs on the game thread once it is ready (at a later frame's start).
  virtual void initialize(Initialized done) = 0;
  // Reports that the application was opened or came back to the front.
  virtual void activateApp() = 0;
  virtual void logEvent(const std::string& name, std::optional<float> valueToSum,
                        const std::map<std::string, std::string>& parameters) = 0;

  // What this run asked, in order.
  const std::vector<AppEvent>& recorded() const { return recorded_; }

 protected:
  void record(AppEvent e) { recorded_.push_back(std::move(e)); }

 private:
  std::vector<AppEvent> recorded_;
};

// For tests: ready after its first frame unless held; nothing leaves the process.
class FakeAppEvents final : public AppEvents {
 public:
  // While held, initialize does not complete.
  void holdInitialization(bool hold) { hold_ = hold; }
  // Ready from the start, as when another part of the game initialized the service earlier.
  void setInitialized() { initialized_ = true; }
  int initializeCalls() const { return initializeCalls_; }

  bool isInitialized() const override { return initialized_; }
  void initialize(Initialized done) override {
    ++initializeCalls_;
    waiting_.push_back(std::move(done));
  }
  void activateApp() override { record({AppEvent::Kind::Activation, {}, {}, {}}); }
  void logEvent(const std::string& name, std::optional<float> valueToSum,
                const std::map<std::string, std::string>& parameters) override {
    record({AppEvent::Kind::Event, name, valueToSum, parameters});
  }
  void onEvents(World&) override {
    if (hold_ || waiting_.empty()) return;
    initialized_ = true;
    auto ready = std::move(waiting_);
    waiting_.clear();
    for (auto& done : ready)
      if (done) done();
  }

 private:
  bool initialized_ = false;
  bool hold_ = false;
  int initializeCalls_ = 0;
  std::vector<Initialized> waiting_;
};

}  // namespace ds
