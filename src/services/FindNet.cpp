/*
 * Sends a background web request and boils its answer down to a text that is empty on failure and
 * non-empty on success. The callback updates the counters if the component still exists, then
 * hands the text on; checkNetConnection uses it to set a flag on the menu.
 */
#include "services/FindNet.h"

#include "frontend/MainUI.h"
#include "platform/core/World.h"
#include "platform/net/Net.h"
#include "platform/net/NetConfig.h"

namespace ds {

std::string FindNet::probeText(const HttpResult& result) {
  if (result.status == 0 || !result.error.empty()) return {};
  if (result.status < 200 || result.status > 298) return {};
  // The buffer keeps its full length whatever the body holds: a 5-character body gives 5
  // characters and 75 zeros, and even an empty body counts as an answer.
  std::string buffer(kBufferLength, '\0');
  const size_t n = std::min(kBufferLength, result.body.size());
  std::copy(result.body.begin(), result.body.begin() + static_cast<std::ptrdiff_t>(n), buffer.begin());
  return buffer;
}

void FindNet::GetHtmlFromUri(const std::string& resource, std::function<void(const std::string&)> done) {
  Net* net = world().system<Net>();
  if (!net) {
    if (done) done({});
    return;
  }
  ++probing_;
  Ref<FindNet> self = ref(this);
  net->get(resource, RequestKind::Probe, [self, done = std::move(done)](const HttpRequest& r) {
    const std::string text = probeText(r.result());
    // The component may be gone by now, so its counters are reached through the reference; `done`
    // still runs.
    if (FindNet* probe = self.get()) {
      --probe->probing_;
      ++probe->answered_;
      probe->lastLength_ = text.size();
    }
    if (done) done(text);
  });
}

void FindNet::checkNetConnection() {
  const ContentSettings* settings = world().system<ContentSettings>();
  if (!settings) return;
  GetHtmlFromUri(settings->config.probeUrl, [](const std::string& text) {
    // The menu may have gone while the probe was out: then the answer changes nothing.
    if (MainUI* menu = MainUI::instance.get(); menu && !text.empty()) menu->morebuttonClicked = true;
  });
}

void FindNet::visit(FieldVisitor& v) {
  v.readOnly("probing", [this] { return probing_; });
  v.readOnly("answered", [this] { return answered_; });
  v.readOnly("lastTextLength", [this] { return static_cast<int>(lastLength_); });
  v.operation("checkNetConnection", [this] { checkNetConnection(); });
}

}  // namespace ds
