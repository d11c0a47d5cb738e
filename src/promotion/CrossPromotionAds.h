// The cross-promotion of our other games, and the whole application's pause indicator: every ad
// asks `isPaused` before it shows. The first live one serves the rest of the run, across scene
// loads; a later copy neither registers nor goes away.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class CrossPromotionAds : public Component {
  DS_COMPONENT(CrossPromotionAds)
 public:
  bool isPaused = false;  // the application lost focus or went to the background
  static inline Instance<CrossPromotionAds> instance;

  // Downloads the catalogue; started once a run by the startup component.
  Routine GetJSONFile();

  void onCreate() override;
  void onApplicationFocus(bool focused) override { isPaused = !focused; }
  void onApplicationPause(bool paused) override { isPaused = paused; }
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
