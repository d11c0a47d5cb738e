#include "platform/services/NotifyLibrary.h"

#include <atomic>
#include <mutex>

#include "platform/core/OpenedLibraries.h"

namespace ds::notify {

namespace {

struct Opened {
  Library functions{};
  bool ok = false;
  std::string error;
};

std::atomic<bool> isOpen{false};

Opened open() {
  Opened o;
  // Kept open for the rest of the run: the next notification may come at any time. Its GLib
  // functions are found through it, among the libraries it brings.
  OpenedLibraries opened;
  if (!opened.open(kFile, kFile)) {
    o.error = opened.error();
    return o;
  }
  isOpen = true;
  const auto find = [&](auto& slot, const char* name) { opened.find(slot, name, std::string(kFile) + " has no "); };
  Library& l = o.functions;
#define DS_NOTIFY_FIND(name) find(l.name, #name)
  DS_NOTIFY_FIND(notify_init);
  DS_NOTIFY_FIND(notify_notification_new);
  DS_NOTIFY_FIND(notify_notification_set_hint_string);
  DS_NOTIFY_FIND(notify_notification_show);
  DS_NOTIFY_FIND(g_object_unref);
  DS_NOTIFY_FIND(g_error_free);
#undef DS_NOTIFY_FIND
  if (opened.missing()) {
    o.error = opened.error();
    return o;
  }
  if (!l.notify_init("deepscope")) {
    o.error = "the library did not start";
    return o;
  }
  o.ok = true;
  return o;
}

Opened& state() {
  static Opened opened;
  return opened;
}

}  // namespace

const Library* library(std::string& error) {
  static std::once_flag once;
  std::call_once(once, [] { state() = open(); });
  if (!state().ok) {
    error = state().error;
    return nullptr;
  }
  return &state().functions;
}

bool opened() { return isOpen; }

}  // namespace ds::notify
