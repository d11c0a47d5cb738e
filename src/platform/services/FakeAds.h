// Two ad networks without a server: the fake, scripted by tests and the driver, and none.
#pragma once

#include <string>

#include "platform/services/Ads.h"

namespace ds {

// Every load stays pending until it is settled; a shown ad stays on screen until it is closed.
class FakeAdNetwork final : public AdNetwork {
 public:
  using AdNetwork::AdNetwork;
  const char* name() const override { return "fake"; }

  // Settles the pending load of the rewarded video (target "rewarded") or of the newest live
  // interstitial of that ad unit. Answers an error text, empty when done.
  std::string settle(const std::string& target, bool loaded, const std::string& message);
  // Closes what is on screen: with `reward` the rewarded event comes first (rewarded video only).
  std::string close(const std::string& target, bool reward);

 protected:
  void beginLoad(const std::shared_ptr<AdState>&) override {}
  void beginShow(const std::shared_ptr<AdState>& ad) override { opened(ad); }

 private:
  std::shared_ptr<AdState> find(const std::string& target, bool AdState::*flag, const char* what, std::string& error);
};

// No ads in this run: every load fails at once with a message, so nothing ever waits for one.
class NoAdNetwork final : public AdNetwork {
 public:
  using AdNetwork::AdNetwork;
  const char* name() const override { return "none"; }

 protected:
  void beginLoad(const std::shared_ptr<AdState>& ad) override { finishLoad(ad, false, "no ads in this run"); }
  void beginShow(const std::shared_ptr<AdState>& ad) override { closed(ad, std::nullopt); }
};

}  // namespace ds
