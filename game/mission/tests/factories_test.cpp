// The factories: every ident of the staged grammar that the game knows makes its class with its
// parameters decoded, filed in the game's list; an unknown ident makes nothing; a short template
// is reported with its ident and event and decodes the missing values as none; saved and loaded,
// the objects write the same bytes and shared variables stay shared.
#include "eaCuewire.h"
#include "eaGameAction.h"
#include "eaGameCondition.h"
#include "eaGrammar.h"
#include "eaParam.h"
#include "mission/aiactions.h"
#include "mission/battalionactions.h"
#include "mission/comparisons.h"
#include "mission/conditions.h"
#include "mission/errorsinks.h"
#include "mission/eventaction.h"
#include "mission/factories.h"
#include "mission/gamelists.h"
#include "mission/heroblocks.h"
#include "mission/namedconditions.h"
#include "mission/objectactions.h"
#include "mission/playeractions.h"
#include "mission/presentationactions.h"
#include "mission/tests/scriptitems.h"
#include "mission/variableactions.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/capturesink.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

using missiontest::scriptItems;

// One row of the expected results: the ident the script uses, the exact class it must make, and
// the name under which that class is registered for loading. The type_info objects live as long as
// the program, so holding references to them is fine.
struct Made {
    const char* ident;
    const std::type_info& type;
    const char* className;
};

// The idents that must give a condition. The order of the rows is free, because the test counts
// along as it makes them, but each class name must be spelt exactly as it is registered, since the
// lookup by name uses it. A new ident is covered once it has a row here and a template in the
// grammar.
const Made kConditions[] = {
    {"ALWY", typeid(eaCAlways), "eaCAlways"},
    {"CNDN", typeid(eaCCountdownReached), "eaCCountdownReached"},
    {"COBJ", typeid(eaCCheckObjective), "eaCCheckObjective"},
    {"DEST", typeid(eaCDestroy), "eaCDestroy"},
    {"DETH", typeid(eaCDeaths), "eaCDeaths"},
    {"DETL", typeid(eaCDeathsAtZone), "eaCDeathsAtZone"},
    {"EGTM", typeid(eaCElapsedTime), "eaCElapsedTime"},
    {"EXSF", typeid(eaCExistFor), "eaCExistFor"},
    {"EXST", typeid(eaCExist), "eaCExist"},
    {"HSCD", typeid(eaCHasCredits), "eaCHasCredits"},
    {"HSNT", typeid(eaCHasNumTerritories), "eaCHasNumTerritories"},
    {"HSOB", typeid(eaCHasObject), "eaCHasObject"},
    {"PCTE", typeid(eaCOwnsTerritory), "eaCOwnsTerritory"},
    {"PERC", typeid(eaCHasPercentTerritories), "eaCHasPercentTerritories"},
    {"PLAC", typeid(eaCPlayersActive), "eaCPlayersActive"},
    {"TCTR", typeid(eaCTestCounter), "eaCTestCounter"},
    {"TFLG", typeid(eaCTestFlag), "eaCTestFlag"},
    {"ABOA", typeid(eaCAboard), "eaCAboard"},
    {"ABOU", typeid(eaCUnitAboard), "eaCUnitAboard"},
    {"FOGA", typeid(eaCFogActive), "eaCFogActive"},
    {"NABC", typeid(eaCNotAboard), "eaCNotAboard"},
    {"NOBD", typeid(eaCNamedObjectDestroyed), "eaCNamedObjectDestroyed"},
    {"NOBP", typeid(eaCNamedObjectExistPlayer), "eaCNamedObjectExistPlayer"},
    {"NOBS", typeid(eaCNamedObjectBeenSeen), "eaCNamedObjectBeenSeen"},
    {"NOBX", typeid(eaCNamedObjectExist), "eaCNamedObjectExist"},
    {"NONP", typeid(eaCNamedObjectNotExistPlayer), "eaCNamedObjectNotExistPlayer"},
    {"NOXL", typeid(eaCNamedObjectExistLocn), "eaCNamedObjectExistLocn"},
    {"TFEL", typeid(eaCTerrainFeatureExists), "eaCTerrainFeatureExists"},
    {"TFNL", typeid(eaCTerrainFeatureNotExists), "eaCTerrainFeatureNotExists"},
};

// The same for the actions, which have their own templates and their own list. The case of a class
// name counts: some of the ping classes begin with "eac" and not "eaC".
const Made kActions[] = {
    {"CFLG", typeid(eaCClearFlag), "eaCClearFlag"},
    {"DCTR", typeid(eaCDecCounter), "eaCDecCounter"},
    {"DECT", typeid(eaCDecreaseCounter), "eaCDecreaseCounter"},
    {"HCDW", typeid(eaCStopCountdown), "eaCStopCountdown"},
    {"ICDW", typeid(eaCHideCountdown), "eaCHideCountdown"},
    {"ICTR", typeid(eaCIncCounter), "eaCIncCounter"},
    {"INCT", typeid(eaCIncreaseCounter), "eaCIncreaseCounter"},
    {"PCDW", typeid(eaCPauseCountdown), "eaCPauseCountdown"},
    {"RCDW", typeid(eaCResumeCountdown), "eaCResumeCountdown"},
    {"SCDW", typeid(eaCStartCountdown), "eaCStartCountdown"},
    {"SCTR", typeid(eaCSetCounter), "eaCSetCounter"},
    {"SFLG", typeid(eaCSetFlag), "eaCSetFlag"},
    {"VCDW", typeid(eaCShowCountdown), "eaCShowCountdown"},
    {"WAIT", typeid(eaCWait), "eaCWait"},
    {"WMIL", typeid(eaCWaitMill), "eaCWaitMill"},
    {"XFLG", typeid(eaCToggleFlag), "eaCToggleFlag"},
    {"ALIG", typeid(eaCHeroAlight), "eaCHeroAlight"},
    {"BOAR", typeid(eaCHeroBoard), "eaCHeroBoard"},
    {"LAND", typeid(eaCHeroLand), "eaCHeroLand"},
    {"TOFF", typeid(eaCHeroHover), "eaCHeroHover"},
    {"WARP", typeid(eaCHeroWarpBoard), "eaCHeroWarpBoard"},
    {"AORD", typeid(eaCOrder), "eaCOrder"},
    {"BOOM", typeid(eaCDestroyTerrainFeaturesLocation), "eaCDestroyTerrainFeaturesLocation"},
    {"CHNO", typeid(eaCChangeNamedOwner), "eaCChangeNamedOwner"},
    {"CHTP", typeid(eaCChangeNamedTeamPallete), "eaCChangeNamedTeamPallete"},
    {"CUAL", typeid(eaCCreateUnits), "eaCCreateUnits"},
    {"DMIN", typeid(eaCDetMines), "eaCDetMines"},
    {"DNOB", typeid(eaCDestroyNamedObject), "eaCDestroyNamedObject"},
    {"EJCT", typeid(eaCEjectCargo), "eaCEjectCargo"},
    {"GIVE", typeid(eaCGiveCarryToNamed), "eaCGiveCarryToNamed"},
    {"KPUL", typeid(eaCKillUnits), "eaCKillUnits"},
    {"OMEG", typeid(eaCActivateOmega), "eaCActivateOmega"},
    {"ONAN", typeid(eaCOrderNToAttackN), "eaCOrderNToAttackN"},
    {"ONGN", typeid(eaCOrderNToGuardN), "eaCOrderNToGuardN"},
    {"SUOW", typeid(eaCSetUnitOwner), "eaCSetUnitOwner"},
    {"TELP", typeid(eaCTeleport), "eaCTeleport"},
    {"CSAL", typeid(eaCCentreScreen), "eaCCentreScreen"},
    {"DDIB", typeid(eaCBigDisplayedListed), "eaCBigDisplayedListed"},
    {"DLMS", typeid(eaCDisplayedListed), "eaCDisplayedListed"},
    {"DTXT", typeid(eaCDisplayText), "eaCDisplayText"},
    {"MOBJ", typeid(eaCMarkObjective), "eaCMarkObjective"},
    {"MVCM", typeid(eaCMoveToCam), "eaCMoveToCam"},
    {"MVRT", typeid(eaCBounceToCam), "eaCBounceToCam"},
    {"PING", typeid(eacActivatePingAtLocation), "eacActivatePingAtLocation"},
    {"PINU", typeid(eacActivatePingNamed), "eacActivatePingNamed"},
    {"PLAY", typeid(eaCTriggerMovie), "eaCTriggerMovie"},
    {"PNOF", typeid(eacDeActivatePingNamed), "eacDeActivatePingNamed"},
    {"POFF", typeid(eacDeActivatePingAtLocation), "eacDeActivatePingAtLocation"},
    {"SCOM", typeid(eaCSendCommunication), "eaCSendCommunication"},
    {"SOBJ", typeid(eaCSetObjective), "eaCSetObjective"},
    {"CAFG", typeid(eaCCaptureFlag), "eaCCaptureFlag"},
    {"CEAS", typeid(eaCCeaseFire), "eaCCeaseFire"},
    {"LOSE", typeid(eaCLose), "eaCLose"},
    {"MCRD", typeid(eaCModCredits), "eaCModCredits"},
    {"MTIP", typeid(eaCTerrInput), "eaCTerrInput"},
    {"RCRD", typeid(eaCSetCredits), "eaCSetCredits"},
    {"SALL", typeid(eaCSetPlayerTeam), "eaCSetPlayerTeam"},
    {"SCLM", typeid(eaCSetCreditLimit), "eaCSetCreditLimit"},
    {"SSPS", typeid(eaCStartPos), "eaCStartPos"},
    {"STCI", typeid(eaCSetCreditInput), "eaCSetCreditInput"},
    {"STCL", typeid(eaCSetPlayColour), "eaCSetPlayColour"},
    {"STLV", typeid(eaCSetTechLevel), "eaCSetTechLevel"},
    {"TPRI", typeid(eaCTerrPrio), "eaCTerrPrio"},
    {"UGCC", typeid(eaCUpgradeCommCentre), "eaCUpgradeCommCentre"},
    {"UGFG", typeid(eaCUpgradeFlag), "eaCUpgradeFlag"},
    {"WINS", typeid(eaCWin), "eaCWin"},
    {"BORG", typeid(eaCOrderBattalionRegroup), "eaCOrderBattalionRegroup"},
    {"BSBP", typeid(eaCSetBattPersistance), "eaCSetBattPersistance"},
    {"BSFR", typeid(eaCSetBattFormationFirstRowNum), "eaCSetBattFormationFirstRowNum"},
    {"BSNP", typeid(eaCSetBattFormationNumPoints), "eaCSetBattFormationNumPoints"},
    {"BSRA", typeid(eaCSetBattFormationArcAngle), "eaCSetBattFormationArcAngle"},
    {"BSRD", typeid(eaCSetBattFormationDir), "eaCSetBattFormationDir"},
    {"BSRF", typeid(eaCSetBattFormation), "eaCSetBattFormation"},
    {"BSRM", typeid(eaCSetBattFormationRowMult), "eaCSetBattFormationRowMult"},
    {"BSRP", typeid(eaCSetBattReccePoint), "eaCSetBattReccePoint"},
    {"BTAU", typeid(eaCBattAddUnits), "eaCBattAddUnits"},
    {"BTDB", typeid(eaCCreateTerrDefenceBatt), "eaCCreateTerrDefenceBatt"},
    {"BTDF", typeid(eaCBattDefend), "eaCBattDefend"},
    {"CBAT", typeid(eaCCreateBattalion), "eaCCreateBattalion"},
    {"DBAT", typeid(eaCDissolveBattalion), "eaCDissolveBattalion"},
    {"HBAT", typeid(eaCAddHeroToBatt), "eaCAddHeroToBatt"},
    {"RBAT", typeid(eaCRemoveFromBattalion), "eaCRemoveFromBattalion"},
    {"UBAT", typeid(eaCAddToBattalion), "eaCAddToBattalion"},
    {"ACBM", typeid(eaCStartBuildManager), "eaCStartBuildManager"},
    {"ADSM", typeid(eaCActivateTerrDefManagerSpawner), "eaCActivateTerrDefManagerSpawner"},
    {"AION", typeid(eaCAIon), "eaCAIon"},
    {"AIRS", typeid(eaCSetReconSettings), "eaCSetReconSettings"},
    {"AISS", typeid(eaCSetAIStance), "eaCSetAIStance"},
    {"AOAM", typeid(eaCActivateObjTypeAttackManager), "eaCActivateObjTypeAttackManager"},
    {"ASKM", typeid(eaCActivateSkirmishManager), "eaCActivateSkirmishManager"},
    {"ATAM", typeid(eaCActivateTerrAttackManager), "eaCActivateTerrAttackManager"},
    {"ATDM", typeid(eaCActivateTerrDefenceManager), "eaCActivateTerrDefenceManager"},
    {"ATNO", typeid(eaCAttackNamedObject), "eaCAttackNamedObject"},
    {"ATPM", typeid(eaCActivateTerrTakeProgManager), "eaCActivateTerrTakeProgManager"},
    {"ATRM", typeid(eaCActivateTerrRaidManager), "eaCActivateTerrRaidManager"},
    {"AUGM", typeid(eaCActivateUpgradeManager), "eaCActivateUpgradeManager"},
    {"BOAL", typeid(eaCBuildObject), "eaCBuildObject"},
    {"CONS", typeid(eaCConstruct), "eaCConstruct"},
    {"CUAF", typeid(eaCCreateAtFactory), "eaCCreateAtFactory"},
    {"ESCR", typeid(eaCEndScript), "eaCEndScript"},
    {"MVTP", typeid(eaCAssignToPath), "eaCAssignToPath"},
    {"PTGO", typeid(eaCStartPatrolPath), "eaCStartPatrolPath"},
    {"PTJN", typeid(eaCJoinPatrolPath), "eaCJoinPatrolPath"},
    {"PTSP", typeid(eaCStopPatrolPath), "eaCStopPatrolPath"},
    {"SKPR", typeid(eaCSetSkirmishPreference), "eaCSetSkirmishPreference"},
    {"XSCR", typeid(eaCExecuteScript), "eaCExecuteScript"},
};

// The number of values the grammar's template of the ident gives (its parameter slots).
unsigned slotsOf(eaCLogic* logic) {
    // A null logic counts as having no slots, so the check on the count fails instead of the call.
    return logic ? logic->getNumSlots() : 0;
}

// Each row is looked up in the grammar by its ident, turned into a logic item with the template's
// defaults, and handed to the factory. The class is compared through typeid, so a derived or a
// base class would not pass. The capture sink listens through both passes, which turns any report
// about missing or unreadable values into a failure.
TEST(missionFactories, EveryKnownIdentMakesItsClassFromTheStagedGrammarWithAllItsValues) {
    scriptItems items;
    ASSERT_TRUE(items.loaded);
    jxtest::CaptureSink sink;
    gameError.addSink(&sink, false);
    int listed = 0;
    for (const Made& m : kConditions) {
        SCOPED_TRACE(m.ident);
        // The template's defaults fill every slot: a full set of values.
        auto* type = items.grammar.conditionTemplates.searchByIdent(eaCIdent(m.ident));
        ASSERT_NE(type, nullptr);
        // The logic item lives for one round of the loop, while the object made from it stays in
        // the game's list after that.
        eaCCondition logic(static_cast<eaCConditionTemplate*>(type));
        // A template without slots would have no values to decode, and the row would then show
        // nothing about decoding.
        ASSERT_GT(slotsOf(&logic), 0u);
        eaCGameCondition* made = createGameCondition(&logic);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(typeid(*made), m.type);
        ++listed;
        // This is an assertion because the next line indexes the list with the same count.
        // Together they show that one call files exactly one object, and at the end.
        ASSERT_EQ(gameConditions().count, listed);
        EXPECT_EQ(gameConditions()[listed - 1], made);
        // Made again by its registered name.
        poNDynCreate::poCAbstractFactory* factory =
            poNDynCreate::poCAbstractFactory::find(m.className);
        // The lookup by name is how an archive makes the object again, so a class the script can
        // make but that is not registered could not be loaded.
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->getType(), m.type);
    }
    // The actions are filed in a list of their own, so the count starts again.
    listed = 0;
    for (const Made& m : kActions) {
        SCOPED_TRACE(m.ident);
        auto* type = items.grammar.actionTemplates.searchByIdent(eaCIdent(m.ident));
        ASSERT_NE(type, nullptr);
        eaCAction logic(static_cast<eaCActionTemplate*>(type));
        eaCGameAction* made = createGameAction(&logic);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(typeid(*made), m.type);
        ++listed;
        ASSERT_EQ(gameActions().count, listed);
        EXPECT_EQ(gameActions()[listed - 1], made);
        poNDynCreate::poCAbstractFactory* factory =
            poNDynCreate::poCAbstractFactory::find(m.className);
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->getType(), m.type);
    }
    // The sink is on the stack and has to leave gameError before it goes. The message of the check
    // below is built only when that check fails, so front() is not called on an empty list.
    gameError.removeSink(&sink);
    // No template of the grammar is short of what its ident reads.
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
}

TEST(missionFactories, AnUnknownIdentMakesNothingAndListsNothing) {
    scriptItems items;
    ASSERT_TRUE(items.loaded);
    // A known ident goes through the same calls, so that the count of 1 below shows the list does
    // take objects and that the unknown one and the null added nothing.
    eaCCondition always(static_cast<eaCConditionTemplate*>(
        items.grammar.conditionTemplates.searchByIdent(eaCIdent("ALWY"))));
    // Idents in neither table (an action ident the game does not know).
    eaCConditionTemplate strange(eaCIdent("QQQQ"), "Strange",
                                 new eaCGrammar("$NUMB$", &items.grammar), 0);
    // The ident differs from the known "DTXT" in its last letter, so a match on part of an ident
    // would be noticed.
    eaCActionTemplate text(eaCIdent("DTXQ"), "Text", new eaCGrammar("$NUMB$", &items.grammar), 0);
    eaCCondition unknown(&strange);
    eaCAction unknownAction(&text);
    EXPECT_NE(createGameCondition(&always), nullptr);
    EXPECT_EQ(createGameCondition(&unknown), nullptr);
    // A null logic is accepted and treated like an unknown ident: nothing is made and nothing is
    // filed.
    EXPECT_EQ(createGameCondition(nullptr), nullptr);
    EXPECT_EQ(gameConditions().count, 1);
    EXPECT_EQ(createGameAction(&unknownAction), nullptr);
    EXPECT_EQ(gameActions().count, 0);
}

TEST(missionFactories, AShortTemplateIsReportedAndItsMissingValuesDecodeAsNone) {
    scriptItems items;
    ASSERT_TRUE(items.loaded);
    jxtest::CaptureSink sink;
    gameError.addSink(&sink, false);
    // "TCTR" reads a name, a comparison and a value: only the name is there. The report names
    // the event being made.
    eaCTestCounter* tctr = nullptr;
    {
        // The object names the event being made for as long as it lives. The braces end it before
        // the next item is made, so each report carries its own event, and the one made after both
        // blocks says "no event".
        const eaCCuewire::makingEvent making("ambush");
        // One value is given where three are read, which gives the 2 missing values of the report.
        // The object is still made, with the missing parts as none.
        tctr =
            dynamic_cast<eaCTestCounter*>(createGameCondition(items.condition("TCTR", {"kills"})));
    }
    // "WAIT" without any value, in an event without a name.
    eaCWait* wait = nullptr;
    {
        const eaCCuewire::makingEvent making("#3");
        wait = dynamic_cast<eaCWait*>(createGameAction(items.action("WAIT", {})));
    }
    // "SCTR" without its value, made outside any event.
    auto* sctr = dynamic_cast<eaCSetCounter*>(createGameAction(items.action("SCTR", {"kills"})));
    // The sink is taken out before the checks, so it holds just what the three factory calls
    // reported.
    gameError.removeSink(&sink);
    ASSERT_NE(tctr, nullptr);
    ASSERT_NE(wait, nullptr);
    // A missing comparison becomes a null pointer and a missing number becomes 0. Code that uses a
    // condition's comparison has to allow for the null, as test() does below.
    EXPECT_EQ(tctr->getComparison(), nullptr);
    EXPECT_EQ(tctr->getReference(), 0);
    // The counter is found or made from the one name given, even though the rest of the values are
    // missing.
    ASSERT_NE(tctr->counter, nullptr);
    EXPECT_STREQ(tctr->counter->getName(), "kills");
    // Without its comparison the counting condition does not hold, whatever the counter says.
    EXPECT_FALSE(tctr->test(1));
    EXPECT_EQ(wait->getDuration(), 0);
    ASSERT_NE(sctr, nullptr);
    // The four lines come in the order of the calls. "WAIT" gives two of them: first that its
    // value holds no number, while it is decoded, and then the count of missing values. "TCTR" and
    // "SCTR" give one each, so 1 + 2 + 1 = 4.
    ASSERT_EQ(sink.lines.size(), 4u);
    EXPECT_NE(sink.lines[0].find("condition \"TCTR\" of event \"ambush\": 2 parameter value(s) "
                                 "missing"),
              std::string::npos)
        << sink.lines[0];
    EXPECT_NE(sink.lines[1].find("WAIT"), std::string::npos) << sink.lines[1];
    EXPECT_NE(sink.lines[1].find("holds no number"), std::string::npos) << sink.lines[1];
    EXPECT_NE(sink.lines[2].find("action \"WAIT\" of event \"#3\": 1 parameter value(s) missing"),
              std::string::npos)
        << sink.lines[2];
    EXPECT_NE(sink.lines[3].find("action \"SCTR\" of no event: 1 parameter value(s) missing"),
              std::string::npos)
        << sink.lines[3];
}

TEST(missionFactories, TwoActionsNamingOneFlagShareItAndOnlyTheFirstOwnsIt) {
    scriptItems items;
    // The order of these three calls decides the ownership: the first item to name "door" makes
    // the flag and owns it, and the later two find it in the list and just point to it.
    auto* first = dynamic_cast<eaCSetFlag*>(createGameAction(items.action("SFLG", {"door"})));
    auto* second = dynamic_cast<eaCClearFlag*>(createGameAction(items.action("CFLG", {"door"})));
    auto* test =
        dynamic_cast<eaCTestFlag*>(createGameCondition(items.condition("TFLG", {"door", "true"})));
    ASSERT_TRUE(first && second && test);
    // Equal pointers, and not merely equal names, show that there is a single flag. The list's
    // count of 1 below says the same from the other side.
    EXPECT_EQ(first->getVariable(), second->getVariable());
    EXPECT_EQ(test->flag, first->getVariable());
    EXPECT_TRUE(first->createdHere());
    EXPECT_FALSE(second->createdHere());
    EXPECT_FALSE(test->created);
    EXPECT_EQ(eaCFlag::list().count, 1);
    // A new flag is false: "true" does not hold until it is set.
    EXPECT_FALSE(test->test(1));
    // The flag is shared, so what one action writes, the condition reads at once: set makes "true"
    // hold, and clear ends it again. Neither action needs an event for this, so null is passed.
    first->perform(nullptr, 1);
    EXPECT_TRUE(test->test(1));
    second->perform(nullptr, 1);
    EXPECT_FALSE(test->test(1));
    // The game's end deletes the flag once, with the action that made it.
    deleteAllGameActions();
    // The flag has already gone with its action at this point, while the condition still holds a
    // pointer to it. Deleting the condition must not delete the flag a second time, which its
    // created mark of false says.
    deleteAllGameConditions();
    EXPECT_EQ(eaCFlag::list().count, 0);
}

// Writes the game's lists as the game root does: each count, then each object.
std::vector<unsigned char> saveLists() {
    poCArchive out;
    out.openMemory();
    // Both functions are added under the same names as in loadLists; the names have to agree on
    // the two sides.
    out.addFunction("createGameCondition", createGameCondition);
    out.addFunction("createGameAction", createGameAction);
    int32_t count = gameActions().count;
    // The count goes out before the objects, since the reader has no other way to know where the
    // actions end and the conditions begin.
    out.serialize(count, false);
    for (int i = 0; i < count; ++i) {
        // serialize takes the pointer by reference, so a local copy is passed and the list's own
        // entry is left alone.
        eaCGameAction* a = gameActions()[i];
        out.serialize(a, false);
    }
    // Actions come before conditions here, and loadLists has to read them in the same order.
    count = gameConditions().count;
    out.serialize(count, false);
    for (int i = 0; i < count; ++i) {
        eaCGameCondition* c = gameConditions()[i];
        out.serialize(c, false);
    }
    // The archive is closed before its bytes are taken, and an error found while writing is
    // reported here.
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}

// Reads them back into the emptied lists; false when the archive failed.
bool loadLists(const std::vector<unsigned char>& bytes, std::string& error) {
    poCArchive in;
    in.addFunction("createGameCondition", createGameCondition);
    in.addFunction("createGameAction", createGameAction);
    // On this path the error text is left as the caller passed it.
    if (!in.openMemory(bytes.data(), bytes.size()))
        return false;
    int32_t count = 0;
    in.serialize(count, true);
    // The loop also watches for a failed archive, so a count read from damaged bytes does not keep
    // it going after the first error.
    for (int32_t i = 0; i < count && !in.isFailed(); ++i) {
        eaCGameAction* a = nullptr;
        in.serialize(a, true);
        // claim takes the object over from the archive, and only then is it filed in the game's
        // list, so that it has one owner. Filing in reading order is what keeps the list's order
        // across a save.
        if (a && in.claim(a))
            registerGameAction(a);
    }
    in.serialize(count, true);
    for (int32_t i = 0; i < count && !in.isFailed(); ++i) {
        eaCGameCondition* c = nullptr;
        in.serialize(c, true);
        if (c && in.claim(c))
            registerGameCondition(c);
    }
    // The comparisons are the host's table's (the host reads them in a saved game).
    std::vector<eaCond*> comparisons;
    // Conditions point to their comparisons, so these were read along with them but filed nowhere.
    // The sweep goes over all objects of the archive and takes those comparisons that nobody has
    // claimed yet. Running it after both loops means every condition has been read.
    for (size_t i = 0; i < in.getNumObjects(); ++i)
        if (auto* c = dynamic_cast<eaCond*>(in.getObject(i)); c && !in.isClaimed(c) && in.claim(c))
            comparisons.push_back(c);
    // Everything to be kept is claimed before the archive is closed, and close gives the final
    // verdict on the reading.
    const bool sound = in.close();
    error = in.getError();
    // The game's table is replaced only after a sound read; otherwise it keeps the comparisons it
    // had.
    if (sound)
        replaceComparisons(comparisons.data(), int32_t(comparisons.size()));
    return sound;
}

// The lists are filled, saved, emptied and loaded, then saved again and compared byte for byte.
// After that some fields are checked by hand and the shared counter is put to work, because equal
// bytes alone would not show that the loaded objects still act together.
TEST(missionFactories, SavedAndLoadedTheListsKeepTheirOrderTheirFieldsAndTheirSharedVariables) {
    scriptItems items;
    // The places in this table are used as indexes further down (0, 1, 5, 6, 10 and 11), so a new
    // row belongs at the end. "INCT" stands first to be the one that makes the counter "score",
    // and "SCTR" shares it.
    const std::vector<std::pair<const char*, std::vector<std::string>>> actions = {
        {"INCT", {"score", "5"}},
        {"SCTR", {"score", "-3"}},
        {"SFLG", {"door"}},
        {"XFLG", {"door"}},
        {"SCDW", {"bomb", "90"}},
        {"VCDW", {"bomb", "style C"}},
        {"WAIT", {"12"}},
        {"WMIL", {"250"}},
        {"BOAR", {"Nobody", "Nothing"}},
        {"ALIG", {"Nobody"}},
        {"OMEG", {"Infect", "player 3", "any building", "30"}},
        {"SUOW", {"player 2", "light tank", "Nowhere", "player 5"}},
    };
    for (const auto& [ident, values] : actions)
        ASSERT_NE(createGameAction(items.action(ident, values)), nullptr) << ident;
    // Places 0, 3 and 4 are used below. "DEST" has an empty value in the middle, which must keep
    // its slot so that "enemy players" is still read as the fifth value.
    const std::vector<std::pair<const char*, std::vector<std::string>>> conditions = {
        {"TCTR", {"score", "more than", "4"}},
        {"TFLG", {"door", "false"}},
        {"CNDN", {"bomb", "fewer than", "10"}},
        {"EGTM", {"players", "exactly", "60"}},
        {"PLAC", {"more than or exactly", "2", "computer controlled players"}},
        {"DEST", {"current player", "more than", "3", "", "enemy players"}},
        {"COBJ", {"2", "complete"}},
        {"NOBP", {"Nobody", "player 4"}},
    };
    for (const auto& [ident, values] : conditions)
        ASSERT_NE(createGameCondition(items.condition(ident, values)), nullptr) << ident;

    const std::vector<unsigned char> bytes = saveLists();
    // The lists are emptied before loading, and the counter's list is checked as well. Otherwise a
    // loaded action could find the old counter, and the sharing seen later would prove nothing
    // about the archive.
    deleteAllGameActions();
    deleteAllGameConditions();
    ASSERT_EQ(eaCCounter::list().count, 0);
    std::string error;
    ASSERT_TRUE(loadLists(bytes, error)) << error;
    ASSERT_EQ(gameActions().count, int(actions.size()));
    ASSERT_EQ(gameConditions().count, int(conditions.size()));
    // Loaded, the lists write the same bytes.
    EXPECT_EQ(saveLists(), bytes);

    auto* inct = dynamic_cast<eaCIncreaseCounter*>(gameActions()[0]);
    auto* sctr = dynamic_cast<eaCSetCounter*>(gameActions()[1]);
    auto* vcdw = dynamic_cast<eaCShowCountdown*>(gameActions()[5]);
    auto* wait = dynamic_cast<eaCWait*>(gameActions()[6]);
    auto* tctr = dynamic_cast<eaCTestCounter*>(gameConditions()[0]);
    auto* egtm = dynamic_cast<eaCElapsedTime*>(gameConditions()[3]);
    auto* plac = dynamic_cast<eaCPlayersActive*>(gameConditions()[4]);
    // The casts give null for a wrong class, so one assertion covers the order of the loaded lists
    // before any field is read through these pointers.
    ASSERT_TRUE(inct && sctr && vcdw && wait && tctr && egtm && plac);
    EXPECT_EQ(inct->getValue(), 5);
    EXPECT_EQ(sctr->getValue(), -3);
    // The style is kept as a number: the letter C gives 2.
    EXPECT_EQ(vcdw->getStyle(), 2);
    // "WAIT" is written in seconds and kept in milliseconds, so 12 becomes 12000. The elapsed-time
    // threshold is converted in the same way, 60 to 60000, whereas the seconds of "OMEG" below
    // stay at 30.
    EXPECT_EQ(wait->getDuration(), 12000);
    EXPECT_EQ(egtm->threshold, 60000);
    EXPECT_EQ(plac->groupCode, 14);
    EXPECT_EQ(plac->getReference(), 2);
    auto* omeg = dynamic_cast<eaCActivateOmega*>(gameActions()[10]);
    auto* suow = dynamic_cast<eaCSetUnitOwner*>(gameActions()[11]);
    ASSERT_TRUE(omeg && suow);
    EXPECT_TRUE(omeg->infect);
    EXPECT_EQ(omeg->slot, 3);
    // "any building" is a group and not a single type, so its code is negative, unlike the 11 of
    // "light tank" below.
    EXPECT_EQ(omeg->buildingType, -7);
    EXPECT_EQ(omeg->seconds, 30);
    EXPECT_EQ(suow->fromPlayer, 2);
    EXPECT_EQ(suow->objectType, 11);
    EXPECT_EQ(suow->toPlayer, 5);
    // One counter, shared by the two actions and the condition, owned by the first.
    EXPECT_EQ(eaCCounter::list().count, 1);
    // The saved counter must come back once. If each action had read its own copy, the arithmetic
    // below would go wrong.
    EXPECT_EQ(inct->getVariable(), sctr->getVariable());
    EXPECT_EQ(tctr->counter, inct->getVariable());
    EXPECT_TRUE(inct->createdHere());
    // The counter is set to -3, and adding 5 gives 2, which is not more than 4. The second
    // addition gives 7, and the condition holds. This needs the shared counter, the saved amounts
    // and the loaded comparison all at once.
    sctr->perform(nullptr, 1);
    inct->perform(nullptr, 1);
    EXPECT_EQ(tctr->counter->get(), 2);
    EXPECT_FALSE(tctr->test(1));
    inct->perform(nullptr, 1);
    EXPECT_TRUE(tctr->test(1));
    // The comparisons are the table's, read back in place.
    EXPECT_NE(tctr->getComparison(), nullptr);
    deleteAllGameActions();
    deleteAllGameConditions();
    EXPECT_EQ(eaCCounter::list().count, 0);
    // The comparisons belong to their own table and not to the conditions, so emptying the two
    // lists leaves them and they are deleted separately.
    deleteComparisons();
}

} // namespace

namespace {

// The fixed words of a parameter type of the staged grammar, in its order.
std::vector<std::string> wordsOf(scriptItems& items, const char* type) {
    std::vector<std::string> out;
    // A type the grammar does not have gives an empty list, which the caller's minimum count then
    // catches.
    eaCParam* param = items.grammar.params.getParamByKey(eaCIdent(type).getIdent());
    if (!param)
        return out;
    // The next entry is asked for without saying which came before, so the parameter itself keeps
    // the place. Two walks over one parameter must not be mixed; copying the words out first
    // avoids that.
    for (char* w = param->getFirstEntry(); w; w = param->getNextEntry())
        out.emplace_back(w);
    return out;
}

// Each parameter type is paired with the rule that decodes it and with that rule's own mark for no
// match: 0 for most, 8 for colours, a negative number for battalions and null for comparisons. A
// word added to the grammar without a matching change in the rule fails here.
TEST(missionFactories, EveryFixedWordTheGrammarOffersDecodesToAValue) {
    scriptItems items;
    ASSERT_TRUE(items.loaded);
    const struct {
        const char* type;
        // A lower bound on the number of words. Without it an empty or missing parameter type
        // would pass, as the loop over its words would check nothing.
        size_t atLeast;
        bool (*decodes)(const dCString&);
    } types[] = {
        {"OBJT", 96, [](const dCString& t) { return eventaction::parseObjectType(&t) != 0; }},
        {"MGRT", 11, [](const dCString& t) { return eventaction::parseManagerType(&t) != 0; }},
        {"COLR", 16, [](const dCString& t) { return eventaction::parseColour(&t) != 8; }},
        {"BATT", 10,
         [](const dCString& t) {
             const int32_t n = eventaction::parseBattalionNumber(&t);
             // The upper limit is checked here because the rule itself also decodes numbers past
             // the table, such as 12.
             return n >= 0 && n < eventaction::kBattalions;
         }},
        {"PGRP", 14, [](const dCString& t) { return eaCPlayersActive::parseGroupCode(&t) != 0; }},
        {"COMP", 6,
         [](const dCString& t) {
             eaCond* c = eventaction::parseComparison(&t);
             // Decoding files the comparison in the game's table, so it is emptied after each word
             // and the result is just whether one was made.
             deleteComparisons();
             return c != nullptr;
         }},
        {"PNUM", 8, [](const dCString& t) { return eventaction::parsePlayerNumber(&t) != 0; }},
    };
    for (const auto& type : types) {
        SCOPED_TRACE(type.type);
        const std::vector<std::string> words = wordsOf(items, type.type);
        EXPECT_GE(words.size(), type.atLeast);
        for (const std::string& w : words) {
            const dCString text(w.c_str());
            // An expectation and not an assertion, so that one run lists every word that fails.
            EXPECT_TRUE(type.decodes(text)) << w;
        }
    }
    // The manager words of the computer players' scripts reach every type they name.
    std::vector<int32_t> managers;
    for (const std::string& w : wordsOf(items, "MGRT")) {
        const dCString text(w.c_str());
        managers.push_back(eventaction::parseManagerType(&text));
    }
    // The order follows the grammar's own order of words, so moving a word there changes this list
    // too. It ties the words to exact numbers, where the check above asks only for something other
    // than 0; 17 and 20 are also the values of the raid and bunker words in the decoding tests.
    EXPECT_EQ(managers, (std::vector<int32_t>{5, 6, 8, 9, 10, 11, 12, 17, 18, 19, 20}));
}

} // namespace
