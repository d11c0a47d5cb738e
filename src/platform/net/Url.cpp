/*
 * Splits web addresses and decides which may be requested. checkWebAddress first refuses a foreign
 * scheme by name, then has parseUrl split the address, and lets plain http through only for a host
 * that isLoopbackHost accepts, unless the caller allows it anywhere. Nothing is looked up: hosts
 * are judged by their text alone.
 */
#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>

namespace ds {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool parseUrl(std::string_view url, UrlParts& out) {
  // Reset first, so a reused `out` keeps nothing of an earlier address; after a false return it
  // may be partly filled.
  out = UrlParts{};
  if (url.empty() || url.size() > 8192) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  out.scheme = lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 3);
  const size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  out.path = end == std::string_view::npos ? "" : std::string(rest.substr(end));
  // The host follows the last '@' and what stands before it is dropped, so "localhost@other" has
  // the host "other".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view port;
  // An IPv6 host holds colons itself, so its port is looked for only after the bracket:
  // "[::1]:8080" gives host "::1" and port 8080.
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    out.host = lower(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
    }
  } else {
    const size_t c = authority.rfind(':');
    out.host = lower(authority.substr(0, c));
    if (c != std::string_view::npos) port = authority.substr(c + 1);
  }
  if (out.host.empty()) return false;
  if (!port.empty()) {
    // At most five digits, so stoi cannot overflow; 99999 gets past here and is stopped by the
    // range test.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    out.port = std::stoi(std::string(port));
    if (out.port > 65535) return false;
  }
  return true;
}

bool isLoopbackHost(std::string_view host) {
  const std::string h = lower(host);
  if (h == "localhost" || h == "::1" || h == "0:0:0:0:0:0:0:1") return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (!h.starts_with("127.")) return false;
  int parts = 0;
  size_t i = 0;
  // The `<=` gives a trailing dot one more, empty part, so "127.0.0.1." is refused there instead
  // of passing with four parts.
  while (i <= h.size()) {
    const size_t dot = h.find('.', i);
    const std::string part = h.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(part) > 255)
      return false;
    ++parts;
    if (dot == std::string::npos) break;
    i = dot + 1;
  }
  // Short forms such as "127.1" have fewer parts and do not count as loopback.
  return parts == 4;
}

std::string checkWebAddress(std::string_view url, PlainHttp plain) {
  // The scheme first, so that "file:///x" is refused for what it is.
  if (const size_t colon = url.find(':'); colon != std::string_view::npos && colon > 0 && colon < 16) {
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https" &&
        std::all_of(scheme.begin(), scheme.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      return "the " + scheme + ": scheme is not allowed: " + std::string(url.substr(0, 200));
  }
  UrlParts parts;
  if (!parseUrl(url, parts)) return "not a web address: \"" + std::string(url.substr(0, 200)) + "\"";
  if (parts.scheme == "https") return {};
  if (parts.scheme == "http") {
    if (plain == PlainHttp::Anywhere || isLoopbackHost(parts.host)) return {};
    return "plain http is allowed only to this machine: " + std::string(url.substr(0, 200));
  }
  // Reached by schemes the first test lets by, such as "a+b", whose '+' is neither letter nor
  // digit.
  return "the " + parts.scheme + ": scheme is not allowed: " + std::string(url.substr(0, 200));
}

}  // namespace ds
