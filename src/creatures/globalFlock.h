// globalFlock: the manager of one of the game's three fish schools, with its own statics and fish list.
#pragma once

#include "creatures/FlockSchool.h"

namespace ds {

class globalFlock final : public FlockManager<globalFlock> {
  DS_COMPONENT(globalFlock)
};

extern template class FlockManager<globalFlock>;

}  // namespace ds
