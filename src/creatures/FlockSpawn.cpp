/*
 * Shows the templates read-only by name, with an empty string for an unset one, beside the
 * positions.
 */
#include "creatures/FlockSpawn.h"

#include <string>

namespace ds {

void FlockSpawn::visit(FieldVisitor& v) {
  v.readOnly("flocks", [this] {
    std::vector<std::string> names;
    for (const TemplateRef& t : flocks) names.push_back(t ? t->name : std::string());
    return names;
  });
  v.field("createPositions", createPositions);
}

}  // namespace ds
