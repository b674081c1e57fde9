// Fake of the bridges and walls (buildings/walls.h): calls are journaled; the wall pieces are a
// test's. It goes when "Buildings I: factories, research, economy, mission structures, gun
// emplacements, the bridge, walls and gates" lands.
#include "buildings/walls.h"

#include "shell/attributemap.h"
#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "world/sob.h"

#include <algorithm>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

std::string handleOf(commandObj* object) {
    return object ? std::to_string(object->handleRecord.handle) : "null";
}

} // namespace

void buildBridgeSpan(commandObj* bridge, int32_t length, bool orientation, bool extra) {
    jxtest::note("buildBridgeSpan " + handleOf(bridge) + " " + std::to_string(length) + " " +
                 std::to_string(int(orientation)) + " " + std::to_string(int(extra)));
}

commandObj* buildWallBetween(player*, commandObj* towerA, commandObj* towerB) {
    jxtest::note("buildWallBetween " + handleOf(towerA) + " " + handleOf(towerB));
    const auto& pieces = fakes::buildings::state().wallPieces;
    return pieces.empty() ? nullptr : pieces.front();
}

commandObj* wall::nextPiece(commandObj* piece) {
    const auto& pieces = fakes::buildings::state().wallPieces;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i] == piece)
            return pieces[i + 1];
    }
    return nullptr;
}

void wall::convertTo(commandObj* piece, int32_t type) {
    const auto& pieces = fakes::buildings::state().wallPieces;
    size_t index = 0;
    while (index < pieces.size() && pieces[index] != piece)
        ++index;
    jxtest::note("wall::convertTo " + std::to_string(index) + " " + std::to_string(type));
}

bool wall::containsPoint(commandObj*, const oxCVector3d&) {
    return fakes::buildings::state().wallContains;
}

oxCNode* bridge::getSegmentNode(commandObj* bridge, int32_t index) {
    jxtest::note("bridge::getSegmentNode " + handleOf(bridge) + " " + std::to_string(index));
    return fakes::buildings::state().segmentNode;
}

int32_t getBridgeState(commandObj* bridge) {
    const auto& waiting = fakes::buildings::state().bridgesWaiting;
    return std::find(waiting.begin(), waiting.end(), bridge) != waiting.end() ? 1 : 0;
}

void setUpBridge(commandObj* bridge) {
    jxtest::note("setUpBridge " + handleOf(bridge));
}

// Journaled, and done as the walls do it, so that the sites' marks can be read off the map.
void setMapCellStructureBit(int column, int row, bool set) {
    jxtest::note("setMapCellStructureBit " + std::to_string(column) + " " + std::to_string(row) +
                 " " + std::to_string(int(set)));
    if (column < 0 || row < 0 || column >= attributeMap::getSide() ||
        row >= attributeMap::getSide())
        return;
    attributeMap::setCell(column, row, set ? attributeMap::kBlocked : 0, ~attributeMap::kBlocked);
}
