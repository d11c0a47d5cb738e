// Reports the application's activations to the app-events service: one when the component is
// created with its scene and one each time the application comes back from a pause; and, on
// request, a test event.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ds {

class FacebookEvent : public Component {
  DS_COMPONENT(FacebookEvent)
 public:
  // Sends the test event with "Log Event", the local date and time, and 10 to sum.
  void LogEvent();
  // Sends "TestingAppEvent": `valToSum` as a single-precision value to sum, with the parameters
  // "TestEvent" = `loggedIn` and "Time" = `time`.
  void LogTestingAppEvent(const std::string& loggedIn, const std::string& time, double valToSum);

  void onCreate() override;
  void onApplicationPause(bool paused) override;
  void visit(FieldVisitor& v) override;

 private:
  void activate();
};

}  // namespace ds
