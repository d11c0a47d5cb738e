#include "shooting/FPSInputControllerMobile.h"

#include "platform/core/World.h"

namespace ds {

void FPSInputControllerMobile::onStart() { registerLatest(instance, *this); }

void FPSInputControllerMobile::zoomButtonClicked() {
  world().log().debug("FPSInputControllerMobile: no scope in this build yet");
}

void FPSInputControllerMobile::visit(FieldVisitor& v) {
  v.operation("zoomButtonClicked", [this] { zoomButtonClicked(); });
}

}  // namespace ds
