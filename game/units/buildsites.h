// The building site tests of the units. Declared here as far as the computer player's site
// search uses it; its code comes with the construction robot.
#pragma once

#include <cstdint>

class objpos;
class oxCNode;
class sob;

// The computer player's test with a margin: nothing stands in the model's footprint at the site
// grown by the margin, apart from the object to exempt (which sets found) and what may move
// aside.
bool isBuildSiteFree(oxCNode* model, const objpos& site, int32_t type, float margin, uint8_t& found,
                     sob* exempt);
