// Fake of the order-message module (players/multorder.h) until the players land: calls go to
// the journal; the sequence counter is kept.
#include "players/multorder.h"

#include "world/objindex.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

// Records outgoing order traffic instead of sending it: most calls become journal lines, while the
// sequence counter and the path reports stay in the players' control state for a test to read.
void MultOrder::resetSequence() {
    jxtest::note("MultOrder::resetSequence");
    fakes::players::state().sequence = 0;
}

int32_t MultOrder::nextSequence() {
    // Reading does not advance the counter: after setSequence(5), repeated calls give 5 until it
    // is set or reset.
    return fakes::players::state().sequence;
}

void MultOrder::setSequence(int32_t sequence) {
    fakes::players::state().sequence = sequence;
}

void MultOrder::setSendingDisabled(bool disabled) {
    jxtest::note(std::string("MultOrder::setSendingDisabled ") + (disabled ? "true" : "false"));
}

void MultOrder::processFrame() {
    jxtest::note("MultOrder::processFrame");
}

void MultOrder::receiveChat() {
    jxtest::note("MultOrder::receiveChat");
}

void MultOrder::sendResign(int32_t colourIndex, uint8_t leave) {
    jxtest::note("MultOrder::sendResign " + std::to_string(colourIndex) + "," +
                 std::to_string(int(leave)));
}

void MultOrder::sendMyUnitTotal(const syncReport* report) {
    char text[96];
    // The checksum is padded to eight hex digits: 12 handles, a draw of 0.5 and 0x1a2b give "12
    // 0.5 00001a2b".
    std::snprintf(text, sizeof text, "MultOrder::sendMyUnitTotal %d %g %08x",
                  int(report->handleCount), double(report->randomDraw), unsigned(report->worldCrc));
    jxtest::note(text);
}

void MultOrder::sendPathFound(const pathFoundReport& report) {
    // Kept whole in the state, with no journal line.
    fakes::players::state().pathsFound.push_back(report);
}
