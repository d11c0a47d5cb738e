/*
 * Holds the one explicit instantiation that GF1.h declares extern.
 */
#include "creatures/GF1.h"

#include "creatures/FlockSchoolImpl.h"

namespace ds {

template class FlockManager<GF1>;

}  // namespace ds
