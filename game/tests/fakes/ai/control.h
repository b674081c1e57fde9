// Control of the computer players' fakes until they land: the resource manager's build-request
// cancellation. It only notes its calls in the journal; there is nothing to steer.
#pragma once
