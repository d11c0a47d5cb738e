// The connectivity probe behind a menu control: asks the configured well-known page whether the
// internet really answers, in the background, and when it does tells the live menu, whose next
// Back press then only clears the flag.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace ds {

struct HttpResult;

class FindNet : public Component {
  DS_COMPONENT(FindNet)
 public:
  static constexpr size_t kBufferLength = 80;

  // Probes the configured address; a non-empty answer sets the live menu's morebuttonClicked.
  void checkNetConnection();
  // The probe of `resource`: `done` gets its text on the game thread, at a frame's start.
  void GetHtmlFromUri(const std::string& resource, std::function<void(const std::string&)> done);
  // The probe's text for an answer: empty for no answer, a failure or a status outside 200 to
  // 298; else an 80-character buffer of the body's first characters, the rest zero characters.
  static std::string probeText(const HttpResult& result);

  void visit(FieldVisitor& v) override;

 private:
  int probing_ = 0;          // probes sent and not yet answered
  int answered_ = 0;         // probes answered
  size_t lastLength_ = 0;    // the length of the last probe's text
};

}  // namespace ds
