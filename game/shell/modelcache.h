// The model cache by model slot: the built-in preload table, the name of every slot's model file,
// the level's tech level rule and the deferred node returns. The cache's operations on the
// database are C3dEngine's (shell/c3dengine.h).
#pragma once

#include "oxlist.h"

#include <cstdint>

class oxCNode;

// One record of the preload table: a model slot and the model file it loads.
struct preloadRecord {
    int32_t slot;
    char file[56];
};

// The preload table in its load order; the record after the last has slot 338. The last
// addedPreloadRecords records name the files of object types and slots that are created later
// but have no record of their own in the original order. The original order's records of the
// pickups (141..162) and of three falling bodies (221..223) name their own models where it named
// the empty "dummy.oxs": a pickup needs its item node, a falling body its trail.
extern const preloadRecord preloadTable[];
extern const int preloadRecordCount;
extern const int addedPreloadRecords;
constexpr int32_t kPreloadEndSlot = 338;

// The file name of each slot's model ("" for none); filled from the preload table at every level
// load and never cleared.
extern char modelNames[340][64];

// The firing-flash rings' slots and size.
constexpr int kFlashRingSlots[2] = {283, 284};
constexpr int kFlashRingSize = 16;

// The tech level a level is loaded for: the local player's entry of the player table in a
// campaign, the set-up's choice in skirmish and multiplayer games.
int32_t levelTechLevel();

// The nodes whose animation finished, returned at the end of the frame.
extern oxCList<oxCNode*> deferredNodes;
// Appends a node whose animation finished to the deferred returns.
void deferNodeRelease(oxCNode* node);
// End of frame: a sprite goes back to the database; a node with a linked node goes back under
// its slot's parking node (the linked one under its own), its lights off.
void flushDeferredNodes();
