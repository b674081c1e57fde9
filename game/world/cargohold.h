// What the two cargo holders (cargoBuilding, cargoVehicle) share: their fire nodes, the seat a
// passenger takes on them, the room a passenger takes, and the passenger list's saved form and
// end.
#pragma once

#include "world/objpos.h"

#include "oxlist.h"

#include <cstdint>

class commandObj;
class oxCNode;
class poCArchive;

namespace cargoHold {

// The model's "d_firenode*" nodes in the node iterator's order: a new array (null for none),
// its length in count.
oxCNode** findFireNodes(oxCNode* model, int32_t& count);
// The world position of fire node index; false when the array has no such node (the passenger
// then sits at the holder's position).
bool fireNodePosition(oxCNode** nodes, int32_t count, int index, objpos& out);
// The room the object's type takes in a holder.
int cargoSize(const commandObj* object);
// The region number of the 256 x 256 region table at the position; 0 outside it.
uint16_t regionAt(const objpos& p);
// The saved form's part after the fire nodes: the limit and the free space (int16 each), the
// passenger count (int32) and the handles (uint32 each), the initial space (int16). Loading
// refuses a count that is negative or above the limit: the archive fails with a text naming
// the holder.
void serializeCapacities(poCArchive& archive, bool loading, int16_t& limit, int16_t& freeSpace,
                         oxCList<uint32_t>& passengers, int16_t& initialSpace, const char* holder);
// The holder is destroyed: every live passenger is marked dead and shown, the list emptied
// front to back.
void killPassengers(oxCList<uint32_t>& passengers);
// Places the unit's node at the point and keeps its cached position with it (the saved form
// holds both).
void placeAt(commandObj* unit, const objpos& at);
// A model with fire nodes seats the unit on fire node seat, or at the holder's position when the
// model has fewer; false (the unit not moved) for a model without fire nodes.
bool seatPassenger(commandObj* holder, commandObj* unit, oxCNode** nodes, int32_t count, int seat);
// The unit's marks (inCargo, carrierHandle) name the holder; 0 clears them.
void markCarried(commandObj* unit, int32_t holderHandle);
// Boarding takes the unit out of its control groups and of every selection list.
void leaveSelection(commandObj* unit);
// The passenger at the index, or null beyond the count or for a stale handle.
commandObj* passengerAt(const oxCList<uint32_t>& passengers, int index);
// The handle at the index; 0 beyond the count.
int handleAt(const oxCList<uint32_t>& passengers, int index);
// Whether a passenger can attack the target with its current weapon: the attack filter and
// the weapon's range band from where it sits.
bool anyPassengerCanHit(const oxCList<uint32_t>& passengers, commandObj* target);

} // namespace cargoHold
