/*
 * Holds the one explicit instantiation of FlockFish that flock.h declares extern.
 */
#include "creatures/flock.h"

#include "creatures/FlockSchoolImpl.h"

namespace ds {

template class FlockFish<flock, globalFlock>;

}  // namespace ds
