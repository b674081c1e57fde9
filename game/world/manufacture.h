// The manufacture queue of the factories: the build click on the command panel and the owner's
// reservations. Declared here as far as the buildings use it; its code comes with the
// manufacture queue (the buildings' own manufacture steps are members of building,
// world/building.h).
#pragma once

class commandObj;

// ---- Used by the buildings ----
// The command panel's build icon (kind 1) for the builder.
void buildClick(int kind, int type, commandObj* builder);
// ---- End of the buildings ----
