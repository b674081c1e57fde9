// Control of the players' fakes (the electric arc lines and the buildings' territory hooks)
// until "Buildings III: pickups, the spawner, effect housekeeping and selection visuals, weather
// centre, command centre, the object factory (`player3D`)" removes the last of them. The players
// and their table are real (tests fill it through tests/support/playertable.h); reset deletes
// what the fakes' test factory made and the filed players, after emptying the territories'
// table.
#pragma once

namespace fakes::players {

// Deletes what the fakes made and the table's players.
void deleteTable();
void reset();

} // namespace fakes::players
