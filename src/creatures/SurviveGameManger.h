// The Survive director: one shark after another, the timer of seconds survived.
// For now this holds what the game state calls; the rest of its behaviour arrives with its feature.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class SurviveGameManger : public Component {
  DS_COMPONENT(SurviveGameManger)
 public:
  static inline Instance<SurviveGameManger> instance;

  float timer = 0;  // seconds survived in this scene; never reset, not even by a revive

  // Starts or restarts play after a paid-out revive, with the timer kept.
  void startSpawnning();

  void onCreate() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
