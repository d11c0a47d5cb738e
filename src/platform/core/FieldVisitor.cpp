/*
 * Converts vectors, colours, rotations and object references to and from JSON for the header's
 * encode and decode templates, and looks up a component's fields and operations by name. A failed
 * conversion travels back as a text and leaves the field unchanged. A FieldTable keeps the
 * callbacks that visit() hands it; those made by field() refer to the live component, so they must
 * not be called after it is gone.
 */
#include "platform/core/FieldVisitor.h"

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace ds::detail {
namespace {

template <size_t N>
std::string readFloats(const Value& in, float (&out)[N]) {
  if (!in.is_array() || in.size() != N) return "expected a list of " + std::to_string(N) + " numbers";
  for (size_t i = 0; i < N; ++i) {
    if (!in[i].is_number()) return "expected a list of " + std::to_string(N) + " numbers";
    // May leave out half filled when a later element is wrong, so callers copy it only once the
    // error text is empty.
    out[i] = in[i].get<float>();
  }
  return {};
}

}  // namespace

Value toValue(const Vec2& v) { return Value::array({v.x, v.y}); }
Value toValue(const Vec3& v) { return Value::array({v.x, v.y, v.z}); }
Value toValue(const Color& c) { return Value::array({c.r, c.g, c.b, c.a}); }
Value toValue(const Quat& q) { return toValue(eulerAngles(q)); }

Value objectValue(const SceneObject* object) {
  if (!object) return Value();
  return Value{{"id", object->id()}, {"name", object->name()}};
}

std::string fromValue(const Value& in, Vec2& out) {
  float f[2];
  std::string error = readFloats(in, f);
  if (error.empty()) out = Vec2(f[0], f[1]);
  return error;
}

std::string fromValue(const Value& in, Vec3& out) {
  float f[3];
  std::string error = readFloats(in, f);
  if (error.empty()) out = Vec3(f[0], f[1], f[2]);
  return error;
}

std::string fromValue(const Value& in, Color& out) {
  float f[4];
  std::string error = readFloats(in, f);
  if (error.empty()) out = Color{f[0], f[1], f[2], f[3]};
  return error;
}

// Rotations are read and written as Euler angles in degrees.
std::string fromValue(const Value& in, Quat& out) {
  Vec3 e;
  std::string error = fromValue(in, e);
  if (error.empty()) out = euler(e);
  return error;
}

std::string resolveObject(const Value& in, World& world, SceneObject*& out) {
  out = nullptr;
  // Null is a valid answer, not a failed lookup: out stays null and the error text is empty.
  if (in.is_null()) return {};
  // An id of -1 or 1.5 is not unsigned and ends at the "expected an object" error below.
  if (in.is_object() && in.contains("id") && in["id"].is_number_unsigned()) {
    out = world.findById(in["id"].get<uint64_t>());
  } else if (in.is_string()) {
    const auto& text = in.get_ref<const std::string&>();
    // "#12" looks up id 12, while a lone "#" is taken as a name.
    if (text.size() > 1 && text[0] == '#') {
      try {
        // stoull throws when there are no digits, as in "#abc", and when the number is too large;
        // both become an error text.
        out = world.findById(std::stoull(text.substr(1)));
      } catch (const std::exception&) {
        return "\"" + text + "\" is not an object id";
      }
    } else {
      out = world.find(text);
    }
  } else {
    return "expected an object: {\"id\": n}, \"#n\", a name or null";
  }
  return out ? std::string() : "no such object: " + in.dump();
}

// These wrappers let the header's templates make handles and find owners where Component is only
// forward-declared.
Ref<SceneObject> objectRef(SceneObject* object) { return ref(object); }
Ref<Component> componentRef(Component* component) { return ref(component); }
SceneObject* ownerOf(Component* component) { return &component->object(); }

// Takes the first match in component order, so a reference decoded from JSON cannot pick the
// second of two matching components on one object. The object must not be null; decode deals with
// that case before calling.
Component* findComponent(SceneObject* object, const std::function<Component*(Component*)>& match) {
  for (const auto& c : object->components())
    if (Component* hit = match(c.get())) return hit;
  return nullptr;
}

}  // namespace ds::detail

namespace ds {

FieldTable FieldTable::of(Component& component) {
  FieldTable table;
  component.visit(table);
  return table;
}

void FieldTable::visitField(std::string_view name, FieldAccess access) {
  fields_.emplace_back(std::string(name), std::move(access));
}

void FieldTable::visitOperation(std::string_view name, OperationAccess access) {
  operations_.emplace_back(std::string(name), std::move(access));
}

const FieldAccess* FieldTable::field(std::string_view name) const {
  // The first of two equal names wins. The answer points into the vector, so it lasts only as long
  // as the table and until another field is added.
  for (const auto& [n, access] : fields_)
    if (n == name) return &access;
  return nullptr;
}

const OperationAccess* FieldTable::operation(std::string_view name) const {
  for (const auto& [n, access] : operations_)
    if (n == name) return &access;
  return nullptr;
}

std::vector<std::string> FieldTable::fieldNames() const {
  std::vector<std::string> names;
  for (const auto& [n, access] : fields_) names.push_back(n);
  return names;
}

}  // namespace ds
