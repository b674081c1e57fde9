// objstun: the stun on a command object: while its countdown runs the object's order list is
// locked and arcs crackle around it; at the end the object is freed and deletes the stun.
#pragma once

#include "poPersistence.h"
#include "shell/timers.h"

#include <cstdint>

class commandObj;

class objstun : public poCPersistence {
  public:
    // Locks the object's orders and starts the countdown of duration milliseconds.
    objstun(commandObj* object, int duration);
    // For loading only.
    objstun();
    ~objstun() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // Restarts the countdown with its remaining time plus the milliseconds.
    void extend(int duration);
    // One frame of the object: arcs while the countdown runs, else the end, which deletes the
    // stun (nothing of it may be touched after an update that ended it).
    void update();
    // Frees the object: orders unlocked, the stun marker returned, animations running again,
    // the turret lock cleared; the object then deletes the stun.
    void end();

    commandObj* object = nullptr;
    tiCCountdownTimer countdown;
};
