// The interstitial shown at game over.
// For now this holds what the game state calls; the rest of its behaviour arrives with its feature.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class GameAdds : public Component {
  DS_COMPONENT(GameAdds)
 public:
  static inline Instance<GameAdds> instance;

  // Shows the game-over interstitial when one is loaded and ads may show.
  void admobInterstitial();

  void onStart() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
