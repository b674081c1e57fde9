// The resource tables: a computer player's book of wishes, one table per kind (units,
// buildings, repairs, upgrades, flag captures). An entry's value is how many objects of its type
// are wanted, its pending count how many of those were already asked of the request manager;
// the table keeps the sums of both (its value and pending totals). Once a frame the main table
// lets the table with the most open wishes turn one wish into a request. Only the resource
// manager changes the tables.
#pragma once

#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>
#include <vector>

class aiRequestManager;
class aiResourceManager;
class commandObj;
class mainResourceTable;
class oxCRenderContext;
class player;
class terrFlag;
class territory;

class resourceTable : public poCPersistence {
  public:
    enum : int32_t { kUnits = 1, kBuildings = 2, kRepairs = 3, kUpgrades = 4, kFlags = 5 };
    // Request kinds and contexts the tables queue.
    enum : int32_t {
        RP_CONSTRUCT = 1,
        RP_CONSTRUCT_EXACT_POS = 2,
        RP_CAPTURE = 4,
        RP_REPAIR = 5,
        RP_UPGRADE = 6,
    };

    // For the archive's factories only.
    resourceTable();
    resourceTable(int32_t kind, mainResourceTable* owner);
    ~resourceTable() override = default;
    // The base part: the shared counter once per archive, then the table's own numbers.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Turns at most one open wish into a request; false when the table has none.
    virtual bool issueRequest() = 0;

    // ---- the operations the resource manager calls; a table that has no use for one does
    // nothing (or answers false or 0) ----
    virtual void noteWaiting(int32_t) {}
    virtual void requeueAtPosition(int32_t, const objpos&) {}
    virtual void requeueForTerritory(int32_t, territory*) {}
    virtual void requeueForBuilder(int32_t, int32_t) {}
    virtual void requeueRepair(commandObj*) {}
    virtual void requeueCapture(terrFlag*) {}
    virtual void cancelPending(int32_t) {}
    virtual void addPending(int32_t) {}
    virtual bool isCaptureRequested(terrFlag*) { return false; }
    virtual bool isCaptureWanted(terrFlag*) { return false; }
    virtual bool isClassWaiting(int32_t) { return false; }
    virtual void clearPending() {}
    virtual void noteCaptureAttempt(int32_t) {}
    virtual void addValueAtPosition(int32_t, int32_t, const objpos&) {}
    virtual void addValueForTerritory(int32_t, int32_t, territory*) {}
    virtual void addValueForBuilder(int32_t, int32_t, int32_t) {}
    virtual void addRepair(commandObj*, int32_t) {}
    virtual void addObject(terrFlag*, int32_t) {}
    virtual void addValue(int32_t, int32_t) {}
    virtual void factoryAvailable(int32_t) {}
    virtual void factoryLost(int32_t) {}
    virtual void clearTechWaiting() {}
    virtual void markAboveTechLevel(int32_t) {}
    virtual void blockCommandCentreUpgrade() {}
    virtual void unblockCommandCentreUpgrade() {}
    virtual int32_t getValue(int32_t) { return 0; }
    virtual int32_t getClassValue(int32_t) { return 0; }
    virtual int32_t countAtPosition(int32_t, const objpos&) { return 0; }
    virtual int32_t countInTerritory(int32_t, territory*) { return 0; }
    virtual int32_t countForBuilder(int32_t, int32_t) { return 0; }
    virtual int32_t countClassInTerritory(int32_t, territory*) { return 0; }
    virtual int32_t getTerritoryUpgrades(terrFlag*) { return 0; }
    virtual bool isCommandCentreUpgradeWanted() { return false; }
    virtual void addBuilder(int32_t, int32_t) {}
    virtual void addTerritory(int32_t, territory*) {}
    virtual void addPosition(int32_t, const objpos&, bool) {}
    virtual void movePosition(int32_t, const objpos&, const objpos&) {}
    // The table's debug page on the context.
    virtual void debugDraw(oxCRenderContext* context) = 0;

    // Whether the type has an entry here.
    virtual bool hasEntry(int32_t) const { return false; }
    // The sums of the entries' values and pending counts (what the totals should be).
    virtual int32_t sumOfValues() const = 0;
    virtual int32_t sumOfPending() const = 0;

    int32_t getKind() const { return kind; }
    int32_t freeCapacity() const { return valueTotal - pendingTotal; }
    mainResourceTable* getOwner() const { return owner; }
    void setOwner(mainResourceTable* t) { owner = t; }

    int32_t reserved = 0;
    int32_t valueTotal = 0;
    int32_t pendingTotal = 0;
    // An entry's value must exceed it to be chosen by the building, repair and upgrade tables.
    int32_t floor = 0;
    // Construction robots that found no battalion, shared by every table of every player.
    static int32_t freeConstructionRobots;

  protected:
    // The owner's request manager; null without one.
    aiRequestManager* requests() const;
    player* ownerPlayer() const;
    // Writes the title and the two totals of a page.
    void drawTotals(oxCRenderContext* context, const char* title) const;

    int32_t kind = 0;
    mainResourceTable* owner = nullptr;
};

// Units 1..31 (entry t-1 for type t).
class unitResourceTable : public resourceTable {
  public:
    static constexpr int32_t kEntries = 31;
    static constexpr int32_t kClasses = 7;
    struct entry {
        int32_t priority = 0;
        int32_t value = 0;
        int32_t pending = 0;
        bool waitingForFactory = false;
        bool waitingForTechLevel = false;
    };

    unitResourceTable();
    explicit unitResourceTable(mainResourceTable* owner);
    void serialize(poCArchive& archive, bool loading) override;

    bool issueRequest() override;
    void noteWaiting(int32_t type) override;
    void cancelPending(int32_t type) override;
    void addPending(int32_t type) override;
    void clearPending() override;
    void addValue(int32_t type, int32_t n) override;
    void factoryAvailable(int32_t buildingClass) override;
    void factoryLost(int32_t buildingClass) override;
    void clearTechWaiting() override;
    void markAboveTechLevel(int32_t level) override;
    int32_t getValue(int32_t type) override;
    int32_t getClassValue(int32_t unitClass) override;
    void debugDraw(oxCRenderContext* context) override;
    int32_t sumOfValues() const override;
    int32_t sumOfPending() const override;

    bool hasEntry(int32_t type) const override { return entryOf(type) != nullptr; }
    // Null outside 1..31.
    const entry* entryOf(int32_t type) const;

  private:
    entry* find(int32_t type);
    // The unit types of the factory class (by their main and sub classes) get the waiting mark.
    void setFactoryWaiting(int32_t buildingClass, bool waiting);

    entry entries[kEntries];
    int32_t classValues[kClasses] = {};
};

// Buildings 32..70 (entry b-32), each with the sites where its wanted objects are to go.
class buildingResourceTable : public resourceTable {
  public:
    static constexpr int32_t kFirstType = 32;
    static constexpr int32_t kEntries = 39;
    static constexpr int32_t kClasses = 22;
    struct site {
        // The unit that is to build it (0 none), or the territory, or the position.
        int32_t builder = 0;
        territory* where = nullptr;
        objpos position;
        bool alternative = false;
        site* prev = nullptr;
        site* next = nullptr;
    };
    struct entry {
        int32_t priority = 0;
        int32_t value = 0;
        int32_t pending = 0;
        int32_t waitingForBuilder = 0;
        bool waitingForTechLevel = false;
        site* first = nullptr;
        // The next site to be requested; null when every site has been.
        site* current = nullptr;
        site* last = nullptr;
    };

    buildingResourceTable();
    explicit buildingResourceTable(mainResourceTable* owner);
    ~buildingResourceTable() override;
    buildingResourceTable(const buildingResourceTable&) = delete;
    buildingResourceTable& operator=(const buildingResourceTable&) = delete;
    void serialize(poCArchive& archive, bool loading) override;

    bool issueRequest() override;
    void noteWaiting(int32_t type) override;
    void requeueAtPosition(int32_t type, const objpos& position) override;
    void requeueForTerritory(int32_t type, territory* where) override;
    void requeueForBuilder(int32_t type, int32_t builder) override;
    void cancelPending(int32_t type) override;
    void addPending(int32_t type) override;
    bool isClassWaiting(int32_t buildingClass) override;
    void clearPending() override;
    void addValueAtPosition(int32_t type, int32_t n, const objpos& position) override;
    void addValueForTerritory(int32_t type, int32_t n, territory* where) override;
    void addValueForBuilder(int32_t type, int32_t n, int32_t builder) override;
    void addValue(int32_t type, int32_t n) override;
    void clearTechWaiting() override;
    void markAboveTechLevel(int32_t level) override;
    int32_t getValue(int32_t type) override;
    int32_t getClassValue(int32_t buildingClass) override;
    int32_t countAtPosition(int32_t type, const objpos& position) override;
    int32_t countInTerritory(int32_t type, territory* where) override;
    int32_t countForBuilder(int32_t type, int32_t builder) override;
    int32_t countClassInTerritory(int32_t buildingClass, territory* where) override;
    void addBuilder(int32_t type, int32_t builder) override;
    void addTerritory(int32_t type, territory* where) override;
    void addPosition(int32_t type, const objpos& position, bool alternative) override;
    void movePosition(int32_t type, const objpos& from, const objpos& to) override;
    void debugDraw(oxCRenderContext* context) override;
    int32_t sumOfValues() const override;
    int32_t sumOfPending() const override;

    bool hasEntry(int32_t type) const override { return entryOf(type) != nullptr; }
    // Null outside 32..70.
    const entry* entryOf(int32_t type) const;
    int32_t siteCount(int32_t type) const;

  private:
    template <typename Match> void addValueRemoving(int32_t type, int32_t n, Match match);
    template <typename Match> void requeue(int32_t type, Match match);
    template <typename Match> int32_t countSites(int32_t type, Match match) const;
    entry* find(int32_t type);
    static void append(entry& e, site* s);
    static void unlink(entry& e, site* s);
    static void freeSites(entry& e);
    // The territory number a site counts for (-1 none).
    static int32_t territoryNumberOf(const site& s);

    entry entries[kEntries];
    int32_t classValues[kClasses] = {};
};

// Repairs of buildings 32..70 (entry b-32), each with the buildings (by handle) to repair.
class repairResourceTable : public resourceTable {
  public:
    static constexpr int32_t kFirstType = 32;
    static constexpr int32_t kEntries = 39;
    struct node {
        int32_t handle = 0;
        node* prev = nullptr;
        node* next = nullptr;
    };
    struct entry {
        int32_t priority = 0;
        int32_t value = 0;
        int32_t pending = 0;
        int32_t waitingForBuilder = 0;
        node* first = nullptr;
        node* current = nullptr;
        node* last = nullptr;
    };

    repairResourceTable();
    explicit repairResourceTable(mainResourceTable* owner);
    ~repairResourceTable() override;
    repairResourceTable(const repairResourceTable&) = delete;
    repairResourceTable& operator=(const repairResourceTable&) = delete;
    void serialize(poCArchive& archive, bool loading) override;

    bool issueRequest() override;
    void noteWaiting(int32_t type) override;
    void requeueRepair(commandObj* building) override;
    void cancelPending(int32_t type) override;
    void clearPending() override;
    void addRepair(commandObj* building, int32_t n) override;
    void debugDraw(oxCRenderContext* context) override;
    int32_t sumOfValues() const override;
    int32_t sumOfPending() const override;

    bool hasEntry(int32_t type) const override { return entryOf(type) != nullptr; }
    const entry* entryOf(int32_t type) const;
    int32_t nodeCount(int32_t type) const;

  private:
    entry* find(int32_t type);
    static void append(entry& e, node* n);
    static void unlink(entry& e, node* n);

    entry entries[kEntries];
};

// Upgrades of buildings 32..70 (entries 0..38) and of territory flags (entry 39), with the flags
// waiting to be upgraded and, per territory, the flag upgrades wanted and requested.
class upgradeResourceTable : public resourceTable {
  public:
    static constexpr int32_t kFirstType = 32;
    static constexpr int32_t kEntries = 40;
    static constexpr int32_t kFlagEntry = 39;
    static constexpr int32_t kFlagType = 138;
    static constexpr int32_t kCommandCentre = 36;
    struct entry {
        int32_t priority = 0;
        int32_t value = 0;
        int32_t pending = 0;
        bool waiting = false;
    };
    struct territoryRecord {
        terrFlag* flag = nullptr;
        int32_t requested = 0;
        int32_t wanted = 0;
    };

    upgradeResourceTable();
    explicit upgradeResourceTable(mainResourceTable* owner);
    void serialize(poCArchive& archive, bool loading) override;

    bool issueRequest() override;
    void noteWaiting(int32_t type) override;
    void cancelPending(int32_t type) override;
    void addPending(int32_t type) override;
    bool isClassWaiting(int32_t buildingClass) override;
    void clearPending() override;
    void addObject(terrFlag* flag, int32_t n) override;
    void addValue(int32_t type, int32_t n) override;
    void clearTechWaiting() override;
    void blockCommandCentreUpgrade() override;
    void unblockCommandCentreUpgrade() override;
    int32_t getTerritoryUpgrades(terrFlag* flag) override;
    bool isCommandCentreUpgradeWanted() override;
    void debugDraw(oxCRenderContext* context) override;
    int32_t sumOfValues() const override;
    int32_t sumOfPending() const override;

    bool hasEntry(int32_t type) const override { return entryOf(type) != nullptr; }
    // Null for another type (the flags' entry for 138).
    const entry* entryOf(int32_t type) const;
    const std::vector<int32_t>& getFlagQueue() const { return flagQueue; }
    const std::vector<territoryRecord>& getTerritories() const { return territories; }

  private:
    entry* find(int32_t type);
    territoryRecord* recordOf(terrFlag* flag);

    entry entries[kEntries];
    // Handles of flags to upgrade, first to go first.
    std::vector<int32_t> flagQueue;
    std::vector<territoryRecord> territories;
};

// Flag captures, one record per territory.
class flagResourceTable : public resourceTable {
  public:
    struct record {
        terrFlag* flag = nullptr;
        bool requested = false;
        int32_t reserved = 0;
        int32_t attempts = 0;
        bool wanted = false;
        int32_t captureParameter = 0;
    };

    flagResourceTable();
    explicit flagResourceTable(mainResourceTable* owner);
    void serialize(poCArchive& archive, bool loading) override;

    bool issueRequest() override;
    void requeueCapture(terrFlag* flag) override;
    bool isCaptureRequested(terrFlag* flag) override;
    bool isCaptureWanted(terrFlag* flag) override;
    void noteCaptureAttempt(int32_t territoryNumber) override;
    void addObject(terrFlag* flag, int32_t a) override;
    void debugDraw(oxCRenderContext* context) override;
    int32_t sumOfValues() const override;
    int32_t sumOfPending() const override;

    // Forgets every capture (the skirmish manager's fresh start); the totals stay.
    void reset();
    const std::vector<record>& getRecords() const { return records; }
    const std::vector<terrFlag*>& getCaptureQueue() const { return captureQueue; }
    int32_t wantedCaptures = 0;
    int32_t capturesInProgress = 0;

  private:
    record* recordOf(terrFlag* flag);

    std::vector<record> records;
    std::vector<terrFlag*> captureQueue;
};

class mainResourceTable : public poCPersistence {
  public:
    static constexpr int32_t kTables = 5;

    // For the archive's factory only.
    mainResourceTable();
    // Makes the five tables.
    explicit mainResourceTable(aiResourceManager* owner);
    ~mainResourceTable() override;
    mainResourceTable(const mainResourceTable&) = delete;
    mainResourceTable& operator=(const mainResourceTable&) = delete;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The frame's step: the tables sorted by free capacity, then at most one request.
    void update();
    // The table of a number 1..5; null for another.
    resourceTable* getTable(int32_t number) const;
    // The table at a place 0..4 of the service order.
    resourceTable* getServiceOrder(int32_t place) const;
    aiResourceManager* getOwner() const { return owner; }

  private:
    resourceTable* tables[kTables] = {};
    resourceTable* order[kTables] = {};
    aiResourceManager* owner = nullptr;
};

// The territory number of a flag (its territory's index in the table); -1 for none.
int32_t flagTerritoryNumber(const terrFlag* flag);
