// A fish of the school that GF1 manages: it reads only that manager and that school's fish.
#pragma once

#include "creatures/FlockSchool.h"
#include "creatures/GF1.h"

namespace ds {

class F1 final : public FlockFish<F1, GF1> {
  DS_COMPONENT(F1)
};

extern template class FlockFish<F1, GF1>;

}  // namespace ds
