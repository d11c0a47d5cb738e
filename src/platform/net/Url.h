// Web addresses: what the game sends requests to, and which addresses it accepts from outside.
// Requests go over https; plain http only to this machine (the local content server, tests), and
// to anywhere for the rare request that reads nothing but whether an answer came.
#pragma once

#include <string>
#include <string_view>

namespace ds {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case, IPv6 without brackets
  int port = -1;       // -1 when the address names none
  std::string path;    // from the first '/', '?' or '#' on; may be empty
};

// Splits "scheme://[user@]host[:port][/path]"; false for anything that is not such an address
// (a missing scheme or host, spaces or control characters, a bad port).
bool parseUrl(std::string_view url, UrlParts& out);

// "localhost", 127.x.x.x or ::1.
bool isLoopbackHost(std::string_view host);

enum class PlainHttp {
  LoopbackOnly,  // http only to this machine
  Anywhere,      // http to any host (the connectivity probe)
};

// Empty when a request may go to `url`, else why not.
std::string checkWebAddress(std::string_view url, PlainHttp plain = PlainHttp::LoopbackOnly);

}  // namespace ds
