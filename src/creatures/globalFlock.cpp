/*
 * Holds the one explicit instantiation of FlockManager that globalFlock.h declares extern.
 */
#include "creatures/globalFlock.h"

#include "creatures/FlockSchoolImpl.h"

namespace ds {

template class FlockManager<globalFlock>;

}  // namespace ds
