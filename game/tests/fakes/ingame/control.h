// Control of the in-game interface's fakes: the AI debug page. It only notes its calls in the
// journal; there is nothing to steer. It goes when "In-game IV: the in-game menu and pause, the
// in-game options screens, the message log, the leader camera, the unit panel, the AI debug page"
// lands.
#pragma once
