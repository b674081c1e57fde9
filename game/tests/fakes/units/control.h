// Control of the units' fakes until the units land: the construction robot's build
// cancellation. It only notes its calls in the journal; there is nothing to steer.
#pragma once
