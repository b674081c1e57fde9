// Fake of the selection (world/selectunit.h) until it lands.
#include "world/selectunit.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void selectUnit::drawBand() {
    jxtest::note("selectUnit::drawBand");
}

void selectUnit::update() {
    jxtest::note("selectUnit::update");
}
