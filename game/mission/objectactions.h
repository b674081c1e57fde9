// The actions that create, destroy, give away, repaint, order, move or change the objects of the
// world. Every machine runs the script in the same frame, so they change the world on the spot,
// except the orders ("AORD", "ONAN", "EJCT"), which leave as lock-step order messages. The
// actions that collect objects ("KPUL", "AORD", "SUOW", "TELP") collect all first and then act,
// so that nothing they do changes the search they walk. A player slot that holds no player, for
// a new owner or the maker of new objects, does nothing.
#pragma once

#include "eaActionQueue.h"
#include "eaGameAction.h"
#include "oxlist.h"

#include <cstdint>

class commandObj;
class eaCOrderBlock;
class missionParams;
class objpos;

// The shape every action here shares: its fields, in their saving order, after the base part.
class eaCObjectAction : public eaCGameAction {
  public:
    short version() const override { return 0; }

  protected:
    eaCObjectAction();
    eaCObjectAction(bool) {}
    // The base part, then each field.
    bool serializeBase(poCArchive& archive, bool loading);
};

#define JX_OBJECT_ACTION_HEAD(Name)                                                                \
  public:                                                                                          \
    Name() = default;                                                                              \
    explicit Name(missionParams& params);                                                          \
    void serialize(poCArchive& archive, bool loading) override;                                    \
    bool perform(eaCActionQueue* queue, unsigned player) override;

// "GIVE": a pickup or mission object made for the acting player and collected by the named
// object (by a building's first passenger).
class eaCGiveCarryToNamed : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCGiveCarryToNamed)
    int32_t itemType = 0;
    uint32_t recipient = 0;
};

// "BOOM": every terrain feature in the area's box is dead.
class eaCDestroyTerrainFeaturesLocation : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCDestroyTerrainFeaturesLocation)
    int32_t area = 0;
};

// "CHNO": the named object to the player of the slot.
class eaCChangeNamedOwner : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCChangeNamedOwner)
    uint32_t object = 0;
    int32_t newOwner = 0;
};

// "CHTP": the named object drawn in the team palette of "player n" (n - 1); its owner stays.
class eaCChangeNamedTeamPallete : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCChangeNamedTeamPallete)
    uint32_t object = 0;
    int32_t palettePlayer = 0;
};

// "KPUL": the acting player's command objects of a type in an area die.
class eaCKillUnits : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCKillUnits)
    int32_t objectType = 0;
    int32_t area = 0;
};

// "CUAL": count new units of a type for the acting player at the area's position (on free
// spots inside the play area).
class eaCCreateUnits : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCCreateUnits)
    int32_t count = 0;
    int32_t objectType = 0;
    int32_t area = 0;
};

// "ONAN": the named attacker is ordered to attack the named target.
class eaCOrderNToAttackN : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCOrderNToAttackN)
    uint32_t attacker = 0;
    uint32_t target = 0;
};

// "ONGN": the named guard follows the guarded object.
class eaCOrderNToGuardN : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCOrderNToGuardN)
    uint32_t guard = 0;
    uint32_t guarded = 0;
};

// "AORD": the acting player's command objects of a type in the search area are ordered to
// move to the destination; the block records them and lets the queue go on at its first poll.
class eaCOrder : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCOrder)
    // Gives the unit the move and records it in the block.
    void orderUnit(commandObj* unit, eaCOrderBlock* block);
    int32_t orderKind = 1;
    int32_t searchArea = 0;
    int32_t destination = 0;
    int32_t objectType = 0;
};

// "DNOB": the named object dies.
class eaCDestroyNamedObject : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCDestroyNamedObject)
    uint32_t object = 0;
};

// "SUOW": the from player's command objects of a type in an area go to the to player.
class eaCSetUnitOwner : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCSetUnitOwner)
    int32_t objectType = 0;
    int32_t area = 0;
    int32_t fromPlayer = 0;
    int32_t toPlayer = 0;
};

// "DMIN": the explosives' charges in an area's box go off.
class eaCDetMines : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCDetMines)
    int32_t area = 0;
};

// "TELP": the acting player's command objects of a type in the from area are put at the to
// area's position.
class eaCTeleport : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCTeleport)
    void teleportUnit(commandObj* unit);
    int32_t objectType = 0;
    int32_t fromArea = 0;
    int32_t toArea = 0;
};

// "EJCT": the named carrier, on the ground or a building, unloads its cargo.
class eaCEjectCargo : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCEjectCargo)
    uint32_t carrier = 0;
};

// "OMEG": the player's buildings of a type (-7: every building type) are infected for the
// seconds ("Infect") or cured; other type codes do nothing.
class eaCActivateOmega : public eaCObjectAction {
    JX_OBJECT_ACTION_HEAD(eaCActivateOmega)
    bool infect = false;
    int32_t slot = 0;
    int32_t seconds = 0;
    int32_t buildingType = 0;
};

#undef JX_OBJECT_ACTION_HEAD

// The units an "AORD" ordered; finished at its first poll while its wait switch is 0.
class eaCOrderBlock : public eaCActionBlock {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool isFinished() override { return waitSwitch == 0; }
    int32_t spare = 0;
    int32_t waitSwitch = 0;
    bool spareFlag = false;
    oxCList<int32_t> units;
    oxCList<int32_t> values;
};
