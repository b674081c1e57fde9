// Control of the units' fakes: the construction robot's build cancellation. It only notes its calls
// in the journal; there is nothing to steer. It goes when "Units IV: the armoured personnel
// carrier, the disrupter and shock vehicle with their waves, the mobile radar, the warships" lands.
#pragma once
