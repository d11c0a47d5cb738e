/*
 * Holds the one explicit instantiation that F1.h declares extern.
 */
#include "creatures/F1.h"

#include "creatures/FlockSchoolImpl.h"

namespace ds {

template class FlockFish<F1, GF1>;

}  // namespace ds
