// The promotion catalogue as downloaded: every entry the reader keeps can become a store address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "promotion/PromotionCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto catalogue = ds::parsePromotionCatalogue(text, error);
  if (!catalogue) {
    if (error.empty()) __builtin_trap();  // a refusal says why
    return 0;
  }
  for (const ds::PromotedGame& g : catalogue->games)
    if (!ds::validPackageId(g.packageId) || g.iconKey != ds::iconKeyOf(g.packageId)) __builtin_trap();
  for (const ds::PromotionVideo& v : catalogue->videos)
    if (!ds::validPackageId(v.packageId)) __builtin_trap();
  return 0;
}
