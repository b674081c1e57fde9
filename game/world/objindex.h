// Object handles: world objects refer to each other by a 32-bit handle instead of a pointer. The
// low 12 bits index a table of 4096 entries, the upper bits are the entry's generation when the
// handle was given, so a handle of a deleted object is recognised as stale. Handles are given
// per owner colour with a stride of 9, so every machine of a network game gives the same
// objects the same handles; the live handles are linked in the order they were given, the order
// in which command objects are updated and checksummed.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class game_object;

// One entry of the handle table.
struct obj_index_list_struct : public poCPersistence {
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // A multiple of 4096; grows by 4096 each time the entry is given back, never returns to 0.
    int32_t generation = 0;
    commandObj* object = nullptr;
    // Handles of the neighbours in the live-handle list, 0 at the ends.
    int32_t next = 0;
    int32_t previous = 0;
};

// The world-state report of one player, kept with the table and saved with it.
struct syncReport {
    int32_t handleCount = 0;
    float randomDraw = 0.0f;
    uint32_t worldCrc = 0;
};

// The handle record every command object holds; the table itself is class-wide.
class obj_index_list : public poCPersistence {
  public:
    static constexpr int kEntries = 4096;
    static constexpr int32_t kIndexMask = 0xFFF;
    static constexpr uint32_t kGenerationStep = 4096;
    static constexpr int kStride = 9;
    static constexpr int kColours = 9;

    obj_index_list();
    // Gives the handle back.
    ~obj_index_list() override;
    obj_index_list(const obj_index_list&) = delete;
    obj_index_list& operator=(const obj_index_list&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Takes a handle for the object from its owner's colour; 0 (and the warning) when the object
    // already has one, the colour is outside 0..8 or no entry is free.
    void giveHandle(commandObj* object);

    // Claims an entry for the object: from the one after lastHandle by step, first of
    // lastHandle's generation, then of the next one from baseIndex, then any free entry from
    // baseIndex. The handle, or 0 when none is free (or no object is given).
    static int32_t allocate(commandObj* object, int32_t lastHandle, int step, int baseIndex);
    // Gives a handle back; 0 and stale handles are ignored.
    static void release(int32_t handle);
    // Inline: the target search looks up every handle a unit has sighted, each frame.
    static bool isValidHandle(int32_t handle) {
        const obj_index_list_struct& e = table[handle & kIndexMask];
        return e.object != nullptr &&
               uint32_t(handle) == (uint32_t(handle) & kIndexMask) + uint32_t(e.generation);
    }
    // The object of a live handle; null for 0 or a stale handle.
    static commandObj* getObject(int32_t handle) {
        return isValidHandle(handle) ? table[handle & kIndexMask].object : nullptr;
    }
    // The live handle of the object (a linear walk); 0 for null or an object without one.
    static int32_t handleOf(const game_object* object);
    // The object at the cursor (0 starts at the head; it becomes the head) and its entry's next
    // handle; the cursor is not advanced.
    static commandObj* peek(int32_t& cursor, int32_t& nextOut);
    // Empties the table for a new game: the first handles of every game are the same.
    static void resetAll();
    // After the live objects were read: the live-handle chain must visit every entry that holds
    // an object once, in both directions, with the saved count. Fails the archive otherwise.
    static bool checkLoadedChain(poCArchive& archive);

    // The one shared walk over the live handles in the order they were given; the object just
    // returned may be deleted (its handle released) without disturbing the walk. Start with a
    // cursor of 0 and call while the cursor is nonzero.
    class iterator {
      public:
        static commandObj* next(int32_t& cursor);
        // Up to capacity objects at once, as as many calls of next would answer them (0 once
        // the walk is over), leaving the walk as they would. For a reader that changes nothing
        // on the way: the walk's chain of reads runs ahead of the objects' own.
        static int nextBatch(int32_t& cursor, commandObj** out, int capacity);
        // The whole walk at once into out (room for kEntries objects), as nextBatch would answer
        // it from a cursor of 0 and leave it, without the chain's dependent reads; the count. -1
        // when a live entry holds no object or the chain does not end within the table: the
        // caller walks with nextBatch then.
        static int whole(commandObj** out);
    };

    // The handle, 0 for none.
    int32_t handle = 0;

    // Class-wide state.
    static obj_index_list_struct table[kEntries];
    static const int32_t baseIds[kColours];
    static int32_t lastIds[kColours];
    static int32_t liveHead;
    static int32_t liveTail;
    static uint32_t liveCount;
    static int32_t iterCurrent;
    static int32_t iterNext;
    static uint8_t needsClear;
    static syncReport syncReports[kColours];
    static uint8_t reportFlag;
};
