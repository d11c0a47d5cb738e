/*
 * Keeps the coin balance and the gun's unlock in the settings store and switches the menu's panels
 * to match. AddCoinsClicked marks the next rewarded video as a coins video through settings keys
 * and hands over to RewardVideoAds, which calls AddCoins when the video pays out.
 * UsedCoinsForpurchase turns a large enough balance into the unlock; from then on Usedcoins makes
 * AddCoins refuse and showPurchasePanel show the bought state.
 */
#include "rewards/PowerGun.h"

#include <string>

#include "frontend/MainUI.h"
#include "platform/core/World.h"
#include "platform/prefs/SettingsStore.h"
#include "platform/services/Application.h"
#include "platform/services/Toast.h"
#include "rewards/RewardVideoAds.h"
#include "state/PersistentKeys.h"
#include "state/SceneRefs.h"

namespace ds {

namespace {
// At RewardVideoAds::kCoinsPerVideo, 50, this takes 2500 / 50 = 50 paid-out videos from an empty
// wallet.
constexpr int kGunPrice = 2500;
}  // namespace

void PowerGun::onCreate() { registerLatest(instance, *this); }

// The balance shows once a coins video has ever paid out; before that it reads 0.
void PowerGun::onStart() {
  const SettingsStore& prefs = world().prefs();
  setText(CoinsText, prefs.getInt(keys::WatchedVideo) == 1 ? std::to_string(prefs.getInt(keys::Coins)) : "0");
}

void PowerGun::AddCoins(int count) {
  SettingsStore& prefs = world().prefs();
  // CoinsVideo must still be 1 from AddCoinsClicked, so a call outside a coins video leaves the
  // balance as it is.
  if (prefs.getInt(keys::Usedcoins) == 1 || prefs.getInt(keys::CoinsVideo) != 1) return;
  prefs.setInt(keys::Coins, prefs.getInt(keys::Coins) + count);
  setText(CoinsText, std::to_string(prefs.getInt(keys::Coins)));
  prefs.save();
}

void PowerGun::useCoins(int count) {
  SettingsStore& prefs = world().prefs();
  prefs.setInt(keys::Coins, prefs.getInt(keys::Coins) - count);
  prefs.save();
}

void PowerGun::AddCoinsClicked() {
  SettingsStore& prefs = world().prefs();
  // The reward handler and the close routine in RewardVideoAds read these keys, so they are set
  // before the video can show. A RewardedLife left at 1 would open the revive's panel after a
  // coins video.
  prefs.setInt(keys::ReviveGame, 0);
  prefs.setInt(keys::RewardedLife, 0);
  prefs.setInt(keys::CoinsVideo, 1);
  // If no video is loaded yet, this lets HandleRewardBasedVideoLoaded show it as soon as it
  // arrives.
  AddInterupted = true;
  if (RewardVideoAds* ads = RewardVideoAds::instance.get()) ads->ShowRewardedVideo();
}

void PowerGun::UsedCoinsForpurchase() {
  SettingsStore& prefs = world().prefs();
  // The exact price is enough: 2500 unlocks, 2499 opens the panel.
  if (prefs.getInt(keys::Coins) < kGunPrice) {
    makeToast("Insufficient Coins,Watch Videos or Purchase");
    setActive(CoinsPurchasePanel, true);
  } else {
    prefs.setInt(keys::GunPurchased, 1);
    prefs.setInt(keys::CoinsVideo, 0);
    prefs.setInt(keys::Usedcoins, 1);
    HidingCoinsUi();
  }
  prefs.save();
}

void PowerGun::ClosingLoadingPanel() {
  // Either flag alone would make HandleRewardBasedVideoLoaded show the late video, so both are
  // cleared.
  AddInterupted = false;
  if (RewardVideoAds* ads = RewardVideoAds::instance.get()) ads->watchVideoPressed = false;
  setActive(LoadingPanel, false);
}

void PowerGun::showPurchasePanel() {
  if (MainUI* menu = MainUI::instance.get()) setActive(menu->PurchasePanel, true);
  if (world().prefs().getInt(keys::Usedcoins) == 1) {
    HidingCoinsUi();
  } else {
    setActive(buyButton, true);
  }
}

// Also called when the panel opens after the unlock, since the settings, not these objects,
// remember it.
void PowerGun::HidingCoinsUi() {
  setActive(buyButton, false);
  setActive(BoughtButton, true);
  setActive(videoCoins, false);
  setActive(CoinsDisplay, false);
  setActive(GunCost, false);
  setActive(GunCost2, false);
}

void PowerGun::makeToast(const std::string& msg) {
  toastString = msg;
  if (Toasts* toasts = world().system<Toasts>()) toasts->makeToast(msg);
}

void PowerGun::QuitApplication() {
  if (auto* app = world().system<ApplicationServices>()) app->exitApplication();
  world().log().debug("Working............");
}

void PowerGun::visit(FieldVisitor& v) {
  v.field("toastString", toastString);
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
  v.operation("AddCoins", [this](int count) { AddCoins(count); });
  v.operation("useCoins", [this](int count) { useCoins(count); });
  v.operation("AddCoinsClicked", [this] { AddCoinsClicked(); });
  v.operation("UsedCoinsForpurchase", [this] { UsedCoinsForpurchase(); });
  v.operation("ClosingLoadingPanel", [this] { ClosingLoadingPanel(); });
  v.operation("showPurchasePanel", [this] { showPurchasePanel(); });
  v.operation("HidingCoinsUi", [this] { HidingCoinsUi(); });
  v.operation("makeToast", [this](std::string msg) { makeToast(msg); });
  v.operation("QuitApplication", [this] { QuitApplication(); });
}

}  // namespace ds
