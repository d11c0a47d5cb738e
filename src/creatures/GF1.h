// GF1: the manager of one of the game's three fish schools, with its own statics and fish list.
#pragma once

#include "creatures/FlockSchool.h"

namespace ds {

class GF1 final : public FlockManager<GF1> {
  DS_COMPONENT(GF1)
};

extern template class FlockManager<GF1>;

}  // namespace ds
