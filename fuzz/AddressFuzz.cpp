// Addresses from outside (documents, the user's file, the command line): split, and checked by
// each rule the game sends requests under.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/NetConfig.h"
#include "platform/net/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  ds::UrlParts parts;
  const bool parsed = ds::parseUrl(url, parts);
  const bool loopbackOk = ds::checkWebAddress(url, ds::PlainHttp::LoopbackOnly).empty();
  const bool anywhereOk = ds::checkWebAddress(url, ds::PlainHttp::Anywhere).empty();
  const bool baseOk = ds::checkContentBase(url).empty();
  // What the stricter rule lets through, the looser one does too; nothing unparsable is sent.
  if (loopbackOk && !anywhereOk) __builtin_trap();
  if ((loopbackOk || anywhereOk || baseOk) && !parsed) __builtin_trap();
  if (parsed && (parts.port < -1 || parts.port > 65535)) __builtin_trap();
  if (loopbackOk && parts.scheme == "http" && !ds::isLoopbackHost(parts.host)) __builtin_trap();
  return 0;
}
