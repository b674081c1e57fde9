// Control of the units' fakes: the spy's virus, the fighter's bullet, the guided missile, the shock
// vehicle's projectile, and the explosives expert's and the cruiser's pointer orders note their
// calls in the journal; a wall post answers wallPostResult. It goes when "Units IV: the armoured
// personnel carrier, the disrupter and shock vehicle with their waves, the mobile radar, the
// warships" lands.
#pragma once

namespace fakes::units {

struct State {
    // What constRob::addWallPost answers (low byte kWallRingClosed: the ring closed).
    int wallPostResult = 0;
};

State& state();
void reset();

} // namespace fakes::units
