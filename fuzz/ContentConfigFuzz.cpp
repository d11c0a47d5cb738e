// The user's content file (deepscope.json in the data folder), read over the build's defaults.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/net/NetConfig.h"

namespace {
std::filesystem::path file() {
  static const std::filesystem::path f = [] {
    char folder[] = "/tmp/ds-fuzz-config-XXXXXX";
    if (!mkdtemp(folder)) __builtin_trap();
    return std::filesystem::path(folder) / ds::kUserConfigFile;
  }();
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ds::Log log([](ds::LogLevel, std::string_view) {});
  ds::ContentConfig defaults;
  defaults.contentUrl = "https://content.deepscope.example";
  defaults.storePageUrl = "https://store.example/app";
  const ds::ContentConfig c = ds::resolveContentConfig(defaults, file(), "", log);
  // Whatever the file says, the address the game uses passes the address rule.
  if (!ds::checkContentBase(c.contentUrl).empty()) __builtin_trap();
  return 0;
}
