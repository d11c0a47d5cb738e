// A holder the scene set-up may fill with fish templates and the places they were meant to appear
// at; nothing in the game reads it.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

namespace ds {

class FlockSpawn : public Component {
  DS_COMPONENT(FlockSpawn)
 public:
  std::vector<TemplateRef> flocks;
  std::vector<Vec3> createPositions;

  void visit(FieldVisitor& v) override;
};

}  // namespace ds
