// oxCNameTable: hashed table of names.
#include "oxnametable.h"

#include <cstring>
#include <new>

namespace {

// Must be a power of two, as slots are picked with a mask; doubling keeps it one.
constexpr uint32_t kFirstSlots = 512;

// 32-bit FNV-1a. The full value is stored in the group, so growing the table needs no second look
// at the texts.
uint32_t textHash(const char* text, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ uint8_t(text[i])) * 16777619u;
    return h;
}

} // namespace

oxCNameTable::oxCNameTable() = default;

oxCNameTable::~oxCNameTable() {
    clear();
    delete[] slots;
}

int oxCNameTable::bucketOf(const char* text, size_t length) {
    int h = 0;
    for (size_t i = 0; i < length; ++i) {
        const int c = static_cast<signed char>(text[i]);
        // The remainder takes the sign of the dividend in C++, so a negative one is lifted into 0
        // to 256. "ab" gives 65, then (65 * 64 + 98 - 32) mod 257 = 114.
        h = (h * 64 + c - 32) % kBuckets;
        if (h < 0)
            h += kBuckets;
    }
    return h;
}

int oxCNameTable::findSlot(const char* text, size_t length, uint32_t hash) const {
    if (!slots)
        return -1;
    const uint32_t mask = slot_count - 1;
    // Ends because freeSlot keeps at least half of the slots free, and a free slot stops the
    // probing.
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        const Group& g = slots[i];
        if (!g.first)
            return -1;
        // The test for a zero at length turns away longer names that merely begin with this text.
        if (g.hash == hash && std::memcmp(g.first->symbol.text, text, length) == 0 &&
            g.first->symbol.text[length] == 0)
            return int(i);
    }
}

int oxCNameTable::freeSlot(uint32_t hash) {
    // Counts the group about to be added: 512 slots hold 256 groups, and the 257th doubles the
    // table to 1024.
    if (uint32_t(groups + 1) * 2 > slot_count) {
        const uint32_t count = slot_count ? slot_count * 2 : kFirstSlots;
        // The new array is filled before the old one goes, so a failed allocation leaves the table
        // as it was.
        Group* fresh = new (std::nothrow) Group[count];
        if (!fresh)
            return -1;
        for (uint32_t i = 0; i < slot_count; ++i) {
            if (!slots[i].first)
                continue;
            uint32_t j = slots[i].hash & (count - 1);
            while (fresh[j].first)
                j = (j + 1) & (count - 1);
            fresh[j] = slots[i];
        }
        delete[] slots;
        slots = fresh;
        slot_count = count;
    }
    const uint32_t mask = slot_count - 1;
    uint32_t i = hash & mask;
    while (slots[i].first)
        i = (i + 1) & mask;
    return int(i);
}

void oxCNameTable::releaseSlot(int slot) {
    // Backward shifting: a later member of the run whose home lies at or before the hole moves
    // into it, until the run ends.
    const uint32_t mask = slot_count - 1;
    uint32_t hole = uint32_t(slot);
    for (uint32_t j = (hole + 1) & mask; slots[j].first; j = (j + 1) & mask) {
        const uint32_t home = slots[j].hash & mask;
        // A member may stay when its home lies after the hole and up to its own place, counted
        // around the end of the array. With 512 slots, hole 510 and member at 1, home 511 stays
        // and home 510 moves.
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole] = Group();
}

int oxCNameTable::add(const char* text) {
    if (!text)
        return -1;
    Entry* e = new (std::nothrow) Entry;
    if (!e)
        return -1;
    const size_t n = strnlen(text, oxScriptSymbol::kMaxText);
    std::memcpy(e->symbol.text, text, n);
    e->symbol.text[n] = 0;
    // The id counts the entries held, the position counts places in ordered with the removed ones
    // included, so they differ once there are holes.
    e->symbol.id = uint32_t(getCount());
    e->position = ordered.count;
    const uint32_t hash = textHash(e->symbol.text, n);
    int slot = findSlot(e->symbol.text, n, hash);
    // A text already present joins its group and takes no new slot. freeSlot may move groups
    // about, so an index found before it must not be used after it.
    if (slot < 0 && (slot = freeSlot(hash)) >= 0) {
        slots[slot].hash = hash;
        ++groups;
    }
    if (slot < 0 || ordered.add(e) < 0) {
        // A group without a first entry was claimed just now and is given back; an existing group
        // of the same text is left alone.
        if (slot >= 0 && !slots[slot].first) {
            --groups;
            slots[slot] = Group();
        }
        delete e;
        return -1;
    }
    Group& g = slots[slot];
    // Duplicates are chained at the end through last, so adding one takes no walk along the chain.
    if (g.last && g.first)
        g.last->later = e;
    else
        g.first = e;
    g.last = e;
    return int(e->symbol.id);
}

int oxCNameTable::find(const char* text, size_t length) const {
    if (!text || length > size_t(oxScriptSymbol::kMaxText))
        return -1;
    const int slot = findSlot(text, length, textHash(text, length));
    return slot >= 0 ? int(slots[slot].first->symbol.id) : -1;
}

int oxCNameTable::find(const char* text) const {
    return text ? find(text, std::strlen(text)) : -1;
}

bool oxCNameTable::isUnique(const char* text) const {
    const size_t n = text ? std::strlen(text) : 0;
    if (!text || n > size_t(oxScriptSymbol::kMaxText))
        return false;
    const int slot = findSlot(text, n, textHash(text, n));
    // First and last are the same entry just when the text was added once and not removed.
    return slot >= 0 && slots[slot].first == slots[slot].last;
}

bool oxCNameTable::remove(const char* text) {
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    if (n > size_t(oxScriptSymbol::kMaxText))
        return false;
    const int slot = findSlot(text, n, textHash(text, n));
    if (slot < 0)
        return false;
    Group& g = slots[slot];
    Entry* e = g.first;
    // The next duplicate, if there is one, becomes the entry found from now on; the slot is
    // released when none is left.
    g.first = e->later;
    if (!g.first) {
        releaseSlot(slot);
        --groups;
    }
    // A null keeps the positions of the later entries valid, so nothing has to be shifted on each
    // removal.
    ordered[e->position] = nullptr;
    ++holes;
    delete e;
    // With 40 places the 21st hole starts the compaction, so its cost is spread over many
    // removals.
    if (holes > 16 && holes > ordered.count / 2)
        compact();
    return true;
}

void oxCNameTable::compact() {
    int kept = 0;
    for (int i = 0; i < ordered.count; ++i) {
        if (Entry* e = ordered[i]) {
            // Entries keep their order and learn their new places, which remove relies on. kept
            // never runs ahead of i, so no unread entry is overwritten.
            e->position = kept;
            ordered[kept++] = e;
        }
    }
    ordered.count = kept;
    holes = 0;
}

void oxCNameTable::clear() {
    for (int i = 0; i < ordered.count; ++i)
        delete ordered[i];
    ordered.count = 0;
    holes = 0;
    // The slot array keeps its size for the names to come; the groups must be emptied as their
    // entries are deleted.
    for (uint32_t i = 0; i < slot_count; ++i)
        slots[i] = Group();
    groups = 0;
}

const oxScriptSymbol* oxCNameTable::entryAt(int index) const {
    if (index < 0 || index >= getCount())
        return nullptr;
    if (holes == 0)
        return &ordered[index]->symbol;
    // With holes the list is walked, counting only entries still held, so the time grows with the
    // index.
    for (int i = 0; i < ordered.count; ++i)
        if (ordered[i] && index-- == 0)
            return &ordered[i]->symbol;
    return nullptr;
}
