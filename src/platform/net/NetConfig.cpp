#include "platform/net/NetConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/net/Url.h"

namespace ds {

std::string checkContentBase(std::string_view base) {
  if (std::string error = checkWebAddress(base); !error.empty()) return error;
  if (base.find_first_of("?#") != std::string_view::npos) return "a base address has no query or fragment";
  return {};
}

namespace {

std::string trimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

void takeBase(std::string& into, const std::string& value, const std::string& from, Log& log) {
  const std::string trimmed = trimSlash(value);
  if (std::string error = checkContentBase(trimmed); !error.empty()) {
    log.engine("content address from " + from + " ignored: " + error);
    return;
  }
  into = trimmed;
}

}  // namespace

ContentConfig resolveContentConfig(ContentConfig config, const std::filesystem::path& userFile,
                                   const std::string& commandLineUrl, Log& log) {
  config.contentUrl = trimSlash(config.contentUrl);
  std::error_code ec;
  if (!userFile.empty() && std::filesystem::is_regular_file(userFile, ec)) {
    std::ifstream in(userFile);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    const std::string from = userFile.string();
    if (!doc.is_object()) {
      log.engine(from + " is not a JSON object; its settings are ignored");
    } else {
      if (doc.contains("contentUrl")) {
        if (doc["contentUrl"].is_string()) {
          takeBase(config.contentUrl, doc["contentUrl"].get<std::string>(), from, log);
        } else {
          log.engine(from + ": \"contentUrl\" is not a text; ignored");
        }
      }
      if (doc.contains("caFile")) {
        if (doc["caFile"].is_string()) {
          config.caFile = doc["caFile"].get<std::string>();
        } else {
          log.engine(from + ": \"caFile\" is not a text; ignored");
        }
      }
    }
  }
  if (!commandLineUrl.empty()) takeBase(config.contentUrl, commandLineUrl, "--content", log);
  return config;
}

}  // namespace ds
