// The test buildings' persistence factories, under their class names.
#include "buildings/tests/testbuildings.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<jxtest::testGun> testGunFactory("testGun");

} // namespace
