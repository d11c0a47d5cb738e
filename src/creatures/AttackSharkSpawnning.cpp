#include "creatures/AttackSharkSpawnning.h"

#include "platform/core/World.h"
#include "state/GameUI.h"
#include "state/SceneRefs.h"

namespace ds {

void AttackSharkSpawnning::onCreate() { registerLatest(instance, *this); }

void AttackSharkSpawnning::generateAttackShark() {
  world().log().debug("AttackSharkSpawnning: no attack shark template in this build yet");
}

void AttackSharkSpawnning::hideDangerIcon() {
  if (totalAttackSharks.empty()) setActive(dangerIcon, false);
}

void AttackSharkSpawnning::destroyAttckSharks() {
  if (totalAttackSharks.empty()) return;
  for (const Ref<SceneObject>& shark : totalAttackSharks)
    if (SceneObject* s = shark.get()) world().destroy(*s);
  totalAttackSharks.clear();
}

void AttackSharkSpawnning::startSpawnningAttck() {
  destroyAttckSharks();
  if (GameUI* ui = GameUI::instance.get()) ui->gameOver = false;
  setActive(dangerIcon, false);
  if (GameUI* ui = GameUI::instance.get()) setActive(ui->dangerIcon, false);
}

void AttackSharkSpawnning::visit(FieldVisitor& v) {
  v.field("targetPlayer", targetPlayer);
  v.field("dangerIcon", dangerIcon);
  v.field("totalAttackSharks", totalAttackSharks);
  v.operation("generateAttackShark", [this] { generateAttackShark(); });
  v.operation("hideDangerIcon", [this] { hideDangerIcon(); });
  v.operation("destroyAttckSharks", [this] { destroyAttckSharks(); });
  v.operation("startSpawnningAttck", [this] { startSpawnningAttck(); });
}

}  // namespace ds
