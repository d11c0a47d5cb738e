#include "creatures/SurviveGameManger.h"

#include "platform/core/World.h"
#include "state/GameUI.h"

namespace ds {

void SurviveGameManger::onCreate() { registerLatest(instance, *this); }

void SurviveGameManger::startSpawnning() {
  if (GameUI* ui = GameUI::instance.get()) ui->gameOver = false;
}

void SurviveGameManger::visit(FieldVisitor& v) {
  v.field("timer", timer);
  v.operation("startSpawnning", [this] { startSpawnning(); });
}

}  // namespace ds
