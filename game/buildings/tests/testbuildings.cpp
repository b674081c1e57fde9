// The test buildings' persistence factories, under their class names, and the test units'
// that board them.
#include "buildings/tests/testbuildings.h"

#include "poDynCreate.h"
#include "tests/support/testsob.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<jxtest::testGun> testGunFactory("testGun");
poNDynCreate::factory<jxtest::testBunker> testBunkerFactory("testBunker");
poNDynCreate::factory<jxtest::testSob> testSobFactory("testSob");

} // namespace
