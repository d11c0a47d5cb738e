// A fish of the school that GF2 manages: it reads only that manager and that school's fish.
#pragma once

#include "creatures/FlockSchool.h"
#include "creatures/GF2.h"

namespace ds {

class F2 final : public FlockFish<F2, GF2> {
  DS_COMPONENT(F2)
};

extern template class FlockFish<F2, GF2>;

}  // namespace ds
