/*
 * Decides which addresses may leave the game and passes them to the system. resolve does the
 * deciding and changes nothing; open calls it, takes an empty answer as a refusal, logs the
 * reason, and otherwise records the address before acting on the mode.
 */
#include "platform/media/UrlOpener.h"

#include <SDL.h>

#include <algorithm>

#include "platform/net/Url.h"

namespace ds {

namespace {

constexpr std::string_view kStorePrefix = "market://details?id=";

// A package id: dot-separated parts of letters, digits and underscores.
bool validPackageId(std::string_view id) {
  if (id.empty() || id.size() > 255 || id.front() == '.' || id.back() == '.') return false;
  // None of these characters has a special meaning in a query, so the id can be added to the store
  // page's address without escaping; "a&b" is refused.
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
}

}  // namespace

// The log may be null; it is kept as a plain pointer and must outlive the opener.
UrlOpener::UrlOpener(Mode mode, std::string storePageUrl, Log* log)
    : mode_(mode), storePageUrl_(std::move(storePageUrl)), log_(log) {}

std::string UrlOpener::resolve(std::string_view url, std::string& error) const {
  if (url.starts_with(kStorePrefix)) {
    const std::string_view id = url.substr(kStorePrefix.size());
    if (!validPackageId(id)) return (error = "not a package id: \"" + std::string(id.substr(0, 100)) + "\"", "");
    // The configured page must itself be https, as a direct link must.
    if (std::string why = checkWebAddress(storePageUrl_); !why.empty() || !storePageUrl_.starts_with("https://"))
      return (error = "no store page is configured", "");
    return storePageUrl_ + "?id=" + std::string(id);
  }
  UrlParts parts;
  if (!parseUrl(url, parts) || parts.scheme != "https")
    return (error = "only https and store addresses are opened: \"" + std::string(url.substr(0, 200)) + "\"", "");
  return std::string(url);
}

bool UrlOpener::open(std::string_view url) {
  std::string error;
  const std::string target = resolve(url, error);
  if (target.empty()) {
    if (log_) log_->engine("not opening an address: " + error);
    return false;
  }
  opened_.push_back(target);
  // Recording stops here, after the same checks and the same entry in opened_ as a real opening.
  if (mode_ == Mode::Record) return true;
  if (SDL_OpenURL(target.c_str()) != 0) {
    if (log_) log_->engine("the system could not open " + target + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace ds
