// A hit receiver on the head of a target: three times the damage, hit zone 2.
#pragma once

#include "shooting/AS_DamageHiter.h"

namespace ds {

class Hit_Head : public AS_DamageHiter {
  DS_COMPONENT(Hit_Head)
 public:
  Hit_Head() : AS_DamageHiter(2, 3) {}
};

}  // namespace ds
