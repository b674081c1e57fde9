// player: one side of a game (the neutral player in slot 0, a human or a computer player) with
// its accounts, team, per-type books, battalions, score and outcome, and the team colour,
// texture and material its models are drawn with. humanPlayer, nullPlayer and ccpPlayer are its
// saved kinds; their 3D variants own the factory that makes their objects.
#pragma once

#include "players/advpm.h"
#include "players/battlestats.h"
#include "players/rescrc.h"
#include "shell/timers.h"
#include "world/objpos.h"

#include "oxcolour.h"
#include "poPersistence.h"

#include <cstdint>
#include <set>
#include <vector>

class aiActionEngine;
class aiActionPacket;
class cBattleStats;
class aiBoltOnManagerManager;
class aiRequestManager;
class aiResourceManager;
class battalion;
class commandObj;
class CTeam;
class CZone;
class dummyPanel;
class nullBattalion;
class oxCMaterial;
class oxCNode;
class oxCTexture;
class playerImplementation;
class sob;
class territory;

// Credit ratings.
enum : int32_t { BANKRUPT = 0, POOR = 1, AVERAGE = 2, RICH = 3 };

class player : public poCPersistence {
  public:
    static constexpr int kTypes = 169;
    static constexpr int kKillTypes = 75;
    static constexpr int kPlayers = 9;
    static constexpr int kBuildingClasses = 22;
    static constexpr int kUnitClasses = 7;
    static constexpr int kRing = 32;
    static constexpr int kStoreBlocks = 71;
    static constexpr int kStoreSlots = 100;
    static constexpr int32_t kPlaying = 1, kLost = 2, kWon = 3;

    // For the archive's factory only.
    player();
    player(int32_t number, CTeam* team, int32_t colourIndex);
    ~player() override;
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return -1; }

    // ---- identity and team ------------------------------------------------------------------
    int32_t getPlayerNumber() const { return number; }
    int32_t getKind() const { return kind; }
    void setKind(int32_t k) { kind = k; }
    // Kind 2: a computer player.
    bool isComputer() const { return kind == 2; }
    int32_t getColourIndex() const { return colourIndex; }
    // Recolours the player and every stored object of types 1..70.
    void setColourIndex(int32_t index);
    uint32_t getColour() const { return colourWord; }
    // The 24-bit colour word of a team colour index 0..8 (0 outside).
    static uint32_t getColourWord(int index);
    CTeam* getTeam() const { return team; }
    // Only the team keeps this in step with its member list.
    void setTeam(CTeam* t) { team = t; }
    bool hasNoTeam() const { return team == nullptr; }
    bool isFriendOf(const player* other) const;
    bool isEnemyOf(const player* other) const;
    bool isLocalOrComputer() const;
    // Enemy players holding a live Command Centre; first gets the slot of the first (0: none).
    int32_t countEnemyCommandCentres(int32_t& first) const;
    uint32_t getOwnBit() const { return ownBit; }
    uint32_t getForeignMask() const { return foreignMask; }
    oxCMaterial* getTeamMaterial() const { return material; }

    // ---- accounts, score, territory, level flags ---------------------------------------------
    rescrc credits, secondAccount, thirdAccount;
    void setCredits(int32_t amount) { credits.amount = float(amount); }
    int32_t getCreditRating() const;
    void addScore(int32_t points) { score += points; }
    int32_t getScore() const { return score; }
    void addTerritory() { ++territoryCount; }
    void removeTerritory() { --territoryCount; }
    void addJoinedPart() { ++joinedCount; }
    void removeJoinedPart() { --joinedCount; }
    void addJoinedParts(int32_t n) { joinedCount += n; }
    void removeJoinedParts(int32_t n) { joinedCount -= n; }
    void joinedToOwn() { --joinedCount, ++territoryCount; }
    void ownToJoined() { ++joinedCount, --territoryCount; }
    int32_t getTerritoryCount() const { return territoryCount; }
    int32_t getJoinedCount() const { return joinedCount; }
    int32_t getTerritoryPercent() const { return territoryPercent; }
    void setTerritoryPercent(int32_t p) { territoryPercent = p; }
    bool getLevelFlag1() const { return levelFlags[0]; }
    bool getLevelFlag2() const { return levelFlags[1]; }
    bool getLevelFlag3() const { return levelFlags[2]; }
    void setLevelFlag1(bool on) { levelFlags[0] = on; }
    void setLevelFlag2(bool on) { levelFlags[1] = on; }
    void setLevelFlag3(bool on) { levelFlags[2] = on; }
    // The three level flags of the level's player set-up at once.
    void setKindFlags(uint8_t first, uint8_t second, uint8_t third);
    int32_t getTechLevel() const { return techLevel; }
    void setTechLevel(int32_t level) { techLevel = level; }
    static int32_t getMaxTechLevel() { return maxTechLevel; }
    int32_t getMaxUnits() const { return maxUnits; }
    void setMaxUnits(int32_t n) { maxUnits = n; }

    // ---- result --------------------------------------------------------------------------
    int32_t getResultState() const { return resultState; }
    void setResultState(int32_t state) { resultState = state; }
    int32_t getEndTime() const { return endTime; }
    // The game clock second of the player's win.
    void setEndTime(int32_t seconds) { endTime = seconds; }
    bool isFinished() const { return finished; }
    void setFinished(bool on) { finished = on; }
    bool hasResigned() const { return resigned; }
    void setResigned(bool on) { resigned = on; }
    // The left-the-game flag is the resigned flag: such a player no longer takes part in the
    // world-state check.
    bool hasLeftGame() const { return resigned; }
    // Out of play: the final game status is set (the result was decided).
    bool isOutOfPlay() const { return finished; }
    // One frame's defeat test under a game condition 0..4; the time limit in ms for 3.
    void checkDefeat(int32_t condition, int64_t timeLimit);

    // ---- battalions ------------------------------------------------------------------------
    // An empty battalion with the job (draws the formation kind).
    battalion* createBattalion(int32_t action, int32_t kind);
    // Each makes a battalion with the job, the building to construct and the priority, links it
    // in by priority and answers it.
    battalion* createBattalionAroundUnit(int32_t action, int32_t kind, commandObj* unit,
                                         int32_t buildingType, int32_t priority);
    battalion* createBattalionAtPosition(int32_t action, int32_t kind, const objpos& position,
                                         int32_t buildingType, int32_t priority);
    battalion* createBattalionForZone(int32_t action, int32_t kind, territory* where,
                                      int32_t buildingType, int32_t priority);
    battalion* createBattalionForZone(int32_t action, int32_t kind, CZone* zone,
                                      int32_t buildingType, int32_t priority);
    // After every battalion of equal or higher priority.
    void insertBattalion(battalion* b);
    battalion* findBattalion(int32_t action, int32_t kind, commandObj* target) const;
    battalion* findBattalionForZone(int32_t action, int32_t kind, const territory* where) const;
    battalion* findBattalionForZone(int32_t action, int32_t kind, const CZone* zone) const;
    // Unlinks the battalion, lets its members go (with dropAll to nothing, else to the pool) and
    // deletes it unless it is the pool; nothing for null.
    void removeBattalion(battalion* b, bool dropAll);
    void removeFlagBattalions();
    // False when no battalion took the unit (it then goes to the null battalion).
    bool assignToBattalion(sob* unit);
    void updateBattalions();
    battalion* getFirstBattalion() const { return firstBattalion; }
    battalion* getLastBattalion() const { return lastBattalion; }
    // The computer player's pool of units in no battalion (null for other players); the player
    // owns it.
    nullBattalion* getNullBattalion() const { return nullBattalionRef; }
    void setNullBattalion(nullBattalion* pool) { nullBattalionRef = pool; }
    // The computer player's AI alone (managers, queues, battalions, pool and which records its
    // units point at), written, or read in place of the player's own while the player and the
    // world stay. The archive must know this player as an object both sides hold
    // (poCArchive::addKnownObject). A sound read replaces the AI and points the units at the
    // records read; a failed one keeps the AI the player had. True when the archive is sound.
    bool serializeAiInPlace(poCArchive& archive, bool loading);

    // ---- counters --------------------------------------------------------------------------
    int32_t getTypeCount(int32_t type) const {
        return inRange(type) && typeCounts ? typeCounts[type] : 0;
    }
    void setTypeCount(int type, uint16_t n) {
        if (inRange(type) && typeCounts)
            typeCounts[type] = n;
    }
    uint16_t getMaxAvailable(int type) const { return inRange(type) && maxima ? maxima[type] : 0; }
    int32_t getAllowance(int type) const {
        return inRange(type) && allowance ? allowance[type] : 0;
    }
    int32_t getMaximaTotal() const { return maximaTotal; }
    int16_t getLosses(int type) const { return inRange(type) && losses ? losses[type] : 0; }
    void addLoss(int type) {
        if (inRange(type) && losses)
            ++losses[type];
    }
    // Kills of objects of a type 0..74 owned by a player number; others are not kept.
    int16_t getKills(int byNumber, int type) const;
    void addKill(int byNumber, int type);
    int16_t getClassCount(int buildingClass) const;
    int16_t getPreviousClassCount(int buildingClass) const;
    void addClassCount(int buildingClass);
    void clearClassCounts();
    void rollClassCounts();
    void clearUnitClassCounts();
    void clearTypeCounts();
    void clearLosses();
    void clearKills();
    void resetMaxAvailable();
    void recountMaxAvailable();
    // The tuning layer's new limit of a type (catalogue/options.cpp): the limit, and what may
    // still be ordered, the limit less the type's count (type 0 keeps the limit).
    void setTypeLimit(int32_t type, int32_t limit) {
        if (!inRange(type) || !maxima || !allowance)
            return;
        maxima[type] = uint16_t(limit);
        allowance[type] = type == 0 ? limit : limit - getTypeCount(type);
    }
    int32_t getUnitCount() const { return unitCount; }
    int32_t getBuildingCount() const { return buildingCount; }
    void setUnitCount(int32_t n) { unitCount = n; }
    void setBuildingCount(int32_t n) { buildingCount = n; }
    int32_t getCommandCentreHandle() const { return commandCentreHandle; }
    void setCommandCentreHandle(int32_t h) { commandCentreHandle = h; }
    const advPM* getIncomeRing() const { return income; }
    const advPM* getSpendingRing() const { return spending; }
    cBattleStats* getBattleStats() const { return battleStats; }
    // The message log the player's objects post to (a player made for loading has none until it
    // is read: it gets one on first use).
    dummyPanel& getMessageLog();

    // ---- what the world objects keep up to date on their owner ---------------------------------
    void changeTypeCount(int32_t type, int32_t delta) {
        if (inRange(type) && typeCounts)
            typeCounts[type] = uint16_t(typeCounts[type] + delta);
    }
    // A destroyed object of the type, counted until the player's result is decided.
    void countLoss(int32_t type) {
        if (!finished)
            addLoss(type);
    }
    // How many more of the type may still be ordered.
    void changeAllowance(int32_t type, int32_t delta) {
        if (inRange(type) && allowance)
            allowance[type] += delta;
    }
    // ---- What the mobile units keep up to date ----
    void changeUnitClassCount(int32_t unitClass, int32_t delta) {
        if (unitClass >= 0 && unitClass < kUnitClasses)
            unitClassCounts[unitClass] = int16_t(unitClassCounts[unitClass] + delta);
    }
    int16_t getUnitClassCount(int32_t unitClass) const {
        return unitClass >= 0 && unitClass < kUnitClasses ? unitClassCounts[unitClass] : 0;
    }
    // ---- End of what the mobile units keep up to date ----
    // The unit count (types 1..31) or the building count (32..70).
    void changeCommandCounts(int32_t type, int32_t delta);
    // A building of the class worked this frame.
    void addWorkingBuilding(int32_t buildingClass) { addClassCount(buildingClass); }
    // The factor a new unit's health is scaled by for its unit class (the panels' first row).
    float getHealthFactor(int32_t unitClass) const;
    void setHealthFactor(int32_t unitClass, float factor);
    // ---- Used by the vehicles ----
    // The factor a unit's speed is scaled by for its unit class (the panels' third row).
    float getSpeedFactor(int32_t unitClass) const {
        return unitClass >= 0 && unitClass < 6 ? panelFloats[2][unitClass] : 1.0f;
    }
    // ---- End of the vehicles' block ----

    // ---- Used by the damage reactions ----
    // The factor the damage of the player's shots is scaled by for the victim's unit class (the
    // panels' second row).
    float getDamageFactor(int32_t unitClass) const {
        return unitClass >= 0 && unitClass < 6 ? panelFloats[1][unitClass] : 1.0f;
    }
    void setDamageFactor(int32_t unitClass, float factor) {
        if (unitClass >= 0 && unitClass < 6)
            panelFloats[1][unitClass] = factor;
    }
    // The game time (ms) of the player's last call for help, shared by its units and buildings;
    // kNoHelpCall before the first.
    static constexpr int64_t kNoHelpCall = INT64_MIN;
    int64_t lastHelpCallTime = kNoHelpCall;
    // ---- End of the damage reactions' block ----

    // ---- Used by the command objects' construction ----
    // The research level of a line: 0 unit speed, 1 unit armour, 2 weapon, 3 building armour,
    // 4 construction-robot speed, 5 construction-robot armour; 0 for any other line.
    int32_t getResearchLevel(int line) const {
        return line >= 0 && line < 6 ? researchLevels[line] : 0;
    }
    void setResearchLevel(int line, int32_t level) {
        if (line >= 0 && line < 6)
            researchLevels[line] = level;
    }
    // The player's collision bit, given to the nodes of its objects: its own bit.
    uint32_t getCollisionMask() const { return ownBit; }
    // Entry index of the spending ring: the credits asked and the frame's duration.
    void setSpendingEntry(int32_t index, double amount, int64_t frameMs);
    // Entry index of the income ring: the credits earned and the frame's duration.
    void setIncomeEntry(int32_t index, double amount, int64_t frameMs);
    // Paid work of this frame: credits per ms asked by the jobs, and ms of work each job may do
    // (set by the live-object pass).
    float workDemand = 0.0f;
    float workBudget = 0.0f;

    // The tech centre's eight technologies (1: granted), saved with the player. Technology 2
    // lets the player's force generators attack (the combat component's target test).
    static constexpr int kTechnologies = 8;
    static constexpr int kForceGeneratorTechnology = 2;
    uint8_t techFlags[kTechnologies] = {};

    // ---- Used by the battalion orders ----
    // The computer player's attack and defence stances, 1..3 (set by the mission scripts and the
    // skirmish manager; saved with the player).
    int32_t aiAttackStance = 2;
    int32_t aiDefenceStance = 2;
    // ---- End of the battalion orders' block ----
    // What the skirmish manager takes territories with: 0 a raid manager, 1 a territory start-up
    // manager (set by the mission scripts; saved with the player).
    int32_t skirmishPreference = 0;

    // ---- the computer player's AI (null for others) ------------------------------------------
    aiResourceManager* getResourceManager() const { return resourceManager; }
    void setResourceManager(aiResourceManager* m) { resourceManager = m; }
    aiRequestManager* getRequestManager() const { return requestManager; }
    void setRequestManager(aiRequestManager* m) { requestManager = m; }
    aiActionEngine* getActionEngine() const { return actionEngine; }
    void setActionEngine(aiActionEngine* e) { actionEngine = e; }
    aiBoltOnManagerManager* getBoltOns() const { return boltOns; }
    void setBoltOns(aiBoltOnManagerManager* m) { boltOns = m; }
    void processBattalions() { updateBattalions(); }

    // ---- the object factory and the object store ---------------------------------------------
    playerImplementation* getImplementation() const { return implementation; }
    void setImplementation(playerImplementation* impl) { implementation = impl; }
    // Makes an object of the type (1..168) for this player at the position: null when the type
    // is illegal or has no make operation, the player's limit for it is reached, the site is
    // refused (message 242 to the player's log), or the object is a pickup (made, not returned).
    // The site is checked only when neither complete nor noSiteCheck is set, with the type's
    // own terrain masks when useTypeMasks is set; a complete object is finished at once. spare
    // changes nothing.
    commandObj* makeObject(int32_t type, const objpos& position, int32_t useTypeMasks,
                           int32_t complete, int32_t spare, int32_t noSiteCheck);
    // A placed object: the remaining count (allowance) of its type falls by one, the count of
    // objects ordered or owned rises.
    void countPlacedObject(int32_t type);
    // The object becomes the player's command centre when it has none that is still live and
    // the object is a building of the Command Centre class.
    void noteCommandCentre(commandObj* centre);
    // The credits' amount and the second account's amount.
    void setResources(float credits, float second);
    // The position lies within 0.1 of the midpoint of two linked wall pieces, one of them an own
    // Wall (a Wall Tower may stand there).
    bool isOnOwnWall(const objpos& position) const;
    // Selects every stored object of the type but the hidden "NS" heroes.
    void selectAllOfType(int32_t type);
    // Rebuilds the terrain's bridges and sets up again every own Bridge waiting for it.
    void rebuildBridges();
    // The game's count of units made (by every player).
    static int32_t unitsMade;
    // Every building of the player runs its territory hook.
    void runBuildingTerritoryHooks();
    // Puts the player's team material on the node's team logo parts.
    void applyTeamLogo(oxCNode* node);
    // The player's advisor object exists and reports that a spy has infected it (its computer
    // advisor then keeps quiet).
    bool isAdvisorInfected() const;
    // The handle of the world object that stands for the player's computer advisor (0: none).
    int32_t getAdvisorHandle() const { return advisorHandle; }
    void setAdvisorHandle(int32_t handle) { advisorHandle = handle; }
    // The stored object of a type's block and slot (null outside the store or before it exists).
    commandObj* getStored(int type, int slot) const;
    int32_t getStoreSize(int type) const;

    // ---- the object store and its finders ----------------------------------------------------
    // Files the object in the first free slot of its type's block; a full block grows.
    void storeObject(commandObj* object);
    // Clears the object's slot; a warning when no slot holds it.
    void removeObject(commandObj* object);
    // removeObject for types 1..70; other types are ignored.
    void removeStoredObject(commandObj* object);
    commandObj* findFirstObjectOfType(int32_t type) const;
    void forEachObjectOfType(int32_t type, void (*function)(commandObj*, void*), void* value) const;
    // The finders skip objects on a patrol path.
    // The nearest stored object of the type (the first on equal distances); null when none.
    commandObj* findNearestOfType(const objpos& from, int32_t type, float& distance) const;
    // Robots are types 1..9, vehicles 10..31.
    commandObj* findNearestRobot(const objpos& from, float& distance) const;
    commandObj* findNearestVehicle(const objpos& from, float& distance) const;
    commandObj* findNearestTwoRobots(const objpos& from, float& distance, commandObj*& second,
                                     float& secondDistance) const;
    struct objectDistance {
        int32_t handle;
        float distance;
    };
    void collectRobotsByDistance(const objpos& from, std::vector<objectDistance>& list) const;
    // Every stored object of the type that is neither carried, a Bug, on a patrol path nor a
    // hidden "NS" hero, by distance.
    void collectObjectsOfType(const objpos& from, int32_t type,
                              std::vector<objectDistance>& list) const;
    // The same over the unit types 1..31 but Bug, Stealth and Fighter whose unit-type bits meet
    // the mask.
    void collectUnitsByClass(const objpos& from, uint32_t classMask,
                             std::vector<objectDistance>& list) const;
    // A unit whose hero record's name begins "NS": such heroes are never collected or selected.
    static bool isHiddenHero(const commandObj* object);
    // Saves or reads the 71 blocks (each block's size, then its slots) and sets each stored
    // object's sightings after a read.
    void serializeObjectStore(poCArchive& archive, bool loading);

    // ---- build bookkeeping of the order messages --------------------------------------------
    // Objects ordered and not made yet.
    int32_t getPendingObjects() const { return pendingObjects; }
    void changePendingObjects(int32_t delta) { pendingObjects += delta; }
    // Research orders queued of a research type 178..181 (0 for another type).
    int32_t getQueuedResearch(int32_t researchType) const {
        return isResearchType(researchType) ? queuedResearch[researchType - kFirstResearch] : 0;
    }
    void changeQueuedResearch(int32_t researchType, int32_t delta) {
        if (isResearchType(researchType))
            queuedResearch[researchType - kFirstResearch] += delta;
    }
    static constexpr int32_t kFirstResearch = 178;
    static bool isResearchType(int32_t type) {
        return type >= kFirstResearch && type < kFirstResearch + 4;
    }

    // ---- class-wide --------------------------------------------------------------------------
    // The player table slot of this machine's player.
    static int32_t localPlayerIndex;
    static CTeam* localTeam;
    static oxCTexture* teamTextures[kPlayers];
    static const char* const teamTextureFiles[kPlayers];
    static uint32_t colourWords[kPlayers];
    static oxCColour teamColours[kPlayers];

  protected:
    static bool inRange(int type) { return type >= 0 && type < kTypes; }

  private:
    void allocateArrays();
    void freeArrays();
    void freeOwned();
    // Construction steps 7 and 8, also after loading.
    void buildTeamTexture();
    void takeTeamColour();
    battalion* link(battalion* b);
    void serializeClassPart(poCArchive& archive, bool loading);
    void claimBattalions(poCArchive& archive);
    void serializeAi(poCArchive& archive, bool loading);
    // What the computer player's AI consists of, moved out of the player or back in.
    struct aiParts {
        aiResourceManager* resources = nullptr;
        aiRequestManager* requests = nullptr;
        aiActionEngine* actions = nullptr;
        aiBoltOnManagerManager* managers = nullptr;
        battalion* first = nullptr;
        battalion* last = nullptr;
        nullBattalion* pool = nullptr;
    };
    aiParts takeAiParts();
    void putAiParts(const aiParts& parts);
    // Deletes the AI: the battalions first (they forget their actions in the engine).
    void deleteAi();
    void checkActionLinks(poCArchive& archive);
    void cutForeignAction(poCArchive& archive, battalion* b,
                          const std::set<const aiActionPacket*>& queued);

    int32_t colourIndex = 8;
    int32_t number = 0;
    int32_t kind = 0;
    CTeam* team = nullptr;
    int32_t resultState = kPlaying;
    int32_t endTime = 0;
    int32_t unusedAfterAccounts = 0;
    uint16_t* typeCounts = nullptr;
    uint16_t* maxima = nullptr;
    int32_t* allowance = nullptr;
    int16_t* kills = nullptr; // kPlayers rows of kKillTypes
    int16_t* losses = nullptr;
    int16_t classCounts[kBuildingClasses] = {};
    int16_t previousClassCounts[kBuildingClasses] = {};
    int16_t unitClassCounts[kUnitClasses] = {};
    advPM income[kRing];
    advPM spending[kRing];
    cBattleStats* battleStats = nullptr;
    playerImplementation* implementation = nullptr;
    aiResourceManager* resourceManager = nullptr;
    aiRequestManager* requestManager = nullptr;
    aiActionEngine* actionEngine = nullptr;
    aiBoltOnManagerManager* boltOns = nullptr;
    int32_t commandCentreHandle = 0;
    int32_t techLevel = 1;
    int32_t territoryCount = 0;
    int32_t joinedCount = 0;
    objpos position;
    int32_t unitCount = 0;
    int32_t buildingCount = 0;
    battalion* firstBattalion = nullptr;
    battalion* lastBattalion = nullptr;
    nullBattalion* nullBattalionRef = nullptr;
    tiCCountdownTimer countdown;
    bool unnamedFlag = false;
    uint32_t ownBit = 0;
    uint32_t foreignMask = 0;
    float panelFloats[3][6];
    bool panelBools[8] = {};
    int32_t researchLevels[6] = {};
    bool aiFlag = false;
    bool levelFlags[3] = {true, true, true};
    int32_t territoryPercent = 0;
    int32_t panelValue = 0;
    int32_t score = 0;
    bool resigned = false;
    int32_t trailingValue = 0;
    bool finished = false;
    int32_t maxUnits = 150;
    int32_t pendingObjects = 0;
    int32_t queuedResearch[4] = {};

    uint32_t colourWord = 0xFFFFFFFFu;
    dummyPanel* messageLog = nullptr;
    int32_t advisorHandle = 0;
    // One block per type 0..70, kStoreSlots slots to begin with; a full block grows.
    commandObj** blocks[kStoreBlocks] = {};
    int32_t blockSizes[kStoreBlocks] = {};
    oxCMaterial* material = nullptr;
    int32_t maximaTotal = 0;
    // A player made by the factory owns nothing until it is read.
    bool madeForLoading = false;

    static int32_t maxTechLevel;
    static int32_t classTable[8];
};

class humanPlayer : public player {
  public:
    humanPlayer() = default;
    humanPlayer(int32_t number, CTeam* team, int32_t colourIndex)
        : player(number, team, colourIndex) {}
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
};

class nullPlayer : public player {
  public:
    nullPlayer() = default;
    nullPlayer(int32_t number, CTeam* team, int32_t colourIndex)
        : player(number, team, colourIndex) {}
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
};

class ccpPlayer : public player {
  public:
    ccpPlayer() = default;
    ccpPlayer(int32_t number, CTeam* team, int32_t colourIndex)
        : player(number, team, colourIndex) {}
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
};

// The 3D variants: each owns its factory and deletes it, unless it was made for loading.
class humanPlayer3D : public humanPlayer {
  public:
    humanPlayer3D() = default;
    humanPlayer3D(int32_t number, CTeam* team, int32_t colourIndex)
        : humanPlayer(number, team, colourIndex) {}
    ~humanPlayer3D() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
};

class nullPlayer3D : public nullPlayer {
  public:
    nullPlayer3D() = default;
    nullPlayer3D(int32_t number, CTeam* team, int32_t colourIndex)
        : nullPlayer(number, team, colourIndex) {}
    ~nullPlayer3D() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
};

class ccpPlayer3D : public ccpPlayer {
  public:
    ccpPlayer3D() = default;
    ccpPlayer3D(int32_t number, CTeam* team, int32_t colourIndex)
        : ccpPlayer(number, team, colourIndex) {}
    ~ccpPlayer3D() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
};

// Keeps the list in ascending distance: before the first entry farther away, else at the end.
void insertByDistance(commandObj* object, float distance,
                      std::vector<player::objectDistance>& list);

// A player of kind 0 (neutral), 1 (human) or 2 (computer) with a new factory; null for another
// kind.
player* createPlayerOfKind(int32_t number, int32_t kind, CTeam* team, int32_t colourIndex);

// Sets the game to be decided by score at the next evaluation (the network copies differ).
void endGameOutOfSync();

// The player of this machine; null while there is none.
player* getLocalPlayer();
