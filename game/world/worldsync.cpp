// The world-state consistency check: the checksum, the local report every 16 frames and the
// comparison eight frames later.
#include "world/worldsync.h"

#include "netplayer.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include "crc32.h"

#include <bit>
#include <cstdint>

#include "oxlockstep.h"

namespace {

// The last frame number the check ran for; -1 none since the reset.
int64_t lastCheckedFrame = -1;

bool isSummedType(int type) {
    return (type >= 1 && type <= 70) || type == 76;
}

void compareReports() {
    int counts[obj_index_list::kColours] = {};
    for (int i = 0; i < obj_index_list::kColours; ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (!p || p->hasLeftGame())
            continue;
        const int32_t number = p->getPlayerNumber();
        if (number >= 1 && number <= 8)
            ++counts[number];
    }
    netCSystem& net = networkSystem();
    for (int i = 0; i < net.getNumPlayers(); ++i) {
        netCPlayer* p = net.getPlayer(i);
        const int number = p ? p->getNumber() : -1;
        if (number >= 0 && number <= 8)
            ++counts[number];
    }
    syncReport* reports = obj_index_list::syncReports;
    int reference = -1;
    for (int slot = 0; slot < obj_index_list::kColours; ++slot) {
        if (counts[slot] < 2)
            reports[slot].handleCount = -1;
        else if (reports[slot].handleCount != -1)
            reference = slot;
    }
    if (reference < 0)
        return;
    const syncReport& ref = reports[reference];
    for (const syncReport& r : obj_index_list::syncReports) {
        if (r.handleCount == -1)
            continue;
        if (r.handleCount != ref.handleCount || r.worldCrc != ref.worldCrc ||
            r.randomDraw != ref.randomDraw) {
            endGameOutOfSync();
            return;
        }
    }
}

} // namespace

uint32_t computeWorldCrc() {
    // The handles are walked a short batch ahead of the positions: the walk is a chain of
    // dependent reads, the objects' own reads are not, so the processor overlaps them. The
    // positions go to the checksum a batch at a time, as the bytes of each float, least
    // significant first.
    static_assert(std::endian::native == std::endian::little);
    constexpr int kBatch = 16;
    commandObj* objects[kBatch];
    float positions[3 * kBatch];
    CCrc32 crc;
    int32_t cursor = 0;
    while (const int count = obj_index_list::iterator::nextBatch(cursor, objects, kBatch)) {
        int filled = 0;
        bool ended = false;
        for (int i = 0; i < count && !ended; ++i) {
            ended = !objects[i];
            if (ended || !isSummedType(objects[i]->objType))
                continue;
            const objpos& p = objects[i]->updatePosition();
            positions[filled] = p.x;
            positions[filled + 1] = p.y;
            positions[filled + 2] = p.z;
            filled += 3;
        }
        crc.addBuffer(positions, size_t(filled) * sizeof(float));
        if (ended)
            break;
    }
    return ~crc.getValue();
}

void checkGameSync() {
    if (!isNetworkGame())
        return;
    const int64_t frame = gameClock.getFrameCount();
    if (frame == lastCheckedFrame)
        return;
    lastCheckedFrame = frame;
    if (frame % 16 == 0) {
        syncReport report;
        report.worldCrc = computeWorldCrc();
        report.randomDraw = gameRandom.get(1000.0f);
        report.handleCount = int32_t(obj_index_list::liveCount);
        player* local = getLocalPlayer();
        if (local && !local->hasLeftGame())
            theJx.orders.sendMyUnitTotal(&report);
    } else if (frame % 16 == 8) {
        compareReports();
    }
}

void storeSyncReport(int slot, int32_t handleCount, float randomDraw, uint32_t worldCrc) {
    if (slot < 0 || slot >= obj_index_list::kColours)
        return;
    obj_index_list::syncReports[slot] = {handleCount, randomDraw, worldCrc};
}

void resetSyncReports() {
    for (syncReport& r : obj_index_list::syncReports)
        r = {-1, 0.0f, 0};
    lastCheckedFrame = -1;
}
