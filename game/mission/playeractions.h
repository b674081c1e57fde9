// The actions that end the mission, stop the fighting, change a player's credits, limit, tech
// level, team and colour, set territory values, point the camera at a start area, and ask a
// computer player to capture or upgrade a flag or its command centre. All finish at once.
#pragma once

#include "mission/scriptsupport.h"

#include <cstdint>

class CTeam;
class player;

// "WINS": "YOU WIN" in the log, the result won and the 5-second end of the game.
class eaCWin : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCWin)
};

// "LOSE": the result lost and the 5-second end of the game.
class eaCLose : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCLose)
};

// "CEAS": nothing takes damage for the rest of the game.
class eaCCeaseFire : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCCeaseFire)
};

// "STCI": the level's credits per territory per minute.
class eaCSetCreditInput : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetCreditInput)
    int32_t rate = 0;
};

// "RCRD": the player's credit amount, unclamped.
class eaCSetCredits : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetCredits)
    int32_t amount = 0;
};

// "MCRD": a change of the player's credits under the account's limits.
class eaCModCredits : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCModCredits)
    int32_t change = 0;
};

// "SCLM": the player's credit maximum (the limit comes before the group).
class eaCSetCreditLimit : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetCreditLimit)
    int32_t limit = 0;
};

// "STLV": the player's tech level, within 1..7.
class eaCSetTechLevel : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetTechLevel)
    static constexpr int32_t kLowest = 1;
    static constexpr int32_t kHighest = 7;
    int32_t level = 0;
};

// "SSPS": the camera centred on the area.
class eaCStartPos : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCStartPos)
    int32_t area = 0;
};

// "MTIP": a territory flag's input value.
class eaCTerrInput : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCTerrInput)
    int32_t index = 0;
    int32_t value = 0;
};

// "TPRI": a territory's priority.
class eaCTerrPrio : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCTerrPrio)
    int32_t area = 0;
    int32_t priority = 0;
};

// "CAFG": the computer player is asked to capture the territory's flag.
class eaCCaptureFlag : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCCaptureFlag)
    int32_t area = 0;
};

// "UGFG": the computer player is asked (once) to upgrade the territory's flag.
class eaCUpgradeFlag : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCUpgradeFlag)
    int32_t area = 0;
};

// "UGCC": a new manager that upgrades the computer player's command centre up to a level.
class eaCUpgradeCommCentre : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCUpgradeCommCentre)
    int32_t level = 0;
    int32_t period = 0;
};

// "SALL": the player (resolved when read) leaves its team and joins the named one, or none.
class eaCSetPlayerTeam : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetPlayerTeam)
    player* member = nullptr;
    CTeam* team = nullptr;
};

// "STCL": the player's colour index.
class eaCSetPlayColour : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetPlayColour)
    int32_t colour = 8;
};
