// Where the game's online content comes from. The build's configuration gives the defaults
// (config/deepscope.json); a file "deepscope.json" in the user's data folder may override them,
// and the command line's --content address overrides both. A value that is not acceptable is
// reported in one line and the previous one stays.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ds {

struct ContentConfig {
  std::string contentUrl;    // the promotion server's base address, without a trailing '/'
  std::string caFile;        // a CA bundle for a private server; empty: the system's
  std::string storePageUrl;  // the store's web page for an app, before "?id=<package id>"
  // The outside services' addresses; the user file may change each of them.
  std::string storeWebUrl;      // the store's web address (https), for the rating link
  std::string ratePackageId;    // the package id the rating link names
  std::string probeUrl;         // the connectivity probe's page (http or https, any host)
  std::string twitterPageUrl;   // the maker's page on the first social network (https)
  std::string facebookPageUrl;  // the maker's page on the second social network (https)
  std::string eventsUrl;        // where app events are posted; empty: none
  std::string pushUrl;          // where push messages are polled for; empty: none
};

// The resolved configuration, for the components that open or ask outside addresses.
class ContentSettings : public WorldSystem {
 public:
  explicit ContentSettings(ContentConfig values) : config(std::move(values)) {}
  ContentConfig config;
};

// A package id: dot-separated parts of letters, digits and underscores.
bool isPackageId(std::string_view id);

// The name of the user's override file in the data folder.
inline constexpr const char* kUserConfigFile = "deepscope.json";

// Empty when `base` may serve as the promotion server's address (https, or http to this machine;
// no query or fragment), else why not.
std::string checkContentBase(std::string_view base);

ContentConfig resolveContentConfig(ContentConfig defaults, const std::filesystem::path& userFile,
                                   const std::string& commandLineUrl, Log& log);

}  // namespace ds
