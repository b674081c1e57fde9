// Object type records for tests that need a type to have one: a plain command-object record of
// a tech level put into the catalogue table (the catalogue's reset deletes it after the test).
#pragma once

#include "catalogue/objinfo.h"

#include <cstdint>

namespace jxtest {

comInfo& placeRecord(OBJ_TYPE type, uint8_t techLevel = 1);

} // namespace jxtest
