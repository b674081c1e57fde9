// The manufacture queue of the factories: the build click on the command panel. The factory's
// own steps (the manufacture step, its orders, the cancel and the rally point for the
// selection) are members of building (world/building.h); all of them are in
// world/manufacture.cpp.
//
// The owner's counts of a build (what may still be ordered of the type, and the units it has or
// has ordered) are kept when its order messages are carried out, on every machine alike: a
// BUILD reserves, a REMOVE gives back (players/multorder.cpp). The click and the repeat only
// check the counts, less the builds this machine has sent and not yet seen carried out, and
// send.
#pragma once

class commandObj;
class player;

// The command panel's build icon (kind 1; other kinds do nothing) for the builder: a factory in
// GS_WORK or GS_MANUFACTURE, or a construction robot. Interface sound 30 when refused.
void buildClick(int kind, int type, commandObj* builder);

// Whether the owner may order one more of the type now: below its unit limit and with some of
// the type left; counting the builds in flight from this machine unless told not to (what
// changes the world must go by what every machine has alike).
bool mayOrderAnother(const player* owner, int type, bool countInFlight = true);

// A build reservation given back: one more of the type may be ordered (unless the type is 0),
// one object less is pending.
void giveBackBuild(player* owner, int type);
