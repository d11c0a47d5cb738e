// Registers the game with the push-messaging service for the whole run: once the service says
// what it depends on is there, its analytics collection goes on and the registration token and
// incoming messages are written to the debug log (the token's value never is). A later copy, in
// a scene loaded again, destroys itself, so nothing is subscribed twice.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

struct PushMessage;

class GameEvents : public Component {
  DS_COMPONENT(GameEvents)
 public:
  static inline Instance<GameEvents> instance;

  // The debug-log lines of a token and of a message. The handlers run on the service's threads
  // and do nothing but write these lines.
  static std::vector<std::string> OnTokenReceived(const std::string& token);
  static std::vector<std::string> OnMessageReceived(const PushMessage& message);

  void onCreate() override;
};

}  // namespace ds
