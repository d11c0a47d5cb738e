/*
 * Lets a script decide how each fake ad goes on: settle() ends a pending load and close() ends a
 * showing. Both look up the ad by target and state through find(), then pass it to the base class.
 */
#include "platform/services/FakeAds.h"

namespace ds {

// The member pointer picks the state to look for, so one search serves both callers. It expects
// `error` to be empty on entry and fills it only when nothing matches.
std::shared_ptr<AdState> FakeAdNetwork::find(const std::string& target, bool AdState::*flag, const char* what,
                                             std::string& error) {
  if (target == "rewarded") {
    if (!((*rewardedState()).*flag)) error = std::string("the rewarded video is not ") + what;
    return error.empty() ? rewardedState() : nullptr;
  }
  const auto all = interstitials();
  // Searched from the back, so the newest match wins when several share a unit.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->unit == target && !(*it)->destroyed && (**it).*flag) return std::const_pointer_cast<AdState>(*it);
  error = "no interstitial of unit \"" + target + "\" is " + what;
  return nullptr;
}

std::string FakeAdNetwork::settle(const std::string& target, bool loaded, const std::string& message) {
  std::string error;
  if (const std::shared_ptr<AdState> ad = find(target, &AdState::pending, "loading", error))
    finishLoad(ad, loaded, message);
  return error;
}

std::string FakeAdNetwork::close(const std::string& target, bool reward) {
  std::string error;
  if (const std::shared_ptr<AdState> ad = find(target, &AdState::showing, "showing", error))
    closed(ad, reward ? std::optional<AdReward>(AdReward{"Reward", 1}) : std::nullopt);
  return error;
}

}  // namespace ds
