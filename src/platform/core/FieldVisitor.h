// Every component lists its public fields and its operations once, through visit(FieldVisitor&),
// so that the driver and tests can read and set fields and call operations by name:
//
//   void GameUI::visit(FieldVisitor& v) {
//     v.field("score", score);
//     v.field("gameOverPanel", gameOverPanel);
//     v.operation("checkGameOver", [this] { checkGameOver(); });
//     v.operation("increaseScore", [this](int sc) { increaseScore(sc); });
//   }
//
// Values travel as JSON: numbers, booleans, text, [x, y, z] vectors, [r, g, b, a] colours, lists,
// and references to scene objects or components as {"id": ..., "name": ...} or null.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Handle.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

namespace ds {

using Value = nlohmann::json;
class SceneObject;
class Component;
class World;

// Reads and writes one field. `set` answers an error text, empty on success.
struct FieldAccess {
  std::function<Value()> get;
  std::function<std::string(const Value&, World&)> set;
};

// Calls one operation with no argument or one; answers the returned value (null for none). A
// wrong argument sets `error` and calls nothing.
struct OperationAccess {
  int arity = 0;
  std::function<Value(const Value& arg, std::string& error)> call;
};

namespace detail {

// Conversions between field types and JSON values; a failed conversion answers an error text.
Value toValue(const Vec2& v);
Value toValue(const Vec3& v);
Value toValue(const Color& c);
Value toValue(const Quat& q);
Value objectValue(const SceneObject* object);
std::string fromValue(const Value& in, Vec2& out);
std::string fromValue(const Value& in, Vec3& out);
std::string fromValue(const Value& in, Color& out);
std::string fromValue(const Value& in, Quat& out);
// Resolves {"id": n}, "#n" or an object name (first match in the world), or null.
std::string resolveObject(const Value& in, World& world, SceneObject*& out);
Ref<SceneObject> objectRef(SceneObject* object);
Ref<Component> componentRef(Component* component);
SceneObject* ownerOf(Component* component);
Component* findComponent(SceneObject* object, const std::function<Component*(Component*)>& match);

template <class T>
inline constexpr bool kPlain = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                               std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                               std::is_same_v<T, int64_t> || std::is_same_v<T, uint32_t>;

template <class T>
Value encode(const T& v);
template <class T>
std::string decode(const Value& in, T& out, World& world);

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

template <class T>
Value encode(const T& v) {
  if constexpr (kPlain<T>) {
    return Value(v);
  } else if constexpr (std::is_enum_v<T>) {
    return Value(static_cast<int>(v));
  } else if constexpr (IsRef<T>::value) {
    using Target = typename IsRef<T>::Target;
    if constexpr (std::is_same_v<Target, SceneObject>) {
      return objectValue(v.get());
    } else {
      return objectValue(v.get() ? ownerOf(v.get()) : nullptr);
    }
  } else if constexpr (IsVector<T>::value) {
    Value list = Value::array();
    for (const auto& e : v) list.push_back(encode(e));
    return list;
  } else {
    return toValue(v);
  }
}

template <class T>
std::string decode(const Value& in, T& out, World& world) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return "expected true or false";
    out = in.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return "expected a text";
    out = in.get<std::string>();
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if (!in.is_number_integer()) return "expected a whole number";
    out = static_cast<T>(in.get<int64_t>());
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!in.is_number()) return "expected a number";
    out = in.get<T>();
  } else if constexpr (IsRef<T>::value) {
    using Target = typename IsRef<T>::Target;
    SceneObject* object = nullptr;
    if (std::string error = resolveObject(in, world, object); !error.empty()) return error;
    if constexpr (std::is_same_v<Target, SceneObject>) {
      out = objectRef(object);
    } else {
      if (!object) {
        out = T();
        return {};
      }
      Component* c = findComponent(object, [](Component* x) -> Component* {
        return dynamic_cast<Target*>(x) ? x : nullptr;
      });
      if (!c) return "that object has no component of the field's type";
      Ref<Component> any = componentRef(c);
      out = Ref<Target>(dynamic_cast<Target*>(c), any.watchToken());
    }
  } else if constexpr (IsVector<T>::value) {
    if (!in.is_array()) return "expected a list";
    T list;
    for (const auto& e : in) {
      typename IsVector<T>::Element item{};
      if (std::string error = decode(e, item, world); !error.empty()) return error;
      list.push_back(std::move(item));
    }
    out = std::move(list);
  } else {
    return fromValue(in, out);
  }
  return {};
}

}  // namespace detail

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  // The visitor's two primitives; the typed helpers below build them.
  virtual void visitField(std::string_view name, FieldAccess access) = 0;
  virtual void visitOperation(std::string_view name, OperationAccess access) = 0;
  // A template the component copies; visitors that look for templates (the driver) take it.
  virtual void visitTemplate(std::string_view /*name*/, const TemplateRef& /*pattern*/) {}

  // A field of any supported type: numbers, bool, text, vectors, colours, rotations, handles,
  // lists of those. Only the name and a way to reach it are kept.
  template <class T>
  void field(std::string_view name, T& value) {
    visitField(name, FieldAccess{[&value] { return detail::encode(value); },
                                 [&value](const Value& in, World& world) { return detail::decode(in, value, world); }});
  }
  // A template field reads as the template's name (empty for none); the template itself goes to
  // visitTemplate, through which its copies' pattern is reached.
  void field(std::string_view name, TemplateRef& pattern) {
    readOnly(name, [&pattern] { return pattern ? pattern->name : std::string(); });
    if (pattern) visitTemplate(name, pattern);
  }
  void field(std::string_view name, std::vector<TemplateRef>& patterns) {
    readOnly(name, [&patterns] {
      std::vector<std::string> names;
      for (const TemplateRef& t : patterns) names.push_back(t ? t->name : std::string());
      return names;
    });
    for (const TemplateRef& t : patterns)
      if (t) visitTemplate(name, t);
  }
  // A field that is read-only from outside (a static, a derived value).
  template <class Getter>
  void readOnly(std::string_view name, Getter get) {
    visitField(name, FieldAccess{[get] { return detail::encode(get()); },
                                 [](const Value&, World&) { return std::string("the field is read-only"); }});
  }

  // An operation with no argument or one (int, float, bool or text), returning nothing or a value.
  template <class F>
  void operation(std::string_view name, F f) {
    if constexpr (std::is_invocable_v<F>) {
      visitOperation(name, OperationAccess{0, [f](const Value&, std::string&) -> Value { return invoke(f); }});
    } else {
      visitOperation(name, OperationAccess{1, makeUnary(f, &F::operator())});
    }
  }

 private:
  template <class F>
  static Value invoke(F& f) {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      f();
      return Value();
    } else {
      return detail::encode(f());
    }
  }
  template <class F, class R, class C, class A>
  static std::function<Value(const Value&, std::string&)> makeUnary(F f, R (C::*)(A) const) {
    using Arg = std::decay_t<A>;
    return [f](const Value& arg, std::string& error) -> Value {
      Arg a{};
      if (!decodePlain(arg, a, error)) return Value();
      if constexpr (std::is_void_v<R>) {
        f(a);
        return Value();
      } else {
        return detail::encode(f(a));
      }
    };
  }
  template <class Arg>
  static bool decodePlain(const Value& in, Arg& out, std::string& error) {
    if constexpr (std::is_same_v<Arg, Value>) {
      out = in;  // an operation of several arguments takes them as one list
      return true;
    } else if constexpr (std::is_same_v<Arg, bool>) {
      if (!in.is_boolean()) return (error = "expected true or false", false);
    } else if constexpr (std::is_same_v<Arg, std::string>) {
      if (!in.is_string()) return (error = "expected a text", false);
    } else if constexpr (std::is_integral_v<Arg>) {
      if (!in.is_number_integer()) return (error = "expected a whole number", false);
    } else if constexpr (std::is_floating_point_v<Arg>) {
      if (!in.is_number()) return (error = "expected a number", false);
    } else {
      static_assert(std::is_same_v<Arg, bool>, "operation arguments are int, float, bool, text or a list");
    }
    if constexpr (!std::is_same_v<Arg, Value>) out = in.get<Arg>();
    return true;
  }
};

// Collects what a component lists, in its order, for lookups by name (the driver, tests).
class FieldTable final : public FieldVisitor {
 public:
  static FieldTable of(Component& component);

  void visitField(std::string_view name, FieldAccess access) override;
  void visitOperation(std::string_view name, OperationAccess access) override;

  const FieldAccess* field(std::string_view name) const;
  const OperationAccess* operation(std::string_view name) const;
  std::vector<std::string> fieldNames() const;

 private:
  std::vector<std::pair<std::string, FieldAccess>> fields_;
  std::vector<std::pair<std::string, OperationAccess>> operations_;
};

}  // namespace ds
