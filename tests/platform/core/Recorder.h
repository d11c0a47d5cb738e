// A component that writes every hook it receives into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace ds::test {

// Each hook becomes one string in a journal that several components can share, so a test can
// compare the order of calls across them.
class Recorder : public Component {
  DS_COMPONENT(Recorder)
 public:
  Recorder() = default;
  Recorder(std::vector<std::string>* journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  void onCreate() override { note("create"); }
  void onStart() override { note("start"); }
  void onPhysicsStep() override { note("physics"); }
  void onFrame() override { note("frame"); }
  void onGui() override { note("gui"); }
  void onEndOfFrame() override { note("end"); }
  void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }
  void onApplicationFocus(bool focused) override { note(focused ? "focus" : "blur"); }
  void onDestroy() override { note("destroy"); }

  // Does nothing while the journal is null, as after default construction. Label "body" with hook
  // "create" gives "body:create"; an empty label gives plain "create".
  void note(const std::string& what) {
    if (journal_) journal_->push_back(label_.empty() ? what : label_ + ":" + what);
  }

  int value = 3;

 private:
  // Not owned. It has to outlive the component, because onDestroy still writes through it.
  std::vector<std::string>* journal_ = nullptr;
  std::string label_;
};

}  // namespace ds::test
