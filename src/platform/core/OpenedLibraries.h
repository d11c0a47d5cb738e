// Libraries the game opens when a feature first needs them rather than linking them, so that a
// run which never uses the feature never loads them. Kept open for the rest of the run.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

namespace ds {

class OpenedLibraries {
 public:
  // Opens `file`; false, with "cannot open " + `what` + the loader's reason in error(), if it will not.
  bool open(const std::string& file, const std::string& what);

  // Stores the function `name` of the first opened library that has it in `slot`. A name none has
  // leaves `slot` as it is and, the first time, says so in error(): `lacking` + name.
  template <typename Function>
  void find(Function& slot, const char* name, const std::string& lacking) {
    if (void* f = symbol(name)) {
      slot = reinterpret_cast<std::remove_reference_t<Function>>(f);
      return;
    }
    if (!missing_) error_ = lacking + name;
    missing_ = true;
  }

  // Whether a find() found nothing.
  bool missing() const { return missing_; }
  const std::string& error() const { return error_; }

 private:
  void* symbol(const char* name) const;

  std::vector<void*> handles_;
  bool missing_ = false;
  std::string error_;
};

}  // namespace ds
