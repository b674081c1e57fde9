// The condition and action factories: the ident selects the class, whose constructor reads and
// decodes the parameter texts in its template's order; the object is filed in the game's list.
// A template that holds fewer values than its ident reads is reported once with the ident and
// the event being made; the missing values decode as their rule's "none".
#include "mission/factories.h"

#include "eaCuewire.h"
#include "eaLogicKinds.h"
#include "mission/aiactions.h"
#include "mission/battalionactions.h"
#include "mission/conditions.h"
#include "mission/errorsinks.h"
#include "mission/gamelists.h"
#include "mission/heroblocks.h"
#include "mission/missionitems.h"
#include "mission/namedconditions.h"
#include "mission/objectactions.h"
#include "mission/playeractions.h"
#include "mission/presentationactions.h"
#include "mission/variableactions.h"

#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

// Turns a scripted condition or action into the game object that carries it out. The two create
// functions take the same path: missionParams wraps the event model's object, find looks its ident
// up in a table, and the entry's maker, an instance of this template, constructs the class from
// the parameters. After that reportShort tells of missing values and the object is registered and
// returned. Conditions and actions have separate tables, so an ident is only looked for among its
// own kind.
template <class T, class Base> Base* make(missionParams& params) {
    return new T(params);
}

using ConditionMaker = eaCGameCondition* (*)(missionParams&);
using ActionMaker = eaCGameAction* (*)(missionParams&);

// A separate type from ActionEntry because the makers return different base classes; find works
// with either, as it needs no more than the ident member.
struct ConditionEntry {
    const char* ident;
    ConditionMaker maker;
};
struct ActionEntry {
    const char* ident;
    ActionMaker maker;
};

// JX_CONDITION("HSCD", eaCHasCredits) becomes { "HSCD", &make<eaCHasCredits, eaCGameCondition> }.
// A class entered this way must derive from eaCGameCondition and have a constructor that accepts a
// missionParams reference, or the table does not compile.
#define JX_CONDITION(ident, T)                                                                     \
    { ident, &make<T, eaCGameCondition> }
// The same pairing with eaCGameAction as the base, so a condition class put in the action table by
// mistake is refused by the compiler unless it also derives from that base.
#define JX_ACTION(ident, T)                                                                        \
    { ident, &make<T, eaCGameAction> }

// A new condition becomes available to scripts by an entry here. The order of entries has no
// effect on the result as long as no ident is repeated; a second entry with the same ident would
// never be reached.
const ConditionEntry kConditions[] = {
    JX_CONDITION("ALWY", eaCAlways),
    JX_CONDITION("CNDN", eaCCountdownReached),
    JX_CONDITION("COBJ", eaCCheckObjective),
    JX_CONDITION("DEST", eaCDestroy),
    JX_CONDITION("DETH", eaCDeaths),
    JX_CONDITION("DETL", eaCDeathsAtZone),
    JX_CONDITION("EGTM", eaCElapsedTime),
    JX_CONDITION("EXSF", eaCExistFor),
    JX_CONDITION("EXST", eaCExist),
    JX_CONDITION("HSCD", eaCHasCredits),
    JX_CONDITION("HSNT", eaCHasNumTerritories),
    JX_CONDITION("HSOB", eaCHasObject),
    JX_CONDITION("PCTE", eaCOwnsTerritory),
    JX_CONDITION("PERC", eaCHasPercentTerritories),
    JX_CONDITION("PLAC", eaCPlayersActive),
    JX_CONDITION("TCTR", eaCTestCounter),
    JX_CONDITION("TFLG", eaCTestFlag),
    JX_CONDITION("ABOA", eaCAboard),
    JX_CONDITION("ABOU", eaCUnitAboard),
    JX_CONDITION("FOGA", eaCFogActive),
    JX_CONDITION("NABC", eaCNotAboard),
    JX_CONDITION("NOBD", eaCNamedObjectDestroyed),
    JX_CONDITION("NOBP", eaCNamedObjectExistPlayer),
    JX_CONDITION("NOBS", eaCNamedObjectBeenSeen),
    JX_CONDITION("NOBX", eaCNamedObjectExist),
    JX_CONDITION("NONP", eaCNamedObjectNotExistPlayer),
    JX_CONDITION("NOXL", eaCNamedObjectExistLocn),
    JX_CONDITION("TFEL", eaCTerrainFeatureExists),
    JX_CONDITION("TFNL", eaCTerrainFeatureNotExists),
};

// Idents that look alike can stand for separate classes: DCTR makes eaCDecCounter and DECT makes
// eaCDecreaseCounter, and ICTR and INCT differ in the same way. Change an ident only together with
// the scripts that use it, since the text is the sole link between them.
const ActionEntry kActions[] = {
    JX_ACTION("CFLG", eaCClearFlag),
    JX_ACTION("DCTR", eaCDecCounter),
    JX_ACTION("DECT", eaCDecreaseCounter),
    JX_ACTION("HCDW", eaCStopCountdown),
    JX_ACTION("ICDW", eaCHideCountdown),
    JX_ACTION("ICTR", eaCIncCounter),
    JX_ACTION("INCT", eaCIncreaseCounter),
    JX_ACTION("PCDW", eaCPauseCountdown),
    JX_ACTION("RCDW", eaCResumeCountdown),
    JX_ACTION("SCDW", eaCStartCountdown),
    JX_ACTION("SCTR", eaCSetCounter),
    JX_ACTION("SFLG", eaCSetFlag),
    JX_ACTION("VCDW", eaCShowCountdown),
    JX_ACTION("WAIT", eaCWait),
    JX_ACTION("WMIL", eaCWaitMill),
    JX_ACTION("XFLG", eaCToggleFlag),
    JX_ACTION("ALIG", eaCHeroAlight),
    JX_ACTION("BOAR", eaCHeroBoard),
    JX_ACTION("LAND", eaCHeroLand),
    JX_ACTION("TOFF", eaCHeroHover),
    JX_ACTION("WARP", eaCHeroWarpBoard),
    JX_ACTION("AORD", eaCOrder),
    JX_ACTION("BOOM", eaCDestroyTerrainFeaturesLocation),
    JX_ACTION("CHNO", eaCChangeNamedOwner),
    JX_ACTION("CHTP", eaCChangeNamedTeamPallete),
    JX_ACTION("CUAL", eaCCreateUnits),
    JX_ACTION("DMIN", eaCDetMines),
    JX_ACTION("DNOB", eaCDestroyNamedObject),
    JX_ACTION("EJCT", eaCEjectCargo),
    JX_ACTION("GIVE", eaCGiveCarryToNamed),
    JX_ACTION("KPUL", eaCKillUnits),
    JX_ACTION("OMEG", eaCActivateOmega),
    JX_ACTION("ONAN", eaCOrderNToAttackN),
    JX_ACTION("ONGN", eaCOrderNToGuardN),
    JX_ACTION("SUOW", eaCSetUnitOwner),
    JX_ACTION("TELP", eaCTeleport),
    JX_ACTION("CSAL", eaCCentreScreen),
    JX_ACTION("DDIB", eaCBigDisplayedListed),
    JX_ACTION("DLMS", eaCDisplayedListed),
    JX_ACTION("DTXT", eaCDisplayText),
    JX_ACTION("MOBJ", eaCMarkObjective),
    JX_ACTION("MVCM", eaCMoveToCam),
    JX_ACTION("MVRT", eaCBounceToCam),
    JX_ACTION("PING", eacActivatePingAtLocation),
    JX_ACTION("PINU", eacActivatePingNamed),
    JX_ACTION("PLAY", eaCTriggerMovie),
    JX_ACTION("PNOF", eacDeActivatePingNamed),
    JX_ACTION("POFF", eacDeActivatePingAtLocation),
    JX_ACTION("SCOM", eaCSendCommunication),
    JX_ACTION("SOBJ", eaCSetObjective),
    JX_ACTION("CAFG", eaCCaptureFlag),
    JX_ACTION("CEAS", eaCCeaseFire),
    JX_ACTION("LOSE", eaCLose),
    JX_ACTION("MCRD", eaCModCredits),
    JX_ACTION("MTIP", eaCTerrInput),
    JX_ACTION("RCRD", eaCSetCredits),
    JX_ACTION("SALL", eaCSetPlayerTeam),
    JX_ACTION("SCLM", eaCSetCreditLimit),
    JX_ACTION("SSPS", eaCStartPos),
    JX_ACTION("STCI", eaCSetCreditInput),
    JX_ACTION("STCL", eaCSetPlayColour),
    JX_ACTION("STLV", eaCSetTechLevel),
    JX_ACTION("TPRI", eaCTerrPrio),
    JX_ACTION("UGCC", eaCUpgradeCommCentre),
    JX_ACTION("UGFG", eaCUpgradeFlag),
    JX_ACTION("WINS", eaCWin),
    JX_ACTION("BORG", eaCOrderBattalionRegroup),
    JX_ACTION("BSBP", eaCSetBattPersistance),
    JX_ACTION("BSFR", eaCSetBattFormationFirstRowNum),
    JX_ACTION("BSNP", eaCSetBattFormationNumPoints),
    JX_ACTION("BSRA", eaCSetBattFormationArcAngle),
    JX_ACTION("BSRD", eaCSetBattFormationDir),
    JX_ACTION("BSRF", eaCSetBattFormation),
    JX_ACTION("BSRM", eaCSetBattFormationRowMult),
    JX_ACTION("BSRP", eaCSetBattReccePoint),
    JX_ACTION("BTAU", eaCBattAddUnits),
    JX_ACTION("BTDB", eaCCreateTerrDefenceBatt),
    JX_ACTION("BTDF", eaCBattDefend),
    JX_ACTION("CBAT", eaCCreateBattalion),
    JX_ACTION("DBAT", eaCDissolveBattalion),
    JX_ACTION("HBAT", eaCAddHeroToBatt),
    JX_ACTION("RBAT", eaCRemoveFromBattalion),
    JX_ACTION("UBAT", eaCAddToBattalion),
    JX_ACTION("ACBM", eaCStartBuildManager),
    JX_ACTION("ADSM", eaCActivateTerrDefManagerSpawner),
    JX_ACTION("AION", eaCAIon),
    JX_ACTION("AIRS", eaCSetReconSettings),
    JX_ACTION("AISS", eaCSetAIStance),
    JX_ACTION("AOAM", eaCActivateObjTypeAttackManager),
    JX_ACTION("ASKM", eaCActivateSkirmishManager),
    JX_ACTION("ATAM", eaCActivateTerrAttackManager),
    JX_ACTION("ATDM", eaCActivateTerrDefenceManager),
    JX_ACTION("ATNO", eaCAttackNamedObject),
    JX_ACTION("ATPM", eaCActivateTerrTakeProgManager),
    JX_ACTION("ATRM", eaCActivateTerrRaidManager),
    JX_ACTION("AUGM", eaCActivateUpgradeManager),
    JX_ACTION("BOAL", eaCBuildObject),
    JX_ACTION("CONS", eaCConstruct),
    JX_ACTION("CUAF", eaCCreateAtFactory),
    JX_ACTION("ESCR", eaCEndScript),
    JX_ACTION("MVTP", eaCAssignToPath),
    JX_ACTION("PTGO", eaCStartPatrolPath),
    JX_ACTION("PTJN", eaCJoinPatrolPath),
    JX_ACTION("PTSP", eaCStopPatrolPath),
    JX_ACTION("SKPR", eaCSetSkirmishPreference),
    JX_ACTION("XSCR", eaCExecuteScript),
};

#undef JX_CONDITION
#undef JX_ACTION

// Compares the whole ident, case included, so "DETH" and "DETL" are kept apart by their last
// letter. The result points into a constant table that lasts as long as the program, so it never
// needs freeing.
template <class Entry, size_t N> const Entry* find(const Entry (&table)[N], const std::string& id) {
    for (const Entry& e : table)
        if (id == e.ident)
            return &e;
    return nullptr;
}

void reportShort(const missionParams& params, const char* kind) {
    // A complete set of parameters leaves here without a report, before any text is built.
    if (params.getMissing() == 0)
        return;
    // May be null when no event is being made, and a std::string must not be built from null,
    // hence the test in the next line.
    const char* event = eaCCuewire::eventBeingMade();
    const std::string where = event ? "event \"" + std::string(event) + "\"" : "no event";
    gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
    // For two missing values of HSCD in an event called "Start" the text reads: condition "HSCD"
    // of event "Start": 2 parameter value(s) missing, read as none. The report does not stop the
    // making; the object is still registered and returned.
    eCError::handle("%s \"%s\" of %s: %d parameter value(s) missing, read as none", kind,
                    params.ident().c_str(), where.c_str(), int(params.getMissing()));
}

} // namespace

eaCGameCondition* createGameCondition(eaCCondition* condition) {
    // Lives only until this function returns, while the object made from it goes on. A constructor
    // must therefore take over the values it needs and keep no reference to params.
    missionParams params(condition);
    const ConditionEntry* entry = find(kConditions, params.ident());
    // An unknown ident returns before anything is made, reported or registered, so there is
    // nothing to undo and the caller has to handle the null.
    if (!entry)
        return nullptr;
    eaCGameCondition* made = entry->maker(params);
    // Has to follow the maker: the class's constructor does the reading, so what is missing for
    // this ident is known only once it has run.
    reportShort(params, "condition");
    // Comes last, so the game's list receives an object whose constructor has finished. The caller
    // gets the same pointer and must not register it a second time.
    registerGameCondition(made);
    return made;
}

eaCGameAction* createGameAction(eaCAction* action) {
    // As with conditions, params ends with this call and the action's constructor must not hold on
    // to it.
    missionParams params(action);
    const ActionEntry* entry = find(kActions, params.ident());
    if (!entry)
        return nullptr;
    eaCGameAction* made = entry->maker(params);
    reportShort(params, "action");
    // Actions go to their own registration, apart from conditions; an object made elsewhere by
    // calling a maker directly would miss this step.
    registerGameAction(made);
    return made;
}
