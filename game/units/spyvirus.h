// SpyVirus: the infection a spy leaves in a building. It counts its seconds down on the game
// clock, marks the building's model while it lasts, and then cures the building (whose cure
// deletes it). Saved with the building, its remaining time kept.
#pragma once

#include "poPersistence.h"
#include "shell/timers.h"
#include "world/objpos.h"

#include <cstdint>

class commandObj;
class oxCNode;

class SpyVirus : public poCPersistence {
  public:
    // For loading only.
    SpyVirus();
    // A virus that lasts the seconds in the object of the handle.
    SpyVirus(int seconds, int32_t handle);
    ~SpyVirus() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Each tick of the infected object: its model marked while the countdown runs; once it has
    // run out the object is cured, which deletes this record. A virus whose object is gone does
    // nothing.
    void update();
    // The virus is not shown on its own: both do nothing.
    void attachNode(oxCNode*) {}
    void setPosition(const objpos&) {}

    // The remaining time.
    tiCCountdownTimer countdown;
    // Stay empty: the virus has no model of its own.
    oxCNode* model = nullptr;
    objpos position;
    // The infected object; -1 none.
    int32_t handle = -1;
};

// The companion step of an infected object: its virus's tick.
void updateSpyVirus(commandObj* object);
