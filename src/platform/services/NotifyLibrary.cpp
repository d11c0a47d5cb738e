#include "platform/services/NotifyLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <type_traits>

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
  void* handle = dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    o.error = std::string("cannot open ") + kFile + (why ? std::string(": ") + why : std::string());
    return o;
  }
  isOpen = true;
  bool missing = false;
  const auto find = [&](auto& slot, const char* name) {
    if (void* f = dlsym(handle, name)) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(f);
      return;
    }
    if (!missing) o.error = std::string(kFile) + " has no " + name;
    missing = true;
  };
  Library& l = o.functions;
#define DS_NOTIFY_FIND(name) find(l.name, #name)
  DS_NOTIFY_FIND(notify_init);
  DS_NOTIFY_FIND(notify_notification_new);
  DS_NOTIFY_FIND(notify_notification_set_hint_string);
  DS_NOTIFY_FIND(notify_notification_show);
  DS_NOTIFY_FIND(g_object_unref);
  DS_NOTIFY_FIND(g_error_free);
#undef DS_NOTIFY_FIND
  if (missing) return o;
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
