/*
 * Exposes the scene's stored wind to field visitors by name.
 */
#include "shooting/AS_Environment.h"

namespace ds {

void AS_Environment::visit(FieldVisitor& v) { v.field("WindSpeed", WindSpeed); }

}  // namespace ds
