// The world-state consistency check: the checksum, the local report every 16 frames and the
// comparison eight frames later.
#include "world/worldsync.h"

#include "netplayer.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/patrol.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include "crc32.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "oxlockstep.h"

namespace {

// The last frame number the check ran for; -1 none since the reset.
int64_t lastCheckedFrame = -1;

constexpr bool isSummedType(int type) {
    return (type >= 1 && type <= 70) || type == 76;
}

// The position words an object of a type adds, for the types below 127; every other type adds
// none, as 127 does. One look-up instead of the comparisons of every object.
constexpr uint32_t kLastLookedUpType = 127;
constexpr std::array<uint8_t, kLastLookedUpType + 1> kPositionWords = [] {
    std::array<uint8_t, kLastLookedUpType + 1> words{};
    for (uint32_t type = 0; type <= kLastLookedUpType; ++type)
        words[type] = isSummedType(int(type)) ? 3 : 0;
    return words;
}();
static_assert(kPositionWords[kLastLookedUpType] == 0);

int positionWords(int type) {
    return kPositionWords[std::min(uint32_t(type), kLastLookedUpType)];
}

// A unit on a patrol path adds the path's place in the level's list (from 1; 0 for a path the
// list does not hold) and its current waypoint, so that machines that keep different patrols
// differ at once rather than once the units have walked apart. Writes the words to out and
// answers how many (0 or 2).
int patrolLinkWords(const commandObj& object, uint32_t* out) {
    const unitPatrolPath* link = object.patrolLink;
    if (!link)
        return 0;
    int32_t path = 0;
    for (size_t i = 0; i < patrolPath::allPaths.size(); ++i)
        if (patrolPath::allPaths[i] == link->path)
            path = int32_t(i + 1);
    out[0] = uint32_t(path);
    out[1] = uint32_t(link->index);
    return 2;
}

// The object's words: its position's three floats, then a patrol link's; how many. Each word's
// bytes go to the checksum least significant first.
static_assert(std::endian::native == std::endian::little);
int objectWords(commandObj& object, uint32_t* out) {
    const objpos& p = object.updatePosition();
    out[0] = std::bit_cast<uint32_t>(p.x);
    out[1] = std::bit_cast<uint32_t>(p.y);
    out[2] = std::bit_cast<uint32_t>(p.z);
    return 3 + patrolLinkWords(object, out + 3);
}

// The checksum along the handle chain itself, a short batch of handles ahead of the objects,
// for a table whose whole walk cannot be taken at once; it ends at an entry without an object.
uint32_t chainWalkCrc() {
    constexpr int kBatch = 16;
    commandObj* objects[kBatch];
    uint32_t words[5 * kBatch];
    CCrc32 crc;
    int32_t cursor = 0;
    while (const int count = obj_index_list::iterator::nextBatch(cursor, objects, kBatch)) {
        int filled = 0;
        bool ended = false;
        for (int i = 0; i < count && !ended; ++i) {
            ended = !objects[i];
            if (!ended && isSummedType(objects[i]->objType))
                filled += objectWords(*objects[i], words + filled);
        }
        crc.addBuffer(words, size_t(filled) * sizeof(uint32_t));
        if (ended)
            break;
    }
    return ~crc.getValue();
}

// Sixteen bytes from a place's x lie within its record: the three floats end it, after the table
// pointer.
static_assert(sizeof(objpos) == sizeof(void*) + 4 * sizeof(float));

// An object with a node or a patrol link, out of the common path: the call would otherwise cost
// that path the registers of its constants.
[[gnu::noinline]] uint32_t* summedWords(commandObj& object, uint32_t* out) {
    return isSummedType(object.objType) ? out + objectWords(object, out) : out;
}

constexpr int kAhead = 8;

// The words of a run of objects (the kAhead after them readable); the end of those written.
// An object without a node or a patrol link is copied without a branch on its type, and counted
// only when its type is summed: out has room for one more copy of four words.
[[gnu::noinline]] uint32_t* gatherRun(commandObj* const* objects, commandObj* const* end,
                                      uint32_t* out) {
    for (; objects != end; ++objects) {
        // The objects' reads are independent: the ones a few objects ahead are asked for early,
        // the line the words come from (two when the members straddle lines); the last one
        // stands for those after it.
        const commandObj* ahead = objects[kAhead];
        __builtin_prefetch(&ahead->position.x);
        __builtin_prefetch(&ahead->patrolLink);
        commandObj& object = **objects;
        // One test for both: most objects have neither.
        if ((reinterpret_cast<uintptr_t>(object.node) |
             reinterpret_cast<uintptr_t>(object.patrolLink)) != 0) {
            out = summedWords(object, out);
            continue;
        }
        // The three floats lie side by side: their bytes are the three words. One copy of four
        // words: the fourth (the type, in the place's tail) is written over by the next words or
        // left past the end.
        std::memcpy(out, &object.position.x, 4 * sizeof(uint32_t));
        out += positionWords(object.objType);
    }
    return out;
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
    // The words go to the checksum in runs of many objects.
    constexpr int kRun = 128;
    uint32_t words[5 * kRun + 3];
    CCrc32 crc;
    commandObj* objects[obj_index_list::kEntries + kAhead];
    const int count = obj_index_list::iterator::whole(objects);
    if (count < 0)
        return chainWalkCrc();
    if (count == 0)
        return ~crc.getValue();
    std::fill_n(objects + count, kAhead, objects[count - 1]);
    for (int start = 0; start < count; start += kRun) {
        const uint32_t* end =
            gatherRun(objects + start, objects + std::min(count, start + kRun), words);
        crc.addBuffer(words, size_t(end - words) * sizeof(uint32_t));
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
