// The actions with which a level's script talks to the player: message-log lines, centred
// texts, the level's event messages, objectives, radio messages with speech, minimap pings,
// camera moves and flights, and the level's cut-scene movie. All finish at once.
#pragma once

#include "mission/scriptsupport.h"

#include <cstdint>
#include <string>

// "DTXT": the text as a message-log line (at most 255 characters, shown as it is).
class eaCDisplayText : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCDisplayText)
    heldText text;
};

// "DLMS": the event message's text as a message-log line; nothing for an unknown id.
class eaCDisplayedListed : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCDisplayedListed)
    heldText id;
};

// "DDIB": the event message's text centred across the screen for 1000 ms.
class eaCBigDisplayedListed : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCBigDisplayedListed)
    heldText id;
};

// "SCOM": for the local player only, the event message's text as a log line and its speech;
// an id that names no message shows itself, without speech.
class eaCSendCommunication : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSendCommunication)
    static constexpr size_t kMaxSpeechName = 31;
    heldText id;
    uint32_t hero = 0xFFFFFFFFu;
    // Lower case, at most 31 characters.
    std::string speech;
    int32_t spare = 0;
};

// "SOBJ": objective 0..7 gets the event message's text, or the parameter text itself.
class eaCSetObjective : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCSetObjective)
    int32_t index = 0;
    heldText text;
};

// "MOBJ": a set objective 0..7 is marked and announced with its text.
class eaCMarkObjective : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCMarkObjective)
    static constexpr int32_t kCompleteText = 533;
    static constexpr int32_t kIncompleteText = 534;
    int32_t index = 0;
    bool complete = false;
};

// "PING" and "POFF": a repeating minimap blip at the area's point, and its removal.
class eacActivatePingAtLocation : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eacActivatePingAtLocation)
    int32_t area = 0;
};
class eacDeActivatePingAtLocation : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eacDeActivatePingAtLocation)
    int32_t area = 0;
};

// "PINU" and "PNOF": a repeating blip that follows the named object, and its removal.
class eacActivatePingNamed : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eacActivatePingNamed)
    uint32_t hero = 0xFFFFFFFFu;
};
class eacDeActivatePingNamed : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eacDeActivatePingNamed)
    uint32_t hero = 0xFFFFFFFFu;
};

// "CSAL": the player camera centred on the area.
class eaCCentreScreen : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCCentreScreen)
    int32_t area = 0;
};

// "MVCM": the player camera takes the named camera event's view.
class eaCMoveToCam : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCMoveToCam)
    heldText name;
};

// "MVRT": the player camera flies to the named camera event (and on, with a second time).
class eaCBounceToCam : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCBounceToCam)
    heldText name;
    float first = 0.0f;
    float second = 0.0f;
};

// "PLAY": the level's cut-scene movie starts (the name does not choose it).
class eaCTriggerMovie : public eaCScriptAction {
    JX_SCRIPT_ACTION_HEAD(eaCTriggerMovie)
    heldText name;
};
