// The player, economy and territory actions.
#include "mission/playeractions.h"

#include "ai/aimanagers.h"
#include "ai/resourcemanager.h"
#include "dString.h"
#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "world/dummypanel.h"
#include "world/tflag.h"

#include <algorithm>
#include <cctype>

#include "oxlockstep.h"

namespace {
// An action can come from the script, through its missionParams constructor, or from an archive,
// where it is created by the class name given here and serialize() fills in its fields. A new
// field therefore has to be handled on both paths.
poNDynCreate::factory<eaCWin> f1("eaCWin");
poNDynCreate::factory<eaCLose> f2("eaCLose");
poNDynCreate::factory<eaCCeaseFire> f3("eaCCeaseFire");
poNDynCreate::factory<eaCSetCreditInput> f4("eaCSetCreditInput");
poNDynCreate::factory<eaCSetCredits> f5("eaCSetCredits");
poNDynCreate::factory<eaCModCredits> f6("eaCModCredits");
poNDynCreate::factory<eaCSetCreditLimit> f7("eaCSetCreditLimit");
poNDynCreate::factory<eaCSetTechLevel> f8("eaCSetTechLevel");
poNDynCreate::factory<eaCStartPos> f9("eaCStartPos");
poNDynCreate::factory<eaCTerrInput> f10("eaCTerrInput");
poNDynCreate::factory<eaCTerrPrio> f11("eaCTerrPrio");
poNDynCreate::factory<eaCCaptureFlag> f12("eaCCaptureFlag");
poNDynCreate::factory<eaCUpgradeFlag> f13("eaCUpgradeFlag");
poNDynCreate::factory<eaCUpgradeCommCentre> f14("eaCUpgradeCommCentre");
poNDynCreate::factory<eaCSetPlayerTeam> f15("eaCSetPlayerTeam");
poNDynCreate::factory<eaCSetPlayColour> f16("eaCSetPlayColour");

constexpr int32_t kEndSeconds = 5;
constexpr int32_t kCaptureValue = -2;

// Only a real player slot 1..8 or the neutral 0 is acted on; an empty slot does nothing.
player* acting(unsigned p) {
    // The widening to 64 bits keeps a large unsigned number large and positive; it cannot turn
    // into a negative slot number on the way.
    return missionPlayer(int64_t(p));
}

bool sameWord(const char* a, const char* b) {
    // The loop stops at the first difference or at the end of the shorter word. Equal so far is
    // not enough: for "Team" and "Teams" it ends with a at its terminator and b at 's', and the
    // last comparison answers false.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The territory a territory code names, by the code less bit 31; null for other codes.
territory* scriptTerritory(int32_t area) {
    return scriptarea::territoryOf(area);
}
} // namespace

// ---- "WINS", "LOSE", "CEAS" -----------------------------------------------------------------

eaCWin::eaCWin(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
}

void eaCWin::serialize(poCArchive& archive, bool loading) {
    serializeBase(archive, loading);
}

bool eaCWin::perform(eaCActionQueue*, unsigned) {
    // The player number is ignored, so the outcome is the same whichever member of the group this
    // runs for. Unlike eaCLose, this also posts a line to the log.
    dummyPanel().postObjectMessage("YOU WIN", nullptr);
    cJx::setResultShown(1);
    theJx.endGameWithResult(kEndSeconds, true);
    return false;
}

eaCLose::eaCLose(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
}

void eaCLose::serialize(poCArchive& archive, bool loading) {
    serializeBase(archive, loading);
}

bool eaCLose::perform(eaCActionQueue*, unsigned) {
    // The shown result and the flag below have to agree: 2 goes with false here, as 1 goes with
    // true in eaCWin.
    cJx::setResultShown(2);
    theJx.endGameWithResult(kEndSeconds, false);
    return false;
}

// The parameters are left unread and no group is set, since the action concerns the whole game.
eaCCeaseFire::eaCCeaseFire(missionParams&) : eaCScriptAction(true) {}

void eaCCeaseFire::serialize(poCArchive& archive, bool loading) {
    serializeBase(archive, loading);
}

bool eaCCeaseFire::perform(eaCActionQueue*, unsigned) {
    // This is a global switch that no action here turns off again; running the action twice
    // changes nothing more.
    ceaseFire = 1;
    return false;
}

// ---- credits --------------------------------------------------------------------------------

eaCSetCreditInput::eaCSetCreditInput(missionParams& params) : eaCScriptAction(true) {
    rate = eventaction::parseInt(params.next());
}

void eaCSetCreditInput::serialize(poCArchive& archive, bool loading) {
    // serializeBase() must come first, and its answer decides whether the action's own fields
    // follow. On false nothing more is read or written, so an action being loaded keeps its
    // default values. The other actions here follow the same pattern.
    if (serializeBase(archive, loading))
        archive.serialize(rate, loading);
}

bool eaCSetCreditInput::perform(eaCActionQueue*, unsigned) {
    // The rate is one value for the whole level, so neither a group nor the player number plays a
    // part.
    levelTerritoryCredits = rate;
    return false;
}

eaCSetCredits::eaCSetCredits(missionParams& params) : eaCScriptAction(true) {
    // Each next() moves on by one parameter, so the order of these statements is the order in the
    // script. Swapping them would read the amount as the group.
    setGroup(params.next());
    amount = eventaction::parseInt(params.next());
}

void eaCSetCredits::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(amount, loading);
}

bool eaCSetCredits::perform(eaCActionQueue*, unsigned p) {
    // The amount is written straight into the account, past the rules that add() applies in
    // eaCModCredits, so a value above the maximum or below zero stays as given. The float holds
    // whole numbers exactly up to 16777216; 16777217 would be stored as 16777216.
    if (player* who = acting(p))
        who->credits.amount = float(amount);
    return false;
}

eaCModCredits::eaCModCredits(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    change = eventaction::parseInt(params.next());
}

void eaCModCredits::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(change, loading);
}

bool eaCModCredits::perform(eaCActionQueue*, unsigned p) {
    // The account's own rule: max, peak, floor at 0, cap, then the totals; never refused.
    if (player* who = acting(p))
        who->credits.add(float(change));
    return false;
}

eaCSetCreditLimit::eaCSetCreditLimit(missionParams& params) : eaCScriptAction(true) {
    limit = eventaction::parseInt(params.next());
    setGroup(params.next());
}

void eaCSetCreditLimit::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(limit, loading);
}

bool eaCSetCreditLimit::perform(eaCActionQueue*, unsigned p) {
    // Only the maximum changes. Credits already above it are not cut here: an account of 800 given
    // a limit of 500 still holds 800 after this.
    if (player* who = acting(p))
        who->credits.max = float(limit);
    return false;
}

// ---- tech level, camera ---------------------------------------------------------------------

eaCSetTechLevel::eaCSetTechLevel(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    level = eventaction::parseInt(params.next());
}

void eaCSetTechLevel::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(level, loading);
}

bool eaCSetTechLevel::perform(eaCActionQueue*, unsigned p) {
    // The tech tables hold levels 1..7 only.
    if (player* who = acting(p))
        who->setTechLevel(std::clamp(level, kLowest, kHighest));
    return false;
}

eaCStartPos::eaCStartPos(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    area = eventaction::parseArea(params.next());
}

void eaCStartPos::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eaCStartPos::perform(eaCActionQueue*, unsigned) {
    // The group is read from the script, but the player number is not used: each run centres the
    // camera on the same area.
    scriptarea::centreCameraOnArea(area);
    return false;
}

// ---- territories ----------------------------------------------------------------------------

eaCTerrInput::eaCTerrInput(missionParams& params) : eaCScriptAction(true) {
    // This is a plain territory number, not an area code such as eaCTerrPrio takes, which is why
    // perform() looks it up with territoryAt().
    index = eventaction::parseInt(params.next());
    value = eventaction::parseInt(params.next());
}

void eaCTerrInput::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(index, loading);
    archive.serialize(value, loading);
}

bool eaCTerrInput::perform(eaCActionQueue*, unsigned) {
    territory* t = scriptarea::territoryAt(index);
    // The value is stored on the flag and not on the territory, so a territory that has no flag at
    // this moment takes nothing.
    if (t && t->currentFlag)
        t->currentFlag->spareValue = value;
    return false;
}

eaCTerrPrio::eaCTerrPrio(missionParams& params) : eaCScriptAction(true) {
    // The area stays a code until perform() resolves it, so the archive holds a plain number and
    // needs no reference to the territory.
    area = eventaction::parseArea(params.next());
    priority = eventaction::parseInt(params.next());
}

void eaCTerrPrio::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(area, loading);
    archive.serialize(priority, loading);
}

bool eaCTerrPrio::perform(eaCActionQueue*, unsigned) {
    // Only a territory code of an existing territory (an area naming nothing is not
    // territory 0).
    if (territory* t = scriptTerritory(area))
        t->priority = priority;
    return false;
}

eaCCaptureFlag::eaCCaptureFlag(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    area = eventaction::parseArea(params.next());
}

void eaCCaptureFlag::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eaCCaptureFlag::perform(eaCActionQueue*, unsigned p) {
    // The request goes through the player's resource manager, so a player without one is passed
    // over, as is an empty slot. The flag is looked up only once there is a manager to ask, and an
    // area without a flag asks for nothing.
    player* who = acting(p);
    aiResourceManager* manager = who ? who->getResourceManager() : nullptr;
    if (manager)
        if (terrFlag* flag = scriptarea::flagOf(area))
            manager->requestCaptureFlag(flag, kCaptureValue);
    return false;
}

eaCUpgradeFlag::eaCUpgradeFlag(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    area = eventaction::parseArea(params.next());
}

void eaCUpgradeFlag::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eaCUpgradeFlag::perform(eaCActionQueue*, unsigned p) {
    player* who = acting(p);
    aiResourceManager* manager = who ? who->getResourceManager() : nullptr;
    terrFlag* flag = scriptarea::flagOf(area);
    // The loop below needs both pointers. With no upgrade pending, its first round counts 0 and
    // sends the request, and the second counts that request and does nothing. If the first request
    // was not taken up, the count is still 0 and the second round tries once more.
    if (!manager || !flag)
        return false;
    // Asked twice; the second finds the first request in place.
    for (int i = 0; i < 2; ++i)
        if (manager->getTerritoryUpgrades(flag) == 0)
            manager->requestFlagUpgrade(flag);
    return false;
}

eaCUpgradeCommCentre::eaCUpgradeCommCentre(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    level = eventaction::parseInt(params.next());
    period = eventaction::parseInt(params.next());
}

void eaCUpgradeCommCentre::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // Level before period, as in the script. Both directions run through these same lines, so
    // changing the order would make existing archives load with the two values swapped.
    archive.serialize(level, loading);
    archive.serialize(period, loading);
}

bool eaCUpgradeCommCentre::perform(eaCActionQueue*, unsigned p) {
    player* who = acting(p);
    aiBoltOnManagerManager* list = who ? who->getBoltOns() : nullptr;
    if (!list)
        return false;
    // Each run asks for another manager; nothing here looks for one added by an earlier run. If
    // none is handed back, the action ends without effect.
    if (aiBoltOnManager* m = list->addBoltOn(aiBoltOnManager::kUpgradeToLevel, 0, 0)) {
        // The manager turns the seconds into milliseconds within its own range.
        m->setParameter(0, period);
        // The slots are numbered the other way round from the script and the archive: the period
        // goes into slot 0 and the level into slot 1.
        m->setParameter(1, level);
    }
    return false;
}

// ---- team, colour ---------------------------------------------------------------------------

eaCSetPlayerTeam::eaCSetPlayerTeam(missionParams& params) : eaCScriptAction(true) {
    // The player is looked up now and kept as a pointer, so the players must already exist when
    // the script is read. No group is set; perform() uses this member and not the player number it
    // is given.
    member = missionPlayer(eventaction::parsePlayerNumber(params.next()));
    const dCString* name = params.next();
    const char* text = name ? name->get() : "";
    // "Neutral" (any case) or a name of no team: the player is left in none.
    if (theTeamList && !sameWord(text, "Neutral"))
        team = theTeamList->findTeamByName(text);
}

void eaCSetPlayerTeam::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // References to the game's own team and player, the team first.
    poCPersistence* refs[2] = {team, member};
    // The archive works on base-class pointers, hence the detour through refs. There is no claim()
    // as in objectiveList::serialize(), because the action only refers to the team and the player
    // and does not own them.
    archive.serialize(refs, 2, loading);
    // When saving, the members are already right, and after a failed read refs should not be used,
    // so the casts below run only after a successful load.
    if (!loading || archive.isFailed())
        return;
    team = dynamic_cast<CTeam*>(refs[0]);
    member = dynamic_cast<player*>(refs[1]);
    // A null reference is valid: it stands for no team, or for a slot that was empty. Only a
    // reference that was there and became null in the cast points to an object of another class,
    // and that fails the load.
    if ((refs[0] && !team) || (refs[1] && !member))
        archive.fail("eaCSetPlayerTeam: a reference of the wrong class");
}

bool eaCSetPlayerTeam::perform(eaCActionQueue*, unsigned) {
    // A slot that was empty when the script was read meets no player.
    if (!member)
        return false;
    // Leaving comes before joining, so the player is never entered in two teams at once. With a
    // null team it ends up in none, and if the old and new team are the same it is removed and
    // added again.
    if (CTeam* old = member->getTeam())
        old->removePlayer(member);
    if (team)
        team->addPlayer(member);
    return false;
}

eaCSetPlayColour::eaCSetPlayColour(missionParams& params) : eaCScriptAction(true) {
    // The colour is the only parameter; the player to recolour comes from the number passed to
    // perform().
    colour = eventaction::parseColour(params.next());
}

void eaCSetPlayColour::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(colour, loading);
}

bool eaCSetPlayColour::perform(eaCActionQueue*, unsigned p) {
    if (player* who = acting(p))
        who->setColourIndex(colour);
    return false;
}
