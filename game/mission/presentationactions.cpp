// The presentation actions.
#include "mission/presentationactions.h"

#include "audio/sfxtable.h"
#include "dString.h"
#include "ingame/minimap.h"
#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "mission/objectives.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "world/comandob.h"
#include "world/objpos.h"
#include "world/tflag.h"

#include <cctype>

#include "oxlockstep.h"

namespace {
// The strings repeat the class names letter for letter, including the lower-case "eac" of the ping
// classes.
poNDynCreate::factory<eaCDisplayText> f1("eaCDisplayText");
poNDynCreate::factory<eaCDisplayedListed> f2("eaCDisplayedListed");
poNDynCreate::factory<eaCBigDisplayedListed> f3("eaCBigDisplayedListed");
poNDynCreate::factory<eaCSendCommunication> f4("eaCSendCommunication");
poNDynCreate::factory<eaCSetObjective> f5("eaCSetObjective");
poNDynCreate::factory<eaCMarkObjective> f6("eaCMarkObjective");
poNDynCreate::factory<eacActivatePingAtLocation> f7("eacActivatePingAtLocation");
poNDynCreate::factory<eacDeActivatePingAtLocation> f8("eacDeActivatePingAtLocation");
poNDynCreate::factory<eacActivatePingNamed> f9("eacActivatePingNamed");
poNDynCreate::factory<eacDeActivatePingNamed> f10("eacDeActivatePingNamed");
poNDynCreate::factory<eaCCentreScreen> f11("eaCCentreScreen");
poNDynCreate::factory<eaCMoveToCam> f12("eaCMoveToCam");
poNDynCreate::factory<eaCBounceToCam> f13("eaCBounceToCam");
poNDynCreate::factory<eaCTriggerMovie> f14("eaCTriggerMovie");

constexpr size_t kLineLength = 255;
constexpr size_t kLongText = 1023;
constexpr int kShownMs = 1000;
constexpr float kPingLife = 16.0f;
constexpr int kPingStep = 2;

bool isObjectiveIndex(int32_t index) {
    return index >= 0 && index < objectiveList::kObjectives;
}

// The world point of a ping: a zone's centre, a position zone's point, a territory's flag;
// the origin for any other code.
objpos pingPoint(int32_t area) {
    // The zone lookup comes first and fills p itself; the flag is tried only when the code is
    // neither a zone nor a position.
    objpos p(0, 0, 0);
    if (scriptarea::zoneOrPositionPoint(area, p))
        return p;
    if (terrFlag* flag = scriptarea::flagOf(area))
        return flag->updatePosition();
    // A new origin is returned instead of p, so the answer does not depend on what the failed
    // lookup left in it.
    return objpos(0, 0, 0);
}

cam_list* cameras() {
    // Both a missing engine and an engine without a camera list give null, so callers need only
    // one test.
    return the3dEngine ? the3dEngine->cameraList : nullptr;
}

std::string speechName(const dCString* text) {
    std::string out = text ? text->get() : "";
    if (out.size() > eaCSendCommunication::kMaxSpeechName)
        out.resize(eaCSendCommunication::kMaxSpeechName);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void serializeName(poCArchive& archive, bool loading, std::string& name) {
    // One archive call serves both directions and takes a non-const pointer, hence the const_cast.
    // When saving, the string's own buffer is passed and must only be read. When loading, the
    // pointer starts null and comes back as an array that this function has to delete.
    char* text = loading ? nullptr : const_cast<char*>(name.c_str());
    archive.serialize(text, loading);
    if (!loading)
        return;
    // The text is copied before the array is freed; a null text becomes an empty name.
    name = text ? text : "";
    delete[] text;
    // The length limit is applied again because a name from an archive has not been through
    // speechName().
    if (name.size() > eaCSendCommunication::kMaxSpeechName)
        name.resize(eaCSendCommunication::kMaxSpeechName);
}
} // namespace

// ---- "DTXT" ---------------------------------------------------------------------------------

eaCDisplayText::eaCDisplayText(missionParams& params) : eaCScriptAction(true) {
    // The text comes first and the group second; each next() takes one parameter, so this order is
    // the script's format.
    text = heldText(params.next());
    setGroup(params.next());
}

void eaCDisplayText::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        text.serialize(archive, loading);
}

bool eaCDisplayText::perform(eaCActionQueue*, unsigned) {
    // The text is shown as the script gives it, without a lookup, unlike the id in
    // eaCDisplayedListed. The player number is not checked either.
    postLiteralLine(text.get(), kLineLength);
    return false;
}

// ---- "DLMS", "DDIB" -------------------------------------------------------------------------

eaCDisplayedListed::eaCDisplayedListed(missionParams& params) : eaCScriptAction(true) {
    id = heldText(params.next());
}

void eaCDisplayedListed::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        id.serialize(archive, loading);
}

bool eaCDisplayedListed::perform(eaCActionQueue*, unsigned) {
    // An id that names no message shows nothing. eaCSendCommunication and eaCSetObjective differ
    // here: they fall back to the parameter's own text.
    if (const char* t = eventMessageText(id.get()))
        postLiteralLine(t, kLineLength);
    return false;
}

eaCBigDisplayedListed::eaCBigDisplayedListed(missionParams& params) : eaCScriptAction(true) {
    id = heldText(params.next());
}

void eaCBigDisplayedListed::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        id.serialize(archive, loading);
}

bool eaCBigDisplayedListed::perform(eaCActionQueue*, unsigned) {
    // The lookup is the same as in eaCDisplayedListed, but the message goes to the panel, with
    // room for 1023 characters instead of 255.
    if (const char* t = eventMessageText(id.get()))
        postLiteralPanelText(t, kLongText, kShownMs);
    return false;
}

// ---- "SCOM" ---------------------------------------------------------------------------------

eaCSendCommunication::eaCSendCommunication(missionParams& params) : eaCScriptAction(true) {
    hero = eventaction::parseHeroName(params.next());
    setGroup(params.next());
    id = heldText(params.next());
    // The speech name is shortened and put into lower case once, here, so perform() can use it as
    // it stands.
    speech = speechName(params.next());
}

void eaCSendCommunication::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // The archive order is id, hero, speech, spare, which is not the order of the script's
    // parameters. Leaving out or moving any of them, spare included, would shift everything read
    // after it.
    id.serialize(archive, loading);
    archive.serialize(hero, loading);
    serializeName(archive, loading, speech);
    archive.serialize(spare, loading);
}

bool eaCSendCommunication::perform(eaCActionQueue*, unsigned p) {
    const player* local = getLocalPlayer();
    // The action may run for several players, but only the run for the local one shows anything:
    // with local player 2, runs for 1, 2 and 3 give one message. Comparing as 64-bit values keeps
    // a negative player number from matching a huge unsigned one.
    if (!local || int64_t(p) != local->getPlayerNumber())
        return false;
    // Speech belongs to a message that was found. With an unknown id the id itself is shown as the
    // text, and nothing is spoken even if a speech name was given.
    if (const char* t = eventMessageText(id.get())) {
        postLiteralLine(t, kLongText);
        if (!speech.empty())
            sayMissionSpeech(speech.c_str());
    } else {
        postLiteralLine(id.get(), kLongText);
    }
    return false;
}

// ---- "SOBJ", "MOBJ" -------------------------------------------------------------------------

eaCSetObjective::eaCSetObjective(missionParams& params) : eaCScriptAction(true) {
    index = eventaction::parseInt(params.next());
    text = heldText(params.next());
}

void eaCSetObjective::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(index, loading);
    text.serialize(archive, loading);
}

bool eaCSetObjective::perform(eaCActionQueue*, unsigned) {
    // The list exists only during a game, and the index must be 0..7; an index of 8 is dropped
    // here before any text is looked up.
    if (!gameObjectives || !isObjectiveIndex(index))
        return false;
    const char* found = eventMessageText(text.get());
    // The parameter may be a message id or the text itself. Working on a copy lets the cut below
    // leave the stored message alone: a text of 1500 characters becomes 1023. setObjective() makes
    // its own copy, so this one may end with the function.
    std::string shown(found ? found : text.get());
    if (shown.size() > kLongText)
        shown.resize(kLongText);
    gameObjectives->setObjective(index, shown.c_str());
    return false;
}

eaCMarkObjective::eaCMarkObjective(missionParams& params) : eaCScriptAction(true) {
    index = eventaction::parseInt(params.next());
    complete = eventaction::parseComplete(params.next());
}

void eaCMarkObjective::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(index, loading);
    archive.serialize(complete, loading);
}

bool eaCMarkObjective::perform(eaCActionQueue*, unsigned) {
    // An empty slot has to stop here. setState() would quietly ignore it, but the panel would
    // still announce a change to an objective that does not exist.
    if (!gameObjectives || !isObjectiveIndex(index) || !gameObjectives->getEntry(index))
        return false;
    gameObjectives->setState(index, complete ? 1 : 0);
    // Two panel texts follow each other: first the heading for complete or incomplete, then the
    // objective's own text, so the order of the two calls matters to the reader.
    postLiteralPanelText(getString(complete ? kCompleteText : kIncompleteText), kLongText,
                         kShownMs);
    // An objective made from a text always has one, so null could only come from one created for
    // loading and not yet read.
    const char* own = gameObjectives->getObjective(index);
    postLiteralPanelText(own ? own : "", kLongText, kShownMs);
    return false;
}

// ---- pings ----------------------------------------------------------------------------------

eacActivatePingAtLocation::eacActivatePingAtLocation(missionParams& params)
    : eaCScriptAction(true) {
    area = eventaction::parseArea(params.next());
}

void eacActivatePingAtLocation::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eacActivatePingAtLocation::perform(eaCActionQueue*, unsigned) {
    if (theMinimap) {
        // The point is worked out when the action runs, so a territory's ping lands where its flag
        // is now. A code that names nothing still gives a ping, at the origin.
        const objpos p = pingPoint(area);
        theMinimap->addPingAt(p.x, p.z, kPingLife, kPingStep, true);
    }
    return false;
}

eacDeActivatePingAtLocation::eacDeActivatePingAtLocation(missionParams& params)
    : eaCScriptAction(true) {
    area = eventaction::parseArea(params.next());
}

void eacDeActivatePingAtLocation::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eacDeActivatePingAtLocation::perform(eaCActionQueue*, unsigned) {
    if (theMinimap) {
        // The same function turns the same area code into the point that eacActivatePingAtLocation
        // used. The removal goes by these coordinates, so the two must keep sharing pingPoint().
        const objpos p = pingPoint(area);
        theMinimap->removePingAt(p.x, p.z);
    }
    return false;
}

eacActivatePingNamed::eacActivatePingNamed(missionParams& params) : eaCScriptAction(true) {
    hero = eventaction::parseHeroName(params.next());
}

void eacActivatePingNamed::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(hero, loading);
}

bool eacActivatePingNamed::perform(eaCActionQueue*, unsigned) {
    // The hero is looked up at each run, so one that is gone by then gets no ping. Unlike a
    // location ping, this one is given the object itself and not a fixed point.
    if (commandObj* o = missionObject(hero); o && theMinimap)
        theMinimap->addObjectPing(o, kPingLife, kPingStep, true);
    return false;
}

eacDeActivatePingNamed::eacDeActivatePingNamed(missionParams& params) : eaCScriptAction(true) {
    hero = eventaction::parseHeroName(params.next());
}

void eacDeActivatePingNamed::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(hero, loading);
}

bool eacDeActivatePingNamed::perform(eaCActionQueue*, unsigned) {
    // A hero that no longer exists has no blip to remove.
    if (commandObj* o = missionObject(hero); o && theMinimap)
        theMinimap->removeObjectPing(o);
    return false;
}

// ---- camera ---------------------------------------------------------------------------------

eaCCentreScreen::eaCCentreScreen(missionParams& params) : eaCScriptAction(true) {
    area = eventaction::parseArea(params.next());
}

void eaCCentreScreen::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eaCCentreScreen::perform(eaCActionQueue*, unsigned) {
    scriptarea::centreCameraOnArea(area);
    return false;
}

eaCMoveToCam::eaCMoveToCam(missionParams& params) : eaCScriptAction(true) {
    name = heldText(params.next());
}

void eaCMoveToCam::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        name.serialize(archive, loading);
}

bool eaCMoveToCam::perform(eaCActionQueue*, unsigned) {
    // Only the name is stored; the camera list looks it up at the moment of the move. Without an
    // engine or a list the action simply ends.
    if (cam_list* list = cameras())
        list->moveToEvent(name.get());
    return false;
}

eaCBounceToCam::eaCBounceToCam(missionParams& params) : eaCScriptAction(true) {
    name = heldText(params.next());
    // The two numbers are taken in script order and reach bounceToEvent() unchanged in that same
    // order.
    first = eventaction::parseFloat(params.next());
    second = eventaction::parseFloat(params.next());
}

void eaCBounceToCam::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    name.serialize(archive, loading);
    archive.serialize(first, loading);
    archive.serialize(second, loading);
}

bool eaCBounceToCam::perform(eaCActionQueue*, unsigned) {
    if (cam_list* list = cameras())
        list->bounceToEvent(name.get(), first, second);
    return false;
}

// ---- "PLAY" ---------------------------------------------------------------------------------

eaCTriggerMovie::eaCTriggerMovie(missionParams& params) : eaCScriptAction(true) {
    name = heldText(params.next());
    // Loading the movie is a side effect of reading the script, so the engine must already exist
    // at that point for it to happen. perform() later only starts the camera, and serialize()
    // handles just the name.
    if (the3dEngine)
        the3dEngine->loadScript(name.get());
}

void eaCTriggerMovie::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        name.serialize(archive, loading);
}

bool eaCTriggerMovie::perform(eaCActionQueue*, unsigned) {
    // Without a movie in the level nothing starts.
    if (the3dEngine)
        the3dEngine->startTrackingCam();
    return false;
}
