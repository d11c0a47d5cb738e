/*
 * Holds the one explicit instantiation that GF2.h declares extern.
 */
#include "creatures/GF2.h"

#include "creatures/FlockSchoolImpl.h"

namespace ds {

template class FlockManager<GF2>;

}  // namespace ds
