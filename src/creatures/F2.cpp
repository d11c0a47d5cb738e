/*
 * Holds the one explicit instantiation that F2.h declares extern.
 */
#include "creatures/F2.h"

#include "creatures/FlockSchoolImpl.h"

namespace ds {

template class FlockFish<F2, GF2>;

}  // namespace ds
