#include "promotion/CrossPromotionAds.h"

#include "platform/core/World.h"

namespace ds {

// Every copy, registered or not, switches the game's debug log off for the rest of the run.
void CrossPromotionAds::onCreate() {
  if (registerFirst(instance, *this)) keepAcrossLoads(*this);
  world().log().setEnabled(false);
}

Routine CrossPromotionAds::GetJSONFile() { co_return; }

void CrossPromotionAds::visit(FieldVisitor& v) { v.field("isPaused", isPaused); }

}  // namespace ds
