// Object handles: the 4096-entry table, its live-handle list and the shared walk over it.
#include "world/objindex.h"

#include "mission/errorsinks.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "world/comandob.h"

#include <cstring>

#include "oxlockstep.h"

obj_index_list_struct obj_index_list::table[kEntries];
const int32_t obj_index_list::baseIds[kColours] = {8, 1, 2, 3, 4, 5, 6, 7, 9};
int32_t obj_index_list::lastIds[kColours] = {8, 1, 2, 3, 4, 5, 6, 7, 9};
int32_t obj_index_list::liveHead = 0;
int32_t obj_index_list::liveTail = 0;
uint32_t obj_index_list::liveCount = 0;
int32_t obj_index_list::iterCurrent = 0;
int32_t obj_index_list::iterNext = 0;
uint8_t obj_index_list::needsClear = 1;
syncReport obj_index_list::syncReports[kColours];
uint8_t obj_index_list::reportFlag = 0;

namespace {

poNDynCreate::factory<obj_index_list_struct> entryFactory("obj_index_list_struct");
poNDynCreate::factory<obj_index_list> recordFactory("obj_index_list");

obj_index_list_struct& entryOf(int32_t handle) {
    return obj_index_list::table[handle & obj_index_list::kIndexMask];
}

// The generation part of a handle. Generations are kept in unsigned arithmetic: they run up to
// 4096 less than 2 to the power 32 and would overflow a signed int.
uint32_t generationOf(int32_t handle) {
    return uint32_t(handle) & ~uint32_t(obj_index_list::kIndexMask);
}

int32_t makeHandle(int32_t generation, int index) {
    return int32_t(uint32_t(generation) + uint32_t(index));
}

void warnNoHandle() {
    static const char kText[] = "Cant give ID in obj_index_list()";
    // A modal box would stop this machine's frames in a network game while the others go on.
    if (isNetworkGame()) {
        gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("%s", kText);
    } else {
        theWininit.report_error("ERROR", true, kText, nullptr, nullptr);
    }
}

// The live handles in the order they were given, 0 where one was given back since: the chain's
// order as an array, so that a whole walk need not wait on each link before the next read.
// allocate and release keep it; whoever else writes the chain (a load, a test) is caught where
// the walk checks each handle's link against it, and the array is taken from the chain again.
constexpr int kOrderRoom = 2 * obj_index_list::kEntries;
// One more for the 0 after the last.
int32_t givenOrder[kOrderRoom + 1];
// Beside each handle of givenOrder, its entry's offset in bytes into the table: the whole walk
// reads the entries without computing their places.
uint32_t givenEntry[kOrderRoom + 1];

uint32_t entryOffset(int32_t handle) {
    return uint32_t(handle & obj_index_list::kIndexMask) * sizeof(obj_index_list_struct);
}

// Where each entry's handle was put in givenOrder.
int32_t orderSlot[obj_index_list::kEntries];
int orderLength = 0;
int orderGaps = 0;

void compactOrder() {
    int kept = 0;
    for (int i = 0; i < orderLength; ++i) {
        if (const int32_t h = givenOrder[i]) {
            givenOrder[kept] = h;
            givenEntry[kept] = givenEntry[i];
            orderSlot[h & obj_index_list::kIndexMask] = kept++;
        }
    }
    orderLength = kept;
    orderGaps = 0;
}

void appendToOrder(int32_t handle) {
    if (orderLength == kOrderRoom)
        compactOrder();
    // Still full: the array no longer follows the chain; the next whole walk takes it again.
    if (orderLength == kOrderRoom)
        orderLength = 0;
    orderSlot[handle & obj_index_list::kIndexMask] = orderLength;
    givenEntry[orderLength] = entryOffset(handle);
    givenOrder[orderLength++] = handle;
}

void removeFromOrder(int32_t handle) {
    const int slot = orderSlot[handle & obj_index_list::kIndexMask];
    if (slot < orderLength && givenOrder[slot] == handle) {
        givenOrder[slot] = 0;
        ++orderGaps;
    }
}

// From the chain itself; false when it does not end within the table.
bool takeOrderFromChain() {
    orderLength = 0;
    orderGaps = 0;
    for (int32_t h = obj_index_list::liveHead; h != 0; h = entryOf(h).next) {
        if (orderLength == obj_index_list::kEntries) {
            orderLength = 0;
            return false;
        }
        orderSlot[h & obj_index_list::kIndexMask] = orderLength;
        givenEntry[orderLength] = entryOffset(h);
        givenOrder[orderLength++] = h;
    }
    return true;
}

} // namespace

void obj_index_list_struct::serialize(poCArchive& archive, bool loading) {
    archive.serialize(generation, loading);
    archive.serialize(object, loading);
    archive.serialize(next, loading);
    archive.serialize(previous, loading);
}

obj_index_list::obj_index_list() {
    reportFlag = 0;
}

obj_index_list::~obj_index_list() {
    release(handle);
}

void obj_index_list::giveHandle(commandObj* object) {
    const int colour = object && object->owner ? object->owner->getColourIndex() : -1;
    if (!object || handleOf(object) != 0 || colour < 0 || colour >= kColours) {
        handle = 0;
        warnNoHandle();
        return;
    }
    const int32_t given = allocate(object, lastIds[colour], kStride, baseIds[colour]);
    if (given == 0) {
        handle = 0;
        warnNoHandle();
        return;
    }
    ++liveCount;
    lastIds[colour] = given;
    handle = given;
}

int32_t obj_index_list::allocate(commandObj* object, int32_t lastHandle, int step, int baseIndex) {
    if (!object || step <= 0 || baseIndex < 0 || baseIndex >= kEntries)
        return 0;
    uint32_t wanted = generationOf(lastHandle);
    int first = (lastHandle & kIndexMask) + step;
    if (first >= kEntries)
        first = baseIndex;

    auto scan = [&](int from, bool anyGeneration) {
        for (int i = from; i < kEntries; i += step) {
            const obj_index_list_struct& e = table[i];
            if (!e.object && (anyGeneration || uint32_t(e.generation) == wanted))
                return i;
        }
        return -1;
    };
    int index = scan(first, false);
    if (index < 0) {
        wanted += kGenerationStep;
        index = scan(baseIndex, false);
    }
    if (index < 0)
        index = scan(baseIndex, true);
    if (index < 0)
        return 0;

    obj_index_list_struct& e = table[index];
    const int32_t given = makeHandle(e.generation, index);
    e.object = object;
    e.next = 0;
    e.previous = 0;
    if (liveTail != 0) {
        entryOf(liveTail).next = given;
        e.previous = liveTail;
    }
    liveTail = given;
    if (liveHead == 0)
        liveHead = given;
    appendToOrder(given);
    return given;
}

void obj_index_list::release(int32_t handle) {
    if (handle == 0)
        return;
    obj_index_list_struct& e = entryOf(handle);
    if (handle == iterNext)
        iterNext = e.next;
    if (uint32_t(e.generation) != generationOf(handle))
        return;
    --liveCount;
    e.object = nullptr;
    uint32_t generation = uint32_t(e.generation) + kGenerationStep;
    if (generation == 0)
        generation = kGenerationStep;
    e.generation = int32_t(generation);

    if (liveHead == handle)
        liveHead = e.next;
    else if (e.previous != 0)
        entryOf(e.previous).next = e.next;
    if (liveTail == handle)
        liveTail = e.previous;
    else if (e.next != 0)
        entryOf(e.next).previous = e.previous;
    e.next = 0;
    e.previous = 0;
    removeFromOrder(handle);
}

int32_t obj_index_list::handleOf(const game_object* object) {
    if (!object)
        return 0;
    // The bound keeps a damaged chain from looping.
    int32_t h = liveHead;
    for (int steps = 0; h != 0 && steps < kEntries; ++steps) {
        const obj_index_list_struct& e = entryOf(h);
        if (e.object && static_cast<const game_object*>(e.object) == object)
            return h;
        h = e.next;
    }
    return 0;
}

commandObj* obj_index_list::peek(int32_t& cursor, int32_t& nextOut) {
    if (cursor == 0)
        cursor = liveHead;
    if (cursor == 0) {
        nextOut = 0;
        return nullptr;
    }
    const obj_index_list_struct& e = entryOf(cursor);
    nextOut = e.next;
    return e.object;
}

void obj_index_list::resetAll() {
    for (obj_index_list_struct& e : table) {
        e.generation = 0;
        e.object = nullptr;
        e.next = 0;
        e.previous = 0;
    }
    table[0].generation = int32_t(kGenerationStep);
    needsClear = 0;
    std::memcpy(lastIds, baseIds, sizeof lastIds);
    liveCount = 0;
    liveTail = 0;
    liveHead = 0;
    iterNext = 0;
    orderLength = 0;
    orderGaps = 0;
}

commandObj* obj_index_list::iterator::next(int32_t& cursor) {
    if (cursor == 0) {
        cursor = liveHead;
        iterCurrent = 0;
        if (cursor == 0) {
            iterNext = 0;
            return nullptr;
        }
    }
    if (cursor == iterCurrent) {
        cursor = iterNext;
        if (cursor == 0)
            return nullptr;
    }
    iterCurrent = cursor;
    const obj_index_list_struct& e = entryOf(cursor);
    iterNext = e.next;
    return e.object;
}

int obj_index_list::iterator::nextBatch(int32_t& cursor, commandObj** out, int capacity) {
    if (cursor == 0) {
        cursor = liveHead;
        iterCurrent = 0;
        if (cursor == 0) {
            iterNext = 0;
            return 0;
        }
    } else if (cursor == iterCurrent) {
        cursor = iterNext;
        if (cursor == 0)
            return 0;
    }
    int count = 0;
    int32_t handle = cursor;
    int32_t following = 0;
    while (count < capacity) {
        const obj_index_list_struct& e = entryOf(handle);
        out[count++] = e.object;
        following = e.next;
        if (following == 0 || count == capacity)
            break;
        handle = following;
    }
    cursor = iterCurrent = handle;
    iterNext = following;
    return count;
}

int obj_index_list::iterator::whole(commandObj** out) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (orderGaps != 0)
            compactOrder();
        // The head must be the first handle, each handle's link the next one and the last's 0:
        // then the array is the chain. The reads of one handle do not wait on the last one's.
        const int count = orderLength;
        givenOrder[count] = 0;
        uint32_t strays = uint32_t(liveHead ^ givenOrder[0]);
        // An object's address less one: only a null one has the top bit (addresses of this
        // process are below 2 to the 47), two instructions an entry instead of three.
        uintptr_t emptyEntry = 0;
        // A handful of instructions an entry: unrolled, the loop's own count and test are a
        // quarter of them.
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i) {
            const obj_index_list_struct& e = *reinterpret_cast<const obj_index_list_struct*>(
                reinterpret_cast<const char*>(table) + givenEntry[i]);
            strays |= uint32_t(e.next ^ givenOrder[i + 1]);
            out[i] = e.object;
            emptyEntry |= reinterpret_cast<uintptr_t>(e.object) - 1;
        }
        if (strays == 0) {
            if (emptyEntry >> (8 * sizeof(uintptr_t) - 1))
                return -1;
            iterCurrent = count ? givenOrder[count - 1] : 0;
            iterNext = 0;
            return count;
        }
        if (!takeOrderFromChain())
            return -1;
    }
    return -1;
}

void obj_index_list::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("obj_index_list")) {
        // The base indexes are fixed; an archive that says otherwise is not ours.
        int32_t bases[kColours];
        std::memcpy(bases, baseIds, sizeof bases);
        archive.serialize(bases, sizeof(int32_t), kColours, loading);
        if (loading && std::memcmp(bases, baseIds, sizeof bases) != 0 && !archive.isFailed())
            archive.fail("obj_index_list: base indexes differ from the game's");
        archive.serialize(lastIds, sizeof(int32_t), kColours, loading);
        archive.serialize(iterNext, loading);
        archive.serialize(iterCurrent, loading);
        archive.serialize(&needsClear, 1, 1, loading);
        archive.serialize(liveTail, loading);
        archive.serialize(liveHead, loading);
        archive.serialize(liveCount, loading);
        if (loading) {
            for (obj_index_list_struct& e : table) {
                e.generation = 0;
                e.object = nullptr;
                e.next = 0;
                e.previous = 0;
            }
        }
        archive.serialize(syncReports, sizeof(syncReport), kColours, loading);
        archive.serialize(&reportFlag, 1, 1, loading);
    }
    archive.serialize(handle, loading);
    obj_index_list_struct& e = entryOf(handle);
    archive.serialize(e.generation, loading);
    archive.serialize(e.object, loading);
    archive.serialize(e.next, loading);
    archive.serialize(e.previous, loading);
}

bool obj_index_list::checkLoadedChain(poCArchive& archive) {
    if (archive.isFailed())
        return false;
    static bool visited[kEntries];
    std::memset(visited, 0, sizeof visited);
    uint32_t count = 0;
    int32_t previous = 0;
    for (int32_t h = liveHead; h != 0; h = entryOf(h).next) {
        const int index = h & kIndexMask;
        if (visited[index] || !isValidHandle(h) || entryOf(h).previous != previous) {
            archive.fail("obj_index_list: the live-handle chain is broken at handle %d", int(h));
            return false;
        }
        visited[index] = true;
        ++count;
        previous = h;
    }
    uint32_t held = 0;
    for (const obj_index_list_struct& e : table)
        held += e.object != nullptr;
    if (previous != liveTail || count != liveCount || held != count) {
        archive.fail("obj_index_list: the live-handle chain holds %u handles, the table %u of %u",
                     unsigned(count), unsigned(held), unsigned(liveCount));
        return false;
    }
    return true;
}
