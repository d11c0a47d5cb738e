/*
 * Builds the content settings in layers: the defaults passed in, then the user's JSON file, then
 * the command line's address. An address from the file or the command line is checked before it is
 * stored, so a refused one costs a log line and leaves the earlier layer's value. The content
 * address goes through takeBase from both sources; the other addresses and the package id go
 * through takeAddresses, which asks refusalFor for the rule of each key.
 */
#include "platform/net/NetConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/net/Url.h"

namespace ds {

std::string checkContentBase(std::string_view base) {
  if (std::string error = checkWebAddress(base); !error.empty()) return error;
  // Paths are appended to the base as plain text, so after "?a=1" an added "/list" would become
  // part of the query.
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
  // The trimmed text is what gets checked and stored; a value of slashes alone becomes empty and
  // is refused.
  if (std::string error = checkContentBase(trimmed); !error.empty()) {
    log.engine("content address from " + from + " ignored: " + error);
    return;
  }
  into = trimmed;
}

// Why `value` cannot serve as the address or id of the setting `key`; empty when it can.
std::string refusalFor(const std::string& key, const std::string& value) {
  if (key == "ratePackageId") return isPackageId(value) ? "" : "not a package id";
  // Must come before the address checks, which refuse an empty text.
  if ((key == "eventsUrl" || key == "pushUrl") && value.empty()) return {};  // switched off
  if (key == "probeUrl") return checkWebAddress(value, PlainHttp::Anywhere);
  if (key == "eventsUrl" || key == "pushUrl") return checkContentBase(value);
  // Pages the player's browser opens: https only.
  if (std::string error = checkWebAddress(value); !error.empty()) return error;
  // The check above also lets plain http to this machine through, so the scheme is tested once
  // more.
  return value.starts_with("https://") ? "" : "an outside page is opened over https only";
}

void takeAddresses(ContentConfig& config, const nlohmann::json& doc, const std::string& from, Log& log) {
  const std::pair<const char*, std::string*> keys[] = {
      {"storeWebUrl", &config.storeWebUrl},       {"ratePackageId", &config.ratePackageId},
      {"probeUrl", &config.probeUrl},             {"twitterPageUrl", &config.twitterPageUrl},
      {"facebookPageUrl", &config.facebookPageUrl}, {"eventsUrl", &config.eventsUrl},
      {"pushUrl", &config.pushUrl}};
  for (const auto& [key, into] : keys) {
    if (!doc.contains(key)) continue;
    if (!doc[key].is_string()) {
      log.engine(from + ": \"" + key + "\" is not a text; ignored");
      continue;
    }
    std::string value = doc[key].get<std::string>();
    // `key` is a C string, so it is wrapped to compare text, not pointers.
    if (std::string(key) != "probeUrl" && std::string(key) != "ratePackageId") value = trimSlash(value);
    if (std::string error = refusalFor(key, value); !error.empty()) {
      log.engine(from + ": \"" + key + "\" ignored: " + error);
      continue;
    }
    *into = value;
  }
}

}  // namespace

bool isPackageId(std::string_view id) {
  if (id.empty() || id.size() > 255 || id.front() == '.' || id.back() == '.') return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
      return false;
  return true;
}

ContentConfig resolveContentConfig(ContentConfig config, const std::filesystem::path& userFile,
                                   const std::string& commandLineUrl, Log& log) {
  config.contentUrl = trimSlash(config.contentUrl);
  std::error_code ec;
  if (!userFile.empty() && std::filesystem::is_regular_file(userFile, ec)) {
    std::ifstream in(userFile);
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in the branch below.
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
      takeAddresses(config, doc, from, log);
      if (doc.contains("caFile")) {
        if (doc["caFile"].is_string()) {
          config.caFile = doc["caFile"].get<std::string>();
        } else {
          log.engine(from + ": \"caFile\" is not a text; ignored");
        }
      }
    }
  }
  // Comes last so that it wins over the file; when it is refused, the address resolved so far
  // stays.
  if (!commandLineUrl.empty()) takeBase(config.contentUrl, commandLineUrl, "--content", log);
  return config;
}

}  // namespace ds
