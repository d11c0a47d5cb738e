// The coin wallet and the power gun, in the menu: the balance and its panels, coins from coins
// videos, and the unlock with 2500 coins, after which no life is ever lost.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace ds {

class Text;

class PowerGun : public Component {
  DS_COMPONENT(PowerGun)
 public:
  static inline Instance<PowerGun> instance;

  std::string toastString;              // the text of the toast being posted

  Ref<Text> CoinsText;                  // the coin balance
  Ref<SceneObject> buyButton;           // unlocks the power gun with coins
  Ref<SceneObject> BoughtButton;        // shown instead of buyButton once the gun is unlocked
  Ref<SceneObject> videoCoins;          // asks for a coins video
  Ref<SceneObject> CoinsDisplay;        // holds CoinsText
  Ref<SceneObject> GunCost;
  Ref<SceneObject> CoinsPurchasePanel;  // opened with too few coins to unlock
  Ref<SceneObject> GunCost2;
  Ref<SceneObject> RewardVideoPanel;    // shown after a coins video paid out
  Ref<SceneObject> LoadingPanel;        // shown while a requested coins video still loads
  bool AddInterupted = false;

  // Coins from a paid-out coins video, while the gun is still locked.
  void AddCoins(int count);
  void useCoins(int count);
  // The player asks for a coins video.
  void AddCoinsClicked();
  // Unlocks the power gun with 2500 coins, or opens the panel that says there are too few.
  void UsedCoinsForpurchase();
  // The player closes the coins video's loading panel: a video that loads later is not shown.
  void ClosingLoadingPanel();
  // Opens the menu's power-gun panel, in its locked or unlocked state.
  void showPurchasePanel();
  // Shows the unlocked state: the bought marker in place of the buy control, no prices, no balance.
  void HidingCoinsUi();
  // A short message over the bottom of the screen.
  void makeToast(const std::string& msg);
  // Ends the application (the settings are made durable first).
  void QuitApplication();

  void onCreate() override;
  void onStart() override;
  void visit(FieldVisitor& v) override;
};

}  // namespace ds
