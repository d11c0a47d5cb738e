// A hit receiver on the body of a target: full damage, hit zone 0.
#pragma once

#include "shooting/AS_DamageHiter.h"

namespace ds {

class Hit_Body : public AS_DamageHiter {
  DS_COMPONENT(Hit_Body)
 public:
  Hit_Body() : AS_DamageHiter(0, 1) {}
};

}  // namespace ds
