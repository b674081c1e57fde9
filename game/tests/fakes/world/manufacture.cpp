// Fake of the manufacture queue (world/manufacture.h, and the buildings' manufacture steps of
// world/building.h) until it lands: every call goes to the journal.
#include "world/manufacture.h"

#include "players/orders.h"
#include "tests/support/journal.h"
#include "world/building.h"

#include <string>

#include "oxlockstep.h"

void building::processManufacture() {
    jxtest::note("building::processManufacture " + std::to_string(handleRecord.handle));
}

void building::executeManufactureOrder(const orderPacket& packet) {
    jxtest::note("building::executeManufactureOrder " + std::to_string(handleRecord.handle) + " " +
                 std::to_string(packet.type));
}

void building::cancelOneBuild(int type) {
    jxtest::note("building::cancelOneBuild " + std::to_string(handleRecord.handle) + " " +
                 std::to_string(type));
}

void buildClick(int kind, int type, commandObj* builder) {
    jxtest::note("buildClick " + std::to_string(kind) + " " + std::to_string(type) + " " +
                 std::to_string(builder ? builder->handleRecord.handle : 0));
}
