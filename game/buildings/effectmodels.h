// The effect-model table (explosions, fires, construction and range-ring models loaded by key),
// the death explosion of a destroyed command object, the exploders and hit emitters in flight and
// the two sets of range rings.
#pragma once

#include "oxlist.h"

#include <cstdint>

class commandObj;
class oxCNode;

// One model of the table: its script file, the key game code asks for it by, and its database
// index (0 until loaded, negative when the file could not be loaded).
struct effectModelEntry {
    char modelFile[64];
    int32_t key;
    int32_t modelIndex;
};

constexpr int kEffectModelEntries = 76;
// The table in its fixed order.
effectModelEntry* effectModelTable();

// Loads every model of the table into the model database (at every level load); empties the
// exploders in flight and the hit emitters (their nodes went with the old scene).
void preloadEffectModels();
// The loaded model index of the first entry with the key; 0 when no entry has it.
int getEffectModelIndex(int key);
// A fresh instance of the key's model at the origin, turned -90 degrees about y; null when the
// key has no entry or its file did not load (callers do without the effect).
oxCNode* createEffectModel(int key);
// The exploder key of a destroyed object of the type.
int deathExplosionKey(int objectType);
// The death response, the crater (on the ground, off bridges) and the exploder of a destroyed
// command object; its model node (which the caller then releases) or null without one.
oxCNode* playDeathEffects(commandObj* object);

// The explosion node goes off, shows and joins the exploders in flight.
void startExplosion(oxCNode* node);
// The effect node starts and joins the hit emitters, which are returned when done.
void startEffect(oxCNode* node);
// What is in flight (returned by the end-of-frame housekeeping).
oxCList<oxCNode*>& explodersInFlight();
oxCList<oxCNode*>& hitEmittersInFlight();

// Places the three rings of set B (following the terrain) / set A (above the water) around the
// centre; a radius of 0 hides its ring.
void showRangeRings(float x, float y, float z, float radius1, float radius2, float radius3);
void showRangeRingsAboveWater(float x, float y, float z, float radius1, float radius2,
                              float radius3);
// The ring models: set 0 is A, 1 is B; ring 0..2. Empty until the set's first call.
constexpr int kRingModels = 32;
oxCList<oxCNode*>& rangeRing(int set, int ring);
// Forgets the ring models (their nodes go with the scene).
void resetRangeRings();
