// armedHeli: what the three armed helicopters share (the attack and scout helicopters and the
// wasp): their gun mounts on the model's fire nodes, the rotors' nodes, the rest of the
// construction after the class's own parts, the update around the class's state table, the
// entry into GS_STAND, the attack's end without a target, and the firing loop of the classes
// that have one.
#pragma once

#include "units/firingloop.h"
#include "units/heli.h"

#include <cstdint>

class gun;

class armedHeli : public heli {
  public:
    static constexpr int kMaxGuns = 4;

    // The heli part, the rotors when the class has them, and the guns A, B, ... on the model's
    // "d_FireNodeA*", "d_FireNodeB*", ... nodes (none when the model has no such node).
    armedHeli(int32_t type, const objpos& position, player* owner, int gunCount, bool rotors);
    // For the archive only; anywhere else it reports the misuse.
    armedHeli();
    // Deletes the guns and rotors and silences the loop (not while the archive deletes what it
    // made).
    ~armedHeli() override;

    void pursueTarget(bool force) override { pursueTargetDirect(force); }

    // The loop stopped, then the common handler: the looping classes' table entries.
    int quietTurn();
    int quietWaitForPath();
    int quietDrive();
    int quietReload();
    int quietTakeOff();
    int quietDie();
    void checkPursuit() override { checkPursuitDirect(); }

    // Guns, in saved order.
    int gunCount = 0;
    gun* guns[kMaxGuns] = {};
    // The firing loop: the class's shared slots (null for the silent attack helicopter) and the
    // unit's own loop. Not saved.
    loopSamples* firingSamples = nullptr;
    firingLoop loop;

  protected:
    // After the class's own parts: the nodes bound, the place, the home base, the combat
    // component, GS_STAND and the live-object list.
    void finishConstruction(const objpos& at);
    // The class's guns saved or loaded (count: the class's number of guns).
    void serializeGuns(poCArchive& archive, bool loading, int count);
    // The guns set again on their fire nodes.
    void bindGuns();
    // The rotors on their nodes (patterns in lower case): the first rotor's blades cast a
    // shadow, the second rotor none; both spin a turn in a thirtieth of a second.
    void bindRotors(const char* first, const char* second);
    // A new loop after loading: slot 0, the class's turn kept within its slots, no instances.
    void resetLoop();
    // The update: the state table, the rotor, the altitude model, the combat hook, then
    // afterStates, the loop's refresh and the target marker.
    int updateWith(const stateHandler* table, int count);
    virtual void afterStates() {}
    // Where a gun's shot leaves: its node, or the unit's place.
    objpos gunPosition(int index);
    // No target left in GS_ATTACK: the route goes on, or the unit stands.
    void attackWithoutTarget();
    // The stand's pursuit step.
    void pursueFromStand();
    // Stops the loop; the scout's and wasp's steps before their common handlers.
    void stopLoop();
    void startLoop();

  private:
    void enterState(uint16_t newState);
};
