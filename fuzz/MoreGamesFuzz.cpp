// The more-games document as downloaded, read under both of its lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "promotion/PromotionCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"game_quit_games", "game_over_games"}) {
    std::string error;
    const auto list = ds::parseMoreGames(text, key, error);
    if (!list && error.empty()) __builtin_trap();  // a refusal says why
  }
  return 0;
}
