// Control of the units' fakes: the shock vehicle's projectile and the cruiser's pointer orders.
// They only note their calls in the journal; there is nothing to steer. It goes when "Units IV: the
// armoured personnel carrier, the disrupter and shock vehicle with their waves, the mobile radar,
// the warships" lands.
#pragma once
