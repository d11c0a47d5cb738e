/*
 * Opens shared libraries at run time, keeps their handles and looks functions up in them in the
 * order they were opened.
 */
#include "platform/core/OpenedLibraries.h"

#include <dlfcn.h>

namespace ds {

bool OpenedLibraries::open(const std::string& file, const std::string& what) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror() clears its message once read, so it is called just once.
    const char* why = dlerror();
    error_ = "cannot open " + what + (why ? std::string(": ") + why : std::string());
    return false;
  }
  handles_.push_back(handle);
  return true;
}

void* OpenedLibraries::symbol(const char* name) const {
  for (void* h : handles_)
    if (void* f = dlsym(h, name)) return f;
  return nullptr;
}

}  // namespace ds
