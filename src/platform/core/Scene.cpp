/*
 * Holds the root objects of a scene, passes ownership of them in and out as objects move, and
 * searches their trees by name. The catalog keeps scene definitions in a list whose positions are
 * the build indices.
 */
#include "platform/core/Scene.h"

#include <algorithm>

namespace ds {
namespace {

SceneObject* findIn(SceneObject& at, std::string_view name) {
  if (at.name() == name) return &at;
  for (size_t i = 0; i < at.childCount(); ++i)
    if (SceneObject* hit = findIn(*at.child(i), name)) return hit;
  return nullptr;
}

// Pre-order, depth first: roots in order, each with its subtree before the next root.
SceneObject* findDepthFirst(const std::vector<std::unique_ptr<SceneObject>>& objects, std::string_view name) {
  for (const auto& o : objects)
    if (SceneObject* hit = findIn(*o, name)) return hit;
  return nullptr;
}

}  // namespace

Scene::Scene(World& world, int buildIndex, std::string name)
    : world_(&world), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() = default;

SceneObject* Scene::find(std::string_view pathOrName) const {
  const size_t slash = pathOrName.find('/');
  if (slash == std::string_view::npos) return findDepthFirst(roots_, pathOrName);
  // Only the first object with the leading name is tried: if the rest of the path fails below it,
  // a later namesake is not searched. A path ending in '/' finds nothing, as the rest is empty.
  SceneObject* first = findDepthFirst(roots_, pathOrName.substr(0, slash));
  return first ? first->find(pathOrName.substr(slash + 1)) : nullptr;
}

SceneObject& Scene::adopt(std::unique_ptr<SceneObject> object) {
  object->moveToScene(*this);
  roots_.push_back(std::move(object));
  return *roots_.back();
}

// Only roots can be released; for another object the result is null and nothing changes. The
// caller becomes the owner, so dropping the result destroys the object.
std::unique_ptr<SceneObject> Scene::release(SceneObject& object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& o) { return o.get() == &object; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  roots_.erase(it);
  return out;
}

int SceneCatalog::add(std::string name, std::function<void(Scene&)> build) {
  scenes_.push_back({std::move(name), std::move(build)});
  return count() - 1;
}

const SceneDefinition* SceneCatalog::at(int buildIndex) const {
  return buildIndex >= 0 && buildIndex < count() ? &scenes_[static_cast<size_t>(buildIndex)] : nullptr;
}

// With duplicate names the lowest index wins.
std::optional<int> SceneCatalog::indexOf(std::string_view name) const {
  for (int i = 0; i < count(); ++i)
    if (scenes_[static_cast<size_t>(i)].name == name) return i;
  return std::nullopt;
}

}  // namespace ds
