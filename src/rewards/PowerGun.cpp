#include "rewards/PowerGun.h"

#include "frontend/MainUI.h"
#include "platform/core/World.h"
#include "platform/prefs/SettingsStore.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

void PowerGun::onCreate() { registerLatest(instance, *this); }

void PowerGun::showPurchasePanel() {
  if (MainUI* menu = MainUI::instance.get()) setActive(menu->PurchasePanel, true);
  if (world().prefs().getInt(keys::Usedcoins) == 1) {
    HidingCoinsUi();
  } else {
    setActive(buyButton, true);
  }
}

void PowerGun::HidingCoinsUi() {
  setActive(buyButton, false);
  setActive(BoughtButton, true);
  setActive(videoCoins, false);
  setActive(CoinsDisplay, false);
  setActive(GunCost, false);
  setActive(GunCost2, false);
}

void PowerGun::visit(FieldVisitor& v) {
  v.field("CoinsText", CoinsText);
  v.field("buyButton", buyButton);
  v.field("BoughtButton", BoughtButton);
  v.field("videoCoins", videoCoins);
  v.field("CoinsDisplay", CoinsDisplay);
  v.field("GunCost", GunCost);
  v.field("CoinsPurchasePanel", CoinsPurchasePanel);
  v.field("GunCost2", GunCost2);
  v.field("RewardVideoPanel", RewardVideoPanel);
  v.field("LoadingPanel", LoadingPanel);
  v.field("AddInterupted", AddInterupted);
  v.operation("showPurchasePanel", [this] { showPurchasePanel(); });
  v.operation("HidingCoinsUi", [this] { HidingCoinsUi(); });
}

}  // namespace ds
