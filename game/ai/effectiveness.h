// The unit-type effectiveness matrix: how well each unit type fares against each other type,
// built at game start. Declared here as far as the shell and the world use it; its code comes
// with the matrix.
#pragma once

#include <cstdint>

class objpos;

void buildEffectivenessMatrix();
// ---- Used by the buildings and the robots ----
// The row average of the effectiveness matrix for the type.
float getTypeEffectivenessAverage(int32_t type);
// ---- End of the buildings and the robots ----
// The strength of the enemy command objects within 10 units of the position over that of the
// local player's selection (each by its type's average effectiveness and its health); 0 for an
// empty selection.
float getSelectionThreatRatio(const objpos& position);
