// Control of the units' fakes: the spy's virus, the fighter's bullet, the guided missile and the
// shock vehicle's projectile. They only note their calls in the journal; there is nothing to
// steer. It goes when "Units IV: the armoured personnel carrier, the disrupter and shock vehicle
// with their waves, the mobile radar, the warships" lands.
#pragma once
