// GF2: the manager of one of the game's three fish schools, with its own statics and fish list.
#pragma once

#include "creatures/FlockSchool.h"

namespace ds {

class GF2 final : public FlockManager<GF2> {
  DS_COMPONENT(GF2)
};

extern template class FlockManager<GF2>;

}  // namespace ds
