// The desktop's notification library (libnotify), opened the first time a notification is posted
// rather than when the game starts: linked to the program it would be loaded at launch, with the
// GLib object and I/O libraries it needs, for a post that most runs never make (a notification
// shows only while the game is minimized or in the background).
#pragma once

#include <libnotify/notify.h>

#include <string>

namespace ds::notify {

// The functions the notifications call, by their own names.
struct Library {
  decltype(&::notify_init) notify_init;
  decltype(&::notify_notification_new) notify_notification_new;
  decltype(&::notify_notification_set_hint_string) notify_notification_set_hint_string;
  decltype(&::notify_notification_show) notify_notification_show;
  decltype(&::g_object_unref) g_object_unref;
  decltype(&::g_error_free) g_error_free;
};

// The library, opened and started (notify_init) on the first call, from any thread, and kept for
// the run; later calls answer at once. nullptr when it cannot be opened or will not start, with the reason in `error`.
const Library* library(std::string& error);

// True once library() has opened it in this process.
bool opened();

// The library's file, by the name the build links.
inline constexpr const char* kFile = "libnotify.so.4";

}  // namespace ds::notify
