// Weak handles across time: a handle to an object or component that has been destroyed reads as
// empty, so a routine that waits two seconds and then touches a shark finds out the shark is gone.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

#include "platform/core/Assert.h"

namespace ds {

// Owned by whatever handles point at; ending it empties every handle at once.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>()) {}
  Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new thing with its own lifetime
  Lifetime& operator=(const Lifetime&) { return *this; }

  void end() { token_.reset(); }
  bool alive() const { return token_ != nullptr; }
  std::weak_ptr<const void> watch() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: an empty handle reads naturally as nullptr
  Ref(T* target, std::weak_ptr<const void> watch) : target_(target), watch_(std::move(watch)) {
    if (!target_) watch_.reset();
  }
  template <class U>
    requires std::derived_from<U, T>
  Ref(const Ref<U>& other) : target_(other.rawTarget()), watch_(other.watchToken()) {}  // NOLINT

  // The target, or nullptr once it has been destroyed (or if the handle was never set).
  T* get() const { return watch_.expired() ? nullptr : target_; }
  explicit operator bool() const { return get() != nullptr; }
  // Dereferencing an empty handle is a programmer error; use get() where the target may be gone.
  T* operator->() const {
    T* p = get();
    DS_REQUIRE(p != nullptr, "call through an empty handle");
    return p;
  }
  T& operator*() const { return *operator->(); }

  void reset() { *this = Ref(); }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

  T* rawTarget() const { return target_; }
  const std::weak_ptr<const void>& watchToken() const { return watch_; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<const void> watch_;
};

// A default-made copy of T, used to answer a field read through an empty handle with the field's
// declared default. Components construct without touching any world, so this is always safe.
template <class T>
const T& defaultsOf() {
  static const T defaults{};
  return defaults;
}

// Reads `field` through `handle`: the live value, or the field's declared default when empty.
template <class T, class F>
F read(const Ref<T>& handle, F T::*field) {
  if (const T* p = handle.get()) return p->*field;
  return defaultsOf<T>().*field;
}

}  // namespace ds
