// A fish of the school that globalFlock manages: it reads only that manager and that school's fish.
#pragma once

#include "creatures/FlockSchool.h"
#include "creatures/globalFlock.h"

namespace ds {

class flock final : public FlockFish<flock, globalFlock> {
  DS_COMPONENT(flock)
};

extern template class FlockFish<flock, globalFlock>;

}  // namespace ds
