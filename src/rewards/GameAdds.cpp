#include "rewards/GameAdds.h"

#include "platform/core/World.h"

namespace ds {

void GameAdds::onStart() { registerLatest(instance, *this); }

void GameAdds::admobInterstitial() {
  world().log().debug("GameAdds: no interstitials in this build yet");
}

void GameAdds::visit(FieldVisitor& v) {
  v.operation("admobInterstitial", [this] { admobInterstitial(); });
}

}  // namespace ds
