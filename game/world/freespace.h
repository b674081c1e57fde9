// Building sites and the free-place searches: whether a structure may stand at a site, the
// cursor's coloured preview of a site, the computer players' site search, the marking of a
// site's cells, the ring of cells around a model, and the free spot near a position or an
// object to which a unit may be sent. The searches read the attribute map, its slope layer, the
// region numbers and the object grid; only the two markings change the map.
#pragma once

#include <cstdint>

#include "world/objpos.h"

#include "oxlist.h"

class commandObj;
class game_object;
class oxCNode;
class player;
class sob;

// The places a search must keep clearRadius away from (the places already given in a group
// move).
struct exclusionList {
    oxCList<objpos> positions;
};

// A free spot near position (moved there); false when none was found. mover, target and
// exclusions may be null (a target needs a mover).
bool findFreeSpaceAround(commandObj* mover, objpos& position, game_object* target, float radius,
                         bool sameRegion, float clearRadius, bool gameplayRandom,
                         exclusionList* exclusions);

// A free cell on the ring of cells just outside a model's box, the one facing the mover first;
// false when every cell is taken.
bool findSpaceAroundNode(oxCNode* model, sob* mover, const objpos& near, objpos& out);

// Whether a structure of the type may stand at the site: a model of the type is made there and
// tested by siteIsClear. The callers that give only the masks test the structure bit and add no
// margin.
bool checkBuildingSite(int32_t type, uint32_t allowedMask, const objpos& site,
                       uint32_t forbiddenMask, int32_t checkStructure = 1, float margin = 0.0f);
// The site test on a model already placed: every cell of its site rectangle has a ground class
// allowed and not forbidden, no structure (bit 0 of checkStructure), no 0x10 bit and a slope of
// at most 45 degrees on the border, 10 degrees inside. False when the rectangle leaves the map.
bool siteIsClear(oxCNode* model, uint32_t allowedMask, uint32_t forbiddenMask,
                 int32_t checkStructure, float margin);
// Colours the site's cells for the construction cursor (placementGrid's origin and colours) and
// answers how many cells fail the terrain tests. free holds one flag per cell in row order
// (1: no object stands there); without territory checks anyTerritory is set.
int placementPreview(oxCNode* model, uint32_t allowedMask, uint32_t forbiddenMask,
                     int32_t checkStructure, float margin, const uint8_t* free, bool anyTerritory,
                     player* owner);
// The computer players' site search: a rectangle of the model's size made of passing cells,
// grown from the site's centre cell; on success position may have moved so that the model
// covers it.
bool findAiBuildingSite(oxCNode* model, objpos& position, int32_t type, uint32_t allowedMask,
                        uint32_t forbiddenMask, int32_t checkStructure, float margin);
// Sets (mark) or clears the structure bit of the cells a structure of the type takes at the
// site, turned by the rotation in degrees; the wall tower and the gun emplacements take only the
// cell under the site.
void markBuildingSite(int32_t type, const objpos& site, bool mark, float rotation = 0.0f);
