// Opens the game's outside links (store pages, the rate page, social pages) in the system's
// browser or store. An address is opened only when it is https, or the store scheme
// "market://details?id=<package id>", which the desktop turns into the store's web page from
// configuration. Addresses go to the system without a shell. Under the driver and in tests a
// recording opener only keeps them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace ds {

class UrlOpener : public WorldSystem {
 public:
  enum class Mode { System, Record };
  // `storePageUrl`: the web page for an app, to which "?id=<package id>" is added.
  UrlOpener(Mode mode, std::string storePageUrl, Log* log = nullptr);

  // Validates and opens `url`; false (and a log line) when refused or when the system fails.
  bool open(std::string_view url);
  // What a store address or link becomes on this platform; empty with the reason when refused.
  std::string resolve(std::string_view url, std::string& error) const;
  // Every address opened (or, recording, that would have been), in order, as resolved.
  const std::vector<std::string>& opened() const { return opened_; }
  Mode mode() const { return mode_; }

 private:
  Mode mode_;
  std::string storePageUrl_;
  Log* log_;
  std::vector<std::string> opened_;
};

}  // namespace ds
