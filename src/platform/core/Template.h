// A template object: a pattern the scene set-up defines once and the game copies at run time.
// A copy is built fresh by the template's build function under a root named after the template,
// then placed at the requested position and rotation; its components are created in the order
// the build added them, before the copy is returned.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ds {

class SceneObject;

struct Template {
  std::string name;
  std::function<void(SceneObject& root)> build;
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef makeTemplate(std::string name, std::function<void(SceneObject&)> build) {
  return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

}  // namespace ds
