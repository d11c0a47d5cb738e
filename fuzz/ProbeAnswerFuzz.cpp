// The connectivity probe's answer as it comes back from the network: a status, perhaps a failure,
// and the first bytes of whatever page answered. An input is one line "STATUS[ FAILURE]" and then
// the body; the probe's text must say "answered" exactly for a success status with no failure, and
// then hold the body's first characters in its fixed buffer, zero characters after them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/Net.h"
#include "services/FindNet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const std::string_view head = input.substr(0, eol);
  const std::string_view body = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);

  ds::HttpResult result;
  size_t digits = 0;
  long status = 0;
  while (digits < head.size() && digits < 6 && head[digits] >= '0' && head[digits] <= '9')
    status = status * 10 + (head[digits++] - '0');
  result.status = static_cast<int>(status);
  std::string_view rest = head.substr(digits);
  if (rest == " cut") {
    result.cutOff = true;  // past the probe's cap: still an answer
  } else if (!rest.empty()) {
    result.error = std::string(rest.substr(1));
    if (result.error.empty()) result.error = "failed";
  }
  result.body.assign(body.begin(), body.end());

  const std::string text = ds::FindNet::probeText(result);
  const bool answered = result.status != 0 && result.error.empty() && result.status >= 200 && result.status <= 298;
  if (!answered) {
    if (!text.empty()) __builtin_trap();  // a failure never counts as an answer
    return 0;
  }
  if (text.size() != ds::FindNet::kBufferLength) __builtin_trap();
  const size_t kept = std::min(body.size(), text.size());
  if (std::string_view(text).substr(0, kept) != body.substr(0, kept)) __builtin_trap();
  if (std::any_of(text.begin() + static_cast<std::ptrdiff_t>(kept), text.end(), [](char c) { return c != '\0'; }))
    __builtin_trap();
  return 0;
}
