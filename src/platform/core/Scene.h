// Scenes by build index and name, and the scene that is loaded.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace ds {

class World;

class Scene {
 public:
  Scene(World& world, int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  World& world() const { return *world_; }

  // The water's colour; everything fades into it with distance.
  Color fogColor = Color::rgb8(0, 190, 240);

  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // The first object with this name, depth first, or a path of names ("lifeImages/Life0").
  SceneObject* find(std::string_view pathOrName) const;

 private:
  friend class World;
  friend class SceneObject;
  SceneObject& adopt(std::unique_ptr<SceneObject> object);
  std::unique_ptr<SceneObject> release(SceneObject& object);

  World* world_;
  int buildIndex_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

// The scenes of the build, in build order: index 0 is the menu.
struct SceneDefinition {
  std::string name;
  std::function<void(Scene&)> build;
};

class SceneCatalog {
 public:
  int add(std::string name, std::function<void(Scene&)> build);
  const SceneDefinition* at(int buildIndex) const;
  std::optional<int> indexOf(std::string_view name) const;
  int count() const { return static_cast<int>(scenes_.size()); }

 private:
  std::vector<SceneDefinition> scenes_;
};

}  // namespace ds
