// Every settings key the game keeps between runs, in one place. All hold 32-bit integers; a key
// that has never been written reads 0.
#pragma once

#include <string_view>

#include "BuildConfig.h"

namespace ds::keys {

inline constexpr std::string_view HS = "HS";                    // best Hunt score
inline constexpr std::string_view SS = "SS";                    // best Survive time, whole seconds
inline constexpr std::string_view SC = "SC";                    // sound: 1 on, anything else off
inline constexpr std::string_view HL = "HL";                    // 1 once the help screen opened by itself
inline constexpr std::string_view HuntKey = "HuntKey";          // 1 while the chosen mode is Hunt
inline constexpr std::string_view SurviveKey = "SurviveKey";    // 1 while the chosen mode is Survive
inline constexpr std::string_view Coins = "Coins";              // coin balance
inline constexpr std::string_view Usedcoins = "Usedcoins";      // 1 once the power gun is unlocked; never cleared
inline constexpr std::string_view GunPurchased = "GunPurchased";  // set with Usedcoins; never read back
inline constexpr std::string_view CoinsVideo = "CoinsVideo";    // the rewarded video's purpose: 1 coins, 0 revive
inline constexpr std::string_view WatchedVideo = "WatchedVideo";  // 1 once a coins video paid out
inline constexpr std::string_view ReviveGame = "ReviveGame";    // 1 while a revive video is requested and unused
inline constexpr std::string_view RewardedLife = "RewardedLife";  // 1 when the revive video paid out
inline constexpr std::string_view OldHzap = "OldHzap";          // 1 whenever the player left a game for the menu
inline constexpr std::string_view NextGameIndex = "NextGameIndex";  // next entry of the video promotion list
inline constexpr std::string_view JsonVersionOnDevice = "JsonVersionOnDevice";  // version of the cached catalogue
// 1 once the repeating local notification has been scheduled; named by the application's package id.
inline constexpr std::string_view NotificationScheduled = build::packageId;

// Every key above, for tools and tests that walk the whole store.
inline constexpr std::string_view kAll[] = {HS,         SS,           SC,           HL,
                                            HuntKey,    SurviveKey,   Coins,        Usedcoins,
                                            GunPurchased, CoinsVideo, WatchedVideo, ReviveGame,
                                            RewardedLife, OldHzap,    NextGameIndex, JsonVersionOnDevice,
                                            NotificationScheduled};

}  // namespace ds::keys
