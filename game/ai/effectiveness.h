// The unit-type effectiveness matrix: for every pair of command-object types 1..70, how well the
// first fights the second, computed from the catalogue at every game start and never changed
// during a game; the row averages over the unit targets are a type's general strength. The
// computer players pick counters, the strongest affordable unit and stand-ins for a wanted type
// with it; units, buildings and the voice lines read the averages and the threat ratio.
#pragma once

#include "oxlist.h"

#include <cstdint>

class nullBattalion;
class objpos;

// Clears both tables, fills the matrix from the catalogue, then the row averages.
void buildEffectivenessMatrix();
// E[attacker][target]; 0 for a type outside 1..70.
float getTypeEffectiveness(int32_t attacker, int32_t target);
// ---- Used by the buildings and the robots ----
// The row average of the effectiveness matrix for the type (over the unit targets that are not
// 0); 0 outside 1..70.
float getTypeEffectivenessAverage(int32_t type);
// ---- End of the buildings and the robots ----
// Appends the unit types 1..19 (not the spy, the shock vehicle or the disrupter) whose rating
// against the target is above 0 and within [E[target][type] - margin, E[target][type] + slack],
// and whose tech level is at most maxTechLevel, in increasing order.
void findCounterTypes(oxCList<int32_t>& out, int32_t target, int32_t maxTechLevel, float margin,
                      float slack);
// The unit type 1..26 within the tech level that fights the target best; the Psycho (2) unless
// one is strictly better.
int32_t findBestCounterType(int32_t target, int32_t maxTechLevel);
// One or two unit types of idle units whose strength stands in for a wanted type that the pool
// lacks (the wanted type itself when the pool holds one). idleCounts, when given, holds the idle
// units of each type indexed by type 0..31; else they are counted in the pool. False for the
// aircraft and ships and when no pair comes within 0.3.
bool findSubstituteTypes(int32_t wanted, nullBattalion* pool, int32_t* first, int32_t* second,
                         const int32_t* idleCounts);
// The strength of the enemy command objects within 10 units of the position over that of the
// local player's selection (each by its type's average effectiveness and its health); 0 for an
// empty selection.
float getSelectionThreatRatio(const objpos& position);
