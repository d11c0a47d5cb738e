#include "platform/core/Instance.h"

#include <algorithm>
#include <vector>

#include "platform/core/World.h"

namespace ds {
namespace {

// Slots are statics spread over the program; this list is built as they are constructed.
std::vector<InstanceSlot*>& slots() {
  static std::vector<InstanceSlot*> all;
  return all;
}

}  // namespace

InstanceSlot::InstanceSlot() { slots().push_back(this); }
InstanceSlot::~InstanceSlot() { std::erase(slots(), this); }

void InstanceSlot::resetAll() {
  for (InstanceSlot* slot : slots()) slot->reset();
}

Component* InstanceSlot::find(std::string_view className) {
  for (InstanceSlot* slot : slots())
    if (Component* c = slot->component(); c && c->className() == className) return c;
  return nullptr;
}

void keepAcrossLoads(Component& component) { component.world().keepAcrossLoads(component.object()); }
void destroyObjectOf(Component& component) { component.world().destroy(component.object()); }

}  // namespace ds
