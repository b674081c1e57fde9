// commandCentre: the heart of a player's base. It holds its owner's technology level: each
// upgrade shows more of its model and from level 4 on mounts anti-air and anti-tank guns, which
// are objects of their own standing on the centre's nodes and following its owner, colour,
// infection and cure. An upgrade waits for the building of the current level's slot.
#pragma once

#include "world/building.h"

#include <cstdint>

class commandObj;
class oxCNode;

class commandCentre : public building {
  public:
    static constexpr int32_t kType = 36;
    static constexpr int kTableEntries = 8;
    static constexpr int kSavedEntries = 7;
    static constexpr int kGuns = 4;
    // Gun order: on "s_turreta*", "s_turretd*", "gunbasea*", "gunbaseb*".
    enum gunSlot { kTurretA = 0, kTurretD = 1, kBaseA = 2, kBaseB = 3 };

    // For the archive only.
    commandCentre() = default;
    commandCentre(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    // The level nodes found again (each hidden), the door's opening angle.
    void restoreAfterLoad() override;
    int update() override;
    void addUpgradeLevel(int delta) override;
    void setOwner(player* newOwner) override;
    bool isCarrier() override { return true; }
    bool canUpgrade() override;
    bool canCarry(game_object* unit) override;
    objpos& getExitPointFor(commandObj* passenger) override;
    void infect(int seconds) override;
    void cure() override;
    void switchOwner(player* newOwner, int extra) override;
    // A destroyed centre hands its territory's flag back: shown again, marking its cell.
    void die(int cause) override;

    // Shows the level's parts (and those of every lower level) and, unless loading, mounts the
    // guns that are missing.
    void setLevel(int level, bool loading);
    // At level start (each player's territory hooks): the territory the centre stands in
    // records it, unless another centre did; its flag moves to the centre of the centre's cell
    // and stays hidden under it.
    void claimTerritory();

    // The building type the computer player must build to reach the next level, by level.
    static int32_t requiredBuildings[kSavedEntries];
    // Entry k is 1 once a building of centre slot k was completed for the owner.
    int32_t buildingTable[kTableEntries] = {};
    int32_t gunHandles[kGuns] = {};
    // The level nodes, in the table's order of levels 2..7; null when the model has none.
    oxCNode* upgradeB = nullptr;
    oxCNode* upgradeC = nullptr;
    oxCNode* turretA = nullptr;
    oxCNode* baseA = nullptr;
    oxCNode* turretD = nullptr;
    oxCNode* baseB = nullptr;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];

  private:
    // The node a gun of the slot stands on (a turret's first child).
    oxCNode* gunNode(int slot) const;
    // The gun of the slot, null when it no longer exists.
    commandObj* gun(int slot) const;
    void mountGun(int slot);
    // The flags that recorded this centre forget it.
    void releaseTerritory();
};

// ---- Used by the buildings ----
// Entry slot of the command centre's building table becomes 1: a building of that slot was
// completed for the centre's owner. Nothing for an object that is not a command centre.
void setCentreTableEntry(commandObj* centre, int slot);
// ---- End of the buildings ----

// ---- Used by the command centre's guns ----
// The node of the command centre's model the gun that is read next binds to (published by a
// loading centre before it reads each of its guns; the gun's loading takes it); null when none.
extern oxCNode* commandCentreGunNode;
// ---- End of the command centre's guns ----

// ---- Used by the computer player AI ----
// The building type the command centre needs before its upgrade from the tech level (the class
// table of the command centre, kept with the game); 0 for none and for a level outside 0..7.
int32_t getCentreRequiredBuilding(int32_t techLevel);
// ---- End of the computer player AI ----
