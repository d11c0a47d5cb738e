#include "rewards/PowerGun.h"

#include "platform/core/World.h"

namespace ds {

void PowerGun::onCreate() { registerLatest(instance, *this); }

void PowerGun::showPurchasePanel() {
  world().log().debug("PowerGun: no power-gun panel in this build yet");
}

void PowerGun::visit(FieldVisitor& v) {
  v.operation("showPurchasePanel", [this] { showPurchasePanel(); });
}

}  // namespace ds
