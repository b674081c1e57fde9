// The actions that steer a computer player: its bolt-on managers (started, set up, ended), its
// stances, skirmish preference and recon settings, the AI switch of all computer players, its
// requests to attack or build, and patrol paths for units and battalions. A human or neutral
// player has no managers: what needs one does nothing for it. All finish at once; none sends an
// order message.
#pragma once

#include "mission/scriptsupport.h"

#include <cstdint>

class patrolPath;

// "ACBM": a building manager (type 4).
class eaCStartBuildManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCStartBuildManager)
    static constexpr int32_t kPlaces = 6;
    int32_t maximum = 0;
    int32_t buildingType = 0;
    int32_t places[kPlaces] = {};
    int32_t perPass = 0;
    int32_t period = 0;
    int32_t randomOrder = 0;
    int32_t rebuild = 0;
};

// "AOAM": an object type attack manager (15) against a player's objects of a type.
class eaCActivateObjTypeAttackManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateObjTypeAttackManager)
    int32_t objectType = 0;
    int32_t target = 0;
    int32_t period = 0;
    int32_t mode = 0;
};

// "ATPM": a territory start-up manager (11).
class eaCActivateTerrTakeProgManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateTerrTakeProgManager)
    int32_t share = 0;
    int32_t flagsPerStep = 0;
    int32_t wait = 0;
    int32_t period = 0;
};

// "ATAM": a territory attack manager (10).
class eaCActivateTerrAttackManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateTerrAttackManager)
    int32_t flagsPerPass = 0;
    int32_t period = 0;
    bool selection = false;
};

// "ATRM": a territory raid manager (17).
class eaCActivateTerrRaidManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateTerrRaidManager)
    int32_t mode = 0;
    bool flag = false;
    int32_t value = 0;
    int32_t period = 0;
};

// "ADSM": a territory defence manager spawner (8).
class eaCActivateTerrDefManagerSpawner : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateTerrDefManagerSpawner)
    int32_t filter = 0;
    int32_t period = 0;
    int32_t defencePeriod = 0;
    bool filterFlag = false;
};

// "ATDM": a territory defence manager (7) bound to a territory.
class eaCActivateTerrDefenceManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateTerrDefenceManager)
    int32_t area = 0;
    int32_t period = 0;
};

// "AUGM": an upgrade manager (18) with its six waits.
class eaCActivateUpgradeManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateUpgradeManager)
    static constexpr int32_t kWaits = 6;
    int32_t waits[kWaits] = {};
    int32_t period = 0;
};

// "ASKM": the skirmish manager (23), unless one runs.
class eaCActivateSkirmishManager : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCActivateSkirmishManager)
    bool territoryPlay = false;
};

// "AIRS": the three flags of a running recon manager (21).
class eaCSetReconSettings : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetReconSettings)
    bool flags[3] = {};
};

// "XSCR": a manager of a type and key, started unless one runs, given seven values.
class eaCExecuteScript : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCExecuteScript)
    static constexpr int32_t kValues = 7;
    int32_t values[kValues] = {};
    int32_t period = 0;
    int32_t key = 0;
    int32_t managerType = 0;
};

// "ESCR": the first manager of a type and key ends.
class eaCEndScript : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCEndScript)
    int32_t key = 0;
    int32_t managerType = 0;
};

// "AISS": the player's two stances.
class eaCSetAIStance : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetAIStance)
    int32_t first = 0;
    int32_t second = 0;
};

// "SKPR": the skirmish territory preference: 0 for "Raid", 1 for any other word.
class eaCSetSkirmishPreference : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetSkirmishPreference)
    int32_t preference = 1;
};

// "AION": the computer players' AI runs from now on.
class eaCAIon : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCAIon)
};

// "ATNO": the player's AI is asked to attack the named object.
class eaCAttackNamedObject : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCAttackNamedObject)
    uint32_t target = 0xFFFFFFFFu;
};

// "BOAL": a building at a position zone is requested.
class eaCBuildObject : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCBuildObject)
    int32_t buildingType = 0;
    int32_t place = 0;
};

// "CONS": count units of a type are requested.
class eaCConstruct : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCConstruct)
    int32_t count = 0;
    int32_t type = 0;
};

// "CUAF": one object of a type is requested (the named factory is kept, not used).
class eaCCreateAtFactory : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCCreateAtFactory)
    int32_t type = 0;
    uint32_t factory = 0xFFFFFFFFu;
};

// "MVTP": the named unit leaves its path and follows the named one (none: no path).
class eaCAssignToPath : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCAssignToPath)
    patrolPath* path = nullptr;
    uint32_t unit = 0xFFFFFFFFu;
};

// "PTGO" and "PTSP": a patrol path runs, or stops.
class eaCStartPatrolPath : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCStartPatrolPath)
    patrolPath* path = nullptr;
};
class eaCStopPatrolPath : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCStopPatrolPath)
    patrolPath* path = nullptr;
};

// "PTJN": the slot's battalion takes the patrol path (the start value is kept, not used).
class eaCJoinPatrolPath : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCJoinPatrolPath)
    patrolPath* path = nullptr;
    int32_t slot = -1;
    int32_t start = 0;
};
