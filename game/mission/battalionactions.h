// The actions with which a script forms and steers its own battalions, kept in the host's ten
// battalion slots: creating and dissolving them, the units they want, heroes and units in and
// out, their formation settings, rally point and persistence, and their regrouping. A slot
// number outside 0..9 or an empty slot does nothing. All finish at once.
#pragma once

#include "mission/scriptsupport.h"

#include <cstdint>

class battalion;

// "CBAT": a new empty battalion of the player into the slot, filled once at once.
class eaCCreateBattalion : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCCreateBattalion)
    int32_t slot = -1;
};

// "DBAT": the slot's battalion is removed through its own player's list.
class eaCDissolveBattalion : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCDissolveBattalion)
    int32_t slot = -1;
};

// "UBAT" and "BTAU": the battalion wants count more units of a unit type.
class eaCAddToBattalion : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCAddToBattalion)
    int32_t slot = -1;
    int32_t type = 0;
    int32_t count = 0;
};
class eaCBattAddUnits : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCBattAddUnits)
    int32_t slot = -1;
    int32_t count = 0;
    int32_t type = 0;
};

// "HBAT": the named hero's member record moves from its battalion to the slot's.
class eaCAddHeroToBatt : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCAddHeroToBatt)
    int32_t slot = -1;
    uint32_t hero = 0xFFFFFFFFu;
};

// "RBAT": the battalion's first member of the type leaves it, with its place.
class eaCRemoveFromBattalion : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCRemoveFromBattalion)
    int32_t slot = -1;
    int32_t type = 0;
};

// "BTDF": a new battalion of the player that defends a territory, rallying at a zone.
class eaCBattDefend : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCBattDefend)
    int32_t slot = -1;
    int32_t territoryArea = 0;
    int32_t zoneArea = 0;
    int32_t spare = 0;
};

// "BTDB": a new battalion of the player that defends a territory or a zone, rallying at a
// zone or a position zone with the action's formation.
class eaCCreateTerrDefenceBatt : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCCreateTerrDefenceBatt)
    int32_t slot = -1;
    int32_t rallyArea = 0;
    int32_t defendedArea = 0;
    int32_t spare = 0;
    int32_t formation = 0;
    float direction = 0.0f;
};

// "BSBP": the battalion keeps a lost member's place (true) or not.
class eaCSetBattPersistance : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattPersistance)
    int32_t slot = -1;
    bool persistent = false;
};

// "BSRP": the battalion's rally point at a zone's centre or a position zone.
class eaCSetBattReccePoint : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattReccePoint)
    int32_t slot = -1;
    int32_t area = 0;
};

// "BSRF", "BSRD", "BSRA", "BSFR", "BSRM", "BSNP": one formation setting of the battalion.
class eaCSetBattFormation : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattFormation)
    int32_t slot = -1;
    int32_t kind = 0;
};
class eaCSetBattFormationDir : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattFormationDir)
    int32_t slot = -1;
    float direction = 0.0f;
};
class eaCSetBattFormationArcAngle : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattFormationArcAngle)
    int32_t slot = -1;
    float angle = 0.0f;
};
class eaCSetBattFormationFirstRowNum : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattFormationFirstRowNum)
    int32_t slot = -1;
    int32_t number = 0;
};
class eaCSetBattFormationRowMult : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattFormationRowMult)
    int32_t slot = -1;
    int32_t multiplier = 0;
};
class eaCSetBattFormationNumPoints : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetBattFormationNumPoints)
    int32_t slot = -1;
    int32_t number = 0;
};

// "BORG": the battalion's order is given again to every member record.
class eaCOrderBattalionRegroup : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCOrderBattalionRegroup)
    int32_t slot = -1;
};
