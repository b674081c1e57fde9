// objectInfo: the static record of one object type, and the catalogue table of the 169 records
// indexed by OBJ_TYPE. Every class of the record tree has the same virtual operations in the same
// order (the destructor, then the accessors); a class answers the values it holds and inherits
// the root's fallback for the rest. Beside the records: the tables derived from them (class
// lists, lowest tech levels), the look-ups by type, the random type pickers of the computer
// players and the names of the object types.
#pragma once

#include "catalogue/objsize.h"
#include "shell/textstrings.h"
#include "world/objpos.h"

#include <cstdint>

class oxCRandom;

using OBJ_TYPE = int32_t;
// Terrain bits a type may or may not go on, or a weapon may fire at.
using TERRAIN_TYPE_BIT = uint32_t;
// Target kind bits: 1 ground vehicle, 2 sea, 4 missile ship, 8 air, 16 ground robot, 128 building.
using UNIT_TYPE = int32_t;
// Aggression bits of a unit (combat's AGGRESSION_ flags), 16 bits wide.
using AGGRESSION_STATE = uint16_t;
// An interface bitmap.
using BM_ID = uint32_t;

constexpr int kObjectTypes = 169;
// Per-weapon values have one entry per weapon slot of the firing unit.
constexpr int kWeaponSlots = 6;
constexpr int kUnitClasses = 7;
constexpr int kBuildingClasses = 22;

// The sounds a type answers with, one id per response kind (bit 15 set: an entry of the voice
// set), and its voice set 1..12 (0 none).
struct responseSounds {
    uint32_t ids[7];
    int32_t voiceSet;
};

// One effect placed on an object: its effect type, its offset from the object (world units
// already scaled by 1/64) and a value. A list ends with an entry of type 0.
struct effectPlacement {
    OBJ_TYPE type;
    objpos offset;
    int16_t value;
};

// A type's effects by key (1 building order, 2 death, 3 damage); a list ends with {null, 0}.
struct effectListEntry {
    const effectPlacement* placements;
    int32_t key;
};

// The research centre's tuning: for speed, damage and armour, per unit class 1..6 (rows 0..5)
// and tech level (columns 0..6), a percentage of the base value and its cost.
struct researchCentreOptionVariable {
    struct entry {
        int32_t percent;
        int32_t cost;
    };
    entry values[3][6][7];
};

class objectInfo {
  public:
    enum unitClassType : int32_t {
        UNIT_CLASS_NONE = 0,
        UNIT_CLASS_AIR = 1,
        UNIT_CLASS_GROUND = 2,
        UNIT_CLASS_GROUND_VEHICLE = 3,
        UNIT_CLASS_GROUND_ROBOT = 4,
        UNIT_CLASS_SEA = 5,
        UNIT_CLASS_CONSTRUCTION = 6,
    };
    // 0 "N/A" .. 21 "Wall/Wall Part" (buildingClassNames gives them all).
    enum buildingClassType : int32_t {
        BUILDING_CLASS_NONE = 0,
        BUILDING_CLASS_COMMAND_CENTRE = 1,
        BUILDING_CLASS_AIR_FACTORY = 2,
        BUILDING_CLASS_GROUND_FACTORY = 3,
        BUILDING_CLASS_GROUND_ROBOT_FACTORY = 4,
        BUILDING_CLASS_GROUND_VEHICLE_FACTORY = 5,
        BUILDING_CLASS_SEA_FACTORY = 6,
        BUILDING_CLASS_AIR_DEFENCE = 7,
        BUILDING_CLASS_GROUND_ATTACK = 8,
        BUILDING_CLASS_GROUND_DEFENCE = 9,
        BUILDING_CLASS_MISSILE_DEFENCE = 10,
        BUILDING_CLASS_CARGO = 11,
        BUILDING_CLASS_COMMS_TOWER = 12,
        BUILDING_CLASS_REPAIR_CENTRE = 13,
        BUILDING_CLASS_MISSION_STRUCTURE = 14,
        BUILDING_CLASS_RADAR = 15,
        BUILDING_CLASS_REFINERY = 16,
        BUILDING_CLASS_RESEARCH_CENTRE = 17,
        BUILDING_CLASS_STORE = 18,
        BUILDING_CLASS_TELEPORTER = 19,
        BUILDING_CLASS_UPGRADED_WALL_TOWER = 20,
        BUILDING_CLASS_WALL = 21,
    };

    // A placeholder record: the base part of a partial record of a deeper level.
    objectInfo() = default;
    // The root level's own values; max gradient and max lateral are 255.
    objectInfo(float maxHealth, float sizeX, float sizeY, float sizeZ, float centreX, float centreY,
               float centreZ, float secondX, float secondY, float secondZ, UNIT_TYPE unitTypeBits,
               const responseSounds* sounds);
    // Assembly copies the root's own fields from its partial record.
    objectInfo(const objectInfo& part) = default;
    objectInfo& operator=(const objectInfo&) = delete;

    // Frees the derived class lists of the catalogue (every record does, so deleting several
    // frees each list once).
    virtual ~objectInfo();

    virtual float getMovementSpeed();
    virtual float getMovementSpeed(int weapon);
    virtual void setMovementSpeed(float speed);
    virtual void setMovementSpeed(float speed, int weapon);
    virtual OBJ_TYPE getDefaultWeapon();
    virtual void setDefaultWeapon(OBJ_TYPE weapon);
    virtual float getArmour();
    virtual void setArmour(float armour);
    virtual float getMaterialCost();
    virtual void setMaterialCost(float cost);
    virtual const OBJ_TYPE* getBuildList();
    virtual void setBuildList(const OBJ_TYPE* list);
    virtual TERRAIN_TYPE_BIT getCanGoOn();
    virtual void setCanGoOn(TERRAIN_TYPE_BIT bits);
    virtual TERRAIN_TYPE_BIT getCannotGoOn();
    virtual void setCannotGoOn(TERRAIN_TYPE_BIT bits);
    virtual const effectListEntry* getEffectList();
    virtual const char* getTextName();
    virtual const char* getTextNameShort();
    virtual JXSTRING_TYPE getTextString();
    virtual const char* getUserName();
    virtual void setUserName(const char* name);
    virtual bool getSnipable();
    virtual void setSnipable(bool snipable);
    virtual bool getCanCloak();
    virtual void setCanCloak(bool use);
    virtual bool getCanShield();
    virtual void setCanShield(bool use);
    virtual void setMaxWeapons(int count);
    virtual int getMaxWeapons();
    virtual AGGRESSION_STATE getAggressionLevelBits();
    virtual void setAggressionLevelBits(AGGRESSION_STATE bits);
    virtual unitClassType getUnitClassType();
    virtual void setUnitClassType(unitClassType cls);
    virtual unitClassType getUnitSubClassType(int subClassNum);
    virtual void setUnitSubClassType(int subClassNum, unitClassType cls);
    virtual BM_ID getBuildIcon();
    virtual uint8_t getTechLevel();
    virtual void setTechLevel(uint8_t level);
    virtual bool getUseBuildTimeMultiplier();
    virtual void setUseBuildTimeMultiplier(bool flag);
    virtual uint32_t getBuildTimeMultiplier();
    virtual void setBuildTimeMultiplier(uint32_t multiplier);
    virtual signed char getMaxAvailable();
    virtual void setMaxAvailable(signed char max);
    virtual uint32_t getRowsClear();
    virtual buildingClassType getBuildingClassType();
    virtual void setBuildingClassType(buildingClassType cls);
    virtual void setUpgrade(int techLevel, int commCentreTechLevel);
    virtual int getUpgradeAvailability(int techLevel);
    virtual int getUpgradeAvailable(int commCentreTechLevel);
    virtual void setMaxStorage(uint32_t max);
    virtual uint32_t getMaxStorage();
    virtual UNIT_TYPE getCanShoot(int weapon);
    virtual void setCanShoot(UNIT_TYPE kinds, int weapon);
    virtual TERRAIN_TYPE_BIT getTerrainCanShoot(int weapon);
    virtual void setTerrainCanShoot(TERRAIN_TYPE_BIT bits, int weapon);
    virtual int getMovementType(int weapon);
    virtual void setMovementType(int type, int weapon);
    virtual int getTrailType(int weapon);
    virtual void setTrailType(int type, int weapon);
    virtual int getTimeout(int weapon);
    virtual void setTimeout(int timeout, int weapon);
    virtual float getTargetMaxRange(int weapon);
    virtual float getTargetMaxRangeSQ(int weapon);
    virtual void setTargetMaxRange(float range, int weapon);
    virtual float getTargetMinRange(int weapon);
    virtual float getTargetMinRangeSQ(int weapon);
    virtual void setTargetMinRange(float range, int weapon);
    virtual void setBarrelminelevation(int min, int weapon);
    virtual void setBarrelmaxelevation(int max, int weapon);
    virtual void setTurretturningspeed(int speed, int weapon);
    virtual void setUsesleadingtarget(bool use, int weapon);
    virtual void setShotgraphics(int graphics, int weapon);
    virtual int getBarrelminelevation(int weapon);
    virtual int getBarrelmaxelevation(int weapon);
    virtual int getTurretturningspeed(int weapon);
    virtual bool getUsesleadingtarget(int weapon);
    virtual int getShotgraphics(int weapon);
    virtual float getFireRate(int weapon);
    virtual void setFireRate(float rate, int weapon);
    virtual int getNumShots(int weapon);
    virtual void setNumShots(int count, int weapon);
    virtual bool getCanShootBuildings(int weapon);
    virtual void setCanShootBuildings(bool canShoot, int weapon);
    virtual float getShotAccuracy(int weapon);
    virtual void setShotAccuracy(float accuracy, int weapon);
    virtual void setShotDamageRadius(float radius, int weapon);
    virtual float getShotDamageRadius(int weapon);
    virtual void setDamage(float damage, int weapon);
    virtual float getDamage(int weapon);
    virtual void setShotDamageRadiusUpperLimit(float multiplier, int weapon);
    virtual float getShotDamageRadiusUpperLimit(int weapon);
    virtual void setShotDamageRadiusLowerLimit(float multiplier, int weapon);
    virtual float getShotDamageRadiusLowerLimit(int weapon);
    virtual void setShotAirUnitDamageModifier(float mod, int weapon);
    virtual float getShotAirUnitDamageModifier(int weapon);
    virtual void setShotGroundVehDamageModifier(float mod, int weapon);
    virtual float getShotGroundVehDamageModifier(int weapon);
    virtual void setShotGroundRobDamageModifier(float mod, int weapon);
    virtual float getShotGroundRobDamageModifier(int weapon);
    virtual void setShotSeaUnitDamageModifier(float mod, int weapon);
    virtual float getShotSeaUnitDamageModifier(int weapon);
    virtual float getShotUnitDamageModifier(unitClassType cls, int weapon);
    virtual float getShotBuildingDamageModifier(buildingClassType cls, int weapon);
    virtual bool isObjectABomb(int weapon);
    virtual bool isObjectALargeMissile(int weapon);
    virtual bool isObjectATorpedo(int weapon);
    virtual researchCentreOptionVariable* getResearchCentreOptionVariable();
    virtual uint32_t getSamReloadTime();
    virtual void setSamReloadTime(uint32_t time);
    virtual uint32_t getExtractionRate();
    virtual uint32_t getExtractionAmount();
    virtual void setExtractionRate(uint32_t rate);
    virtual void setExtractionAmount(uint32_t amount);
    virtual void setCreditIncreasePercent(uint32_t percent);
    virtual uint32_t getCreditIncreasePercent();

    // The type's model extents, which the model cache takes from the model's box: the size, the
    // offset of the model from its position (kept as the second position) and its centre.
    void setModelExtents(const objsize& size, const objsize& offset, const objsize& centre);

    // --- The catalogue's operations over all records ---

    // Every type's model extent from the engine front end's model of the type ((0, 0, 0) when
    // the type has no model); nothing without an engine.
    static void computeModelExtents();
    // The building types 32..70 of each building class 1..21, and the unit types 1..31 whose
    // main class or any sub class is each unit class 1..6: {count, type, type, ...}.
    static void buildBuildingClassLists();
    static void buildUnitClassLists();
    // Lowers each class's lowest tech level to the lowest tech level of its types.
    static void computeMinTechLevels();
    // The list of a class; null outside 1..21 / 1..6 or before the lists are built.
    static const int32_t* getBuildingClassList(int cls);
    static const int32_t* getUnitClassList(int cls);
    // The lowest tech level of a class (7 until a type lowers it; 0 outside the table).
    static uint8_t getMinUnitClassTechLevel(int cls);
    static uint8_t getMinBuildingClassTechLevel(int cls);
    // Frees the class lists and clears their slots (the records' destructor does).
    static void freeClassLists();
    // Every class's lowest tech level back to 7, and the class lists freed.
    static void resetDerivedTables();

    // The room a unit takes in a carrier: 1 for robots, 4 or 8 for the small vehicles, 1000
    // (it does not fit) for the rest.
    static int getCargoSize(OBJ_TYPE type);
    // Whether the actor may be ordered to act on (attack, guard) the target.
    static bool canActOn(OBJ_TYPE actor, OBJ_TYPE target);
    // The command panel's type sets.
    static bool isClassListed(OBJ_TYPE type);
    static bool isFactoryType(OBJ_TYPE type);
    static bool isRobotType(OBJ_TYPE type);
    static bool isBuildingOrFlagType(OBJ_TYPE type);

    // Look-ups by type through the type's record; 0 (N/A, none) for a type without a record.
    static buildingClassType getBuildingClassOf(OBJ_TYPE type);
    static unitClassType getUnitClassOf(OBJ_TYPE type);
    static unitClassType getUnitSubClassOf(OBJ_TYPE type, int n);
    static uint8_t getTechLevelOf(OBJ_TYPE type);
    static int getMaxWeaponsOf(OBJ_TYPE type);
    static OBJ_TYPE getDefaultWeaponOf(OBJ_TYPE type);
    static UNIT_TYPE getCanShootOf(OBJ_TYPE shotType, int weapon);
    static int getNumShotsOf(OBJ_TYPE shotType, int weapon);
    static UNIT_TYPE getUnitTypeBitsOf(OBJ_TYPE type);
    static float getModelExtentYOf(OBJ_TYPE type);
    static float getModelExtentZOf(OBJ_TYPE type);
    static void setModelExtentOf(OBJ_TYPE type, const objsize& extent);
    // The game's highest tech level (the shell's maxTechLevel).
    static int getMaxTechLevel();

    // The computer players' random type pickers. Each draws from the generator passed in (the
    // game's second generator in a game: the one of menus and effects) and answers an OBJ_TYPE,
    // 0 for none: a class outside its table or with an empty list, a tech level below the
    // class's lowest, or no match within the tries (1000, or 2000 over both phases of the
    // UpToTech members, which also write the weapon slot that matched).
    static OBJ_TYPE pickBuildingOfClass(oxCRandom& random, int cls);
    static OBJ_TYPE pickRandomBuilding(oxCRandom& random, int cls, int tech);
    static OBJ_TYPE pickUnitOfClass(oxCRandom& random, int cls);
    static OBJ_TYPE pickRandomUnit(oxCRandom& random, int cls, int tech);
    static OBJ_TYPE pickArmedUnitOfClass(oxCRandom& random, int cls);
    static OBJ_TYPE pickRandomArmedUnit(oxCRandom& random, int cls, int tech);
    static OBJ_TYPE pickArmedUnitOutsideClass(oxCRandom& random, int cls);
    static OBJ_TYPE pickArmedUnitOutsideClassAtTech(oxCRandom& random, int cls, int tech);
    static OBJ_TYPE pickAttackerInClass(oxCRandom& random, int cls, OBJ_TYPE target);
    static OBJ_TYPE pickAttackerInClassAtTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                              int tech);
    static OBJ_TYPE pickAttackerInClassUpToTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                int tech, int& weaponOut, bool exactFirst);
    static OBJ_TYPE pickSiegeAttackerInClass(oxCRandom& random, int cls, OBJ_TYPE target);
    static OBJ_TYPE pickSiegeAttackerInClassAtTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                   int tech);
    static OBJ_TYPE pickSiegeAttackerInClassUpToTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                     int tech, int& weaponOut, bool exactFirst);
    static OBJ_TYPE pickAttacker(oxCRandom& random, OBJ_TYPE target);
    static OBJ_TYPE pickSiegeAttacker(oxCRandom& random, OBJ_TYPE target);
    static OBJ_TYPE pickAttackerOutsideClass(oxCRandom& random, int cls, OBJ_TYPE target);
    static OBJ_TYPE pickAttackerOutsideClassAtTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                   int tech);
    static OBJ_TYPE pickAttackerOutsideClassUpToTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                     int tech, int& weaponOut, bool exactFirst);
    static OBJ_TYPE pickSiegeAttackerOutsideClass(oxCRandom& random, int cls, OBJ_TYPE target);
    static OBJ_TYPE pickSiegeAttackerOutsideClassAtTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                        int tech);
    static OBJ_TYPE pickSiegeAttackerOutsideClassUpToTech(oxCRandom& random, int cls,
                                                          OBJ_TYPE target, int tech, int& weaponOut,
                                                          bool exactFirst);
    static OBJ_TYPE pickNonSeaAttackerAtTech(oxCRandom& random, OBJ_TYPE target, int tech);
    static OBJ_TYPE pickNonSeaSiegeAttackerAtTech(oxCRandom& random, OBJ_TYPE target, int tech);

    // The type of a name of objTypeNames (case-sensitive), else of a legacy alias; 0 for none.
    static OBJ_TYPE getObjectTypeByName(const char* name);
    // The weather set (0..4) of a weather name; a name that names none gives 1
    // (catalogue/weather.h).
    static int32_t getWeatherIndex(const char* name);
    // Makes the weather set current (indices 0..4).
    static void applyWeather(int32_t index);
    // The short-name text number of a type's text number.
    static JXSTRING_TYPE getShortText(JXSTRING_TYPE text);

    // --- The root's own fields, read directly by the world objects ---

    // The health a new object of the type starts with.
    float maxHealth = 0.0f;
    // The radius within which the object sees and scans.
    float visibleRange = 0.0f;
    // A unit's route limits.
    uint16_t maxGradient = 255;
    uint16_t maxLateral = 255;
    // The model's extents (x width, y height, z depth), its centre and its offset.
    objsize size;
    objpos centre;
    objpos secondPosition;
    // The type as a target (UNIT_TYPE bits).
    UNIT_TYPE unitTypeBits = 0;
    const responseSounds* sounds = nullptr;
};

// --- Command objects: the types players own, build and order ---

class comInfo : public objectInfo {
  public:
    comInfo() = default;
    comInfo(float materialCost, const OBJ_TYPE* buildList, TERRAIN_TYPE_BIT canGoOn,
            TERRAIN_TYPE_BIT cannotGoOn, const effectListEntry* effectList,
            JXSTRING_TYPE textString, OBJ_TYPE defaultWeapon, float armour, BM_ID buildIcon,
            uint8_t techLevel, bool useBuildTimeMultiplier, uint32_t buildTimeMultiplier,
            signed char maxAvailable);
    // Assembly: the root's part and this level's own values; max weapons 1, user name "NULL".
    comInfo(const objectInfo& root, const comInfo& part);

    OBJ_TYPE getDefaultWeapon() override;
    void setDefaultWeapon(OBJ_TYPE weapon) override;
    float getArmour() override;
    void setArmour(float armour) override;
    float getMaterialCost() override;
    void setMaterialCost(float cost) override;
    const OBJ_TYPE* getBuildList() override;
    void setBuildList(const OBJ_TYPE* list) override;
    TERRAIN_TYPE_BIT getCanGoOn() override;
    void setCanGoOn(TERRAIN_TYPE_BIT bits) override;
    TERRAIN_TYPE_BIT getCannotGoOn() override;
    void setCannotGoOn(TERRAIN_TYPE_BIT bits) override;
    const effectListEntry* getEffectList() override;
    const char* getTextName() override;
    const char* getTextNameShort() override;
    JXSTRING_TYPE getTextString() override;
    const char* getUserName() override;
    void setUserName(const char* name) override;
    void setMaxWeapons(int count) override;
    int getMaxWeapons() override;
    BM_ID getBuildIcon() override;
    uint8_t getTechLevel() override;
    void setTechLevel(uint8_t level) override;
    bool getUseBuildTimeMultiplier() override;
    void setUseBuildTimeMultiplier(bool flag) override;
    uint32_t getBuildTimeMultiplier() override;
    void setBuildTimeMultiplier(uint32_t multiplier) override;
    signed char getMaxAvailable() override;
    void setMaxAvailable(signed char max) override;

    int32_t maxWeapons = 1;
    float materialCost = 0.0f;
    const OBJ_TYPE* buildList = nullptr;
    TERRAIN_TYPE_BIT canGoOn = 0;
    TERRAIN_TYPE_BIT cannotGoOn = 0;
    const effectListEntry* effectList = nullptr;
    JXSTRING_TYPE textString = 0;
    OBJ_TYPE defaultWeapon = 0;
    float armour = 0.0f;
    BM_ID buildIcon = 0;
    uint8_t techLevel = 0;
    bool useBuildTimeMultiplier = false;
    uint32_t buildTimeMultiplier = 0;
    // A signed char, sign-extended; -1 no limit.
    int32_t maxAvailable = -1;
    char userName[32] = "NULL";
};

// What robots and vehicles share: speed, cloak, shield, aggression and the unit classes.
class mobileInfo : public comInfo {
  public:
    mobileInfo() = default;
    mobileInfo(float movementSpeed, AGGRESSION_STATE aggression, unitClassType unitClass,
               bool canCloak, bool canShield);
    // Assembly: only the unit class is copied; the sub classes start at 0.
    mobileInfo(const objectInfo& root, const comInfo& com, const mobileInfo& part);

    // The other form of the speed stays visible beside this one.
    using objectInfo::getMovementSpeed;
    using objectInfo::setMovementSpeed;
    float getMovementSpeed() override;
    void setMovementSpeed(float speed) override;
    bool getCanCloak() override;
    void setCanCloak(bool use) override;
    bool getCanShield() override;
    void setCanShield(bool use) override;
    AGGRESSION_STATE getAggressionLevelBits() override;
    void setAggressionLevelBits(AGGRESSION_STATE bits) override;
    unitClassType getUnitClassType() override;
    void setUnitClassType(unitClassType cls) override;
    unitClassType getUnitSubClassType(int subClassNum) override;
    void setUnitSubClassType(int subClassNum, unitClassType cls) override;

    float movementSpeed = 0.0f;
    bool canCloak = false;
    bool canShield = false;
    AGGRESSION_STATE aggressionLevelBits = 0;
    // Entry 0 the main class, 1..6 the sub classes.
    unitClassType unitClass[7] = {};
};

class robotInfo : public mobileInfo {
  public:
    robotInfo() = default;
    robotInfo(float movementSpeed, AGGRESSION_STATE aggression, unitClassType unitClass,
              bool canCloak, bool canShield)
        : mobileInfo(movementSpeed, aggression, unitClass, canCloak, canShield) {}
    robotInfo(const objectInfo& root, const comInfo& com, const robotInfo& part)
        : mobileInfo(root, com, part) {}
};

class vehicleInfo : public mobileInfo {
  public:
    vehicleInfo() = default;
    vehicleInfo(float movementSpeed, AGGRESSION_STATE aggression, unitClassType unitClass,
                bool snipable, bool canCloak, bool canShield);
    vehicleInfo(const objectInfo& root, const comInfo& com, const vehicleInfo& part);

    bool getSnipable() override;
    void setSnipable(bool snipable) override;

    bool snipable = false;
};

class buildingInfo : public comInfo {
  public:
    // A placeholder part; it owns a zeroed upgrade table like every building record.
    buildingInfo();
    buildingInfo(uint32_t rowsClear, buildingClassType buildingClass, uint32_t maxStorage,
                 bool snipable, bool canCloak, bool canShield);
    // Assembly: this level's own values and a fresh zeroed upgrade table (never shared).
    buildingInfo(const objectInfo& root, const comInfo& com, const buildingInfo& part);
    buildingInfo(const buildingInfo&) = delete;
    ~buildingInfo() override;

    bool getSnipable() override;
    void setSnipable(bool snipable) override;
    bool getCanCloak() override;
    void setCanCloak(bool use) override;
    bool getCanShield() override;
    void setCanShield(bool use) override;
    uint32_t getRowsClear() override;
    buildingClassType getBuildingClassType() override;
    void setBuildingClassType(buildingClassType cls) override;
    // Entry t - 2 of the upgrade table for tech levels t 2..7: the command centre's tech level
    // from which the upgrade to t is available, 0 for none.
    void setUpgrade(int techLevel, int commCentreTechLevel) override;
    int getUpgradeAvailability(int techLevel) override;
    // The lowest tech level whose upgrade a command centre of the given tech level allows.
    int getUpgradeAvailable(int commCentreTechLevel) override;
    void setMaxStorage(uint32_t max) override;
    uint32_t getMaxStorage() override;

    bool snipable = false;
    bool canCloak = false;
    bool canShield = false;
    uint32_t rowsClear = 0;
    buildingClassType buildingClass = BUILDING_CLASS_NONE;
    uint32_t maxStorage = 0;
    int8_t* upgradeTable = nullptr;
};

class timebombInfo : public comInfo {
  public:
    using comInfo::comInfo;
};

class terrFlagInfo : public comInfo {
  public:
    terrFlagInfo() = default;
    explicit terrFlagInfo(uint32_t creditIncreasePercent);
    terrFlagInfo(const objectInfo& root, const comInfo& com, const terrFlagInfo& part);

    bool getCanCloak() override;
    void setCanCloak(bool use) override;
    bool getCanShield() override;
    void setCanShield(bool use) override;
    void setCreditIncreasePercent(uint32_t percent) override;
    uint32_t getCreditIncreasePercent() override;

    uint32_t creditIncreasePercent = 0;
    bool canCloak = false;
    bool canShield = false;
};

// --- Projectiles: every per-weapon value, one entry per weapon slot of the firing unit ---

// The values of a projectile type's value constructor, written to every weapon slot, in record
// order (the squared ranges follow from the ranges).
struct shotValues {
    UNIT_TYPE canShoot = 0;
    TERRAIN_TYPE_BIT terrainCanShoot = 0;
    float movementSpeed = 0.0f;
    int32_t movementType = 0;
    int32_t trailType = 0;
    int32_t shotKind = 0;
    float accuracy = 0.0f;
    float damageRadius = 0.0f;
    float damageRadiusUpperLimit = 0.0f;
    float damageRadiusLowerLimit = 0.0f;
    int32_t barrelMinElevation = -15;
    int32_t barrelMaxElevation = 90;
    int32_t turretTurningSpeed = 0;
    bool usesLeadingTarget = false;
    int32_t shotGraphics = 0;
    float airUnitDamageModifier = 0.0f;
    float groundVehDamageModifier = 0.0f;
    float groundRobDamageModifier = 0.0f;
    float seaUnitDamageModifier = 0.0f;
    float damage = 0.0f;
    int32_t timeout = 0;
    float targetMaxRange = 0.0f;
    float targetMinRange = 0.0f;
    float fireRate = 0.0f;
    int32_t numShots = -1;
};

// The per-weapon rows of a projectile type, in record order.
struct shotRows {
    UNIT_TYPE canShoot[kWeaponSlots] = {};
    TERRAIN_TYPE_BIT terrainCanShoot[kWeaponSlots] = {};
    float movementSpeed[kWeaponSlots] = {};
    int32_t movementType[kWeaponSlots] = {};
    int32_t trailType[kWeaponSlots] = {};
    // 2 bomb, 4 large missile, 6 torpedo.
    int32_t shotKind[kWeaponSlots] = {};
    float accuracy[kWeaponSlots] = {};
    float damageRadius[kWeaponSlots] = {};
    float damageRadiusUpperLimit[kWeaponSlots] = {};
    float damageRadiusLowerLimit[kWeaponSlots] = {};
    int32_t barrelMinElevation[kWeaponSlots] = {};
    int32_t barrelMaxElevation[kWeaponSlots] = {};
    int32_t turretTurningSpeed[kWeaponSlots] = {};
    bool usesLeadingTarget[kWeaponSlots] = {};
    int32_t shotGraphics[kWeaponSlots] = {};
    float airUnitDamageModifier[kWeaponSlots] = {};
    float groundVehDamageModifier[kWeaponSlots] = {};
    float groundRobDamageModifier[kWeaponSlots] = {};
    float seaUnitDamageModifier[kWeaponSlots] = {};
    float damage[kWeaponSlots] = {};
    int32_t timeout[kWeaponSlots] = {};
    float targetMaxRange[kWeaponSlots] = {};
    float targetMinRange[kWeaponSlots] = {};
    float targetMaxRangeSQ[kWeaponSlots] = {};
    float targetMinRangeSQ[kWeaponSlots] = {};
    float fireRate[kWeaponSlots] = {};
    int32_t numShots[kWeaponSlots] = {};
};

class shotInfo : public objectInfo {
  public:
    shotInfo() = default;
    explicit shotInfo(const shotValues& values);
    shotInfo(const objectInfo& root, const shotInfo& part);

    // The other form of the speed stays visible beside this one.
    using objectInfo::getMovementSpeed;
    using objectInfo::setMovementSpeed;
    float getMovementSpeed(int weapon) override;
    void setMovementSpeed(float speed, int weapon) override;
    UNIT_TYPE getCanShoot(int weapon) override;
    void setCanShoot(UNIT_TYPE kinds, int weapon) override;
    TERRAIN_TYPE_BIT getTerrainCanShoot(int weapon) override;
    void setTerrainCanShoot(TERRAIN_TYPE_BIT bits, int weapon) override;
    int getMovementType(int weapon) override;
    void setMovementType(int type, int weapon) override;
    int getTrailType(int weapon) override;
    void setTrailType(int type, int weapon) override;
    int getTimeout(int weapon) override;
    void setTimeout(int timeout, int weapon) override;
    float getTargetMaxRange(int weapon) override;
    float getTargetMaxRangeSQ(int weapon) override;
    void setTargetMaxRange(float range, int weapon) override;
    float getTargetMinRange(int weapon) override;
    float getTargetMinRangeSQ(int weapon) override;
    void setTargetMinRange(float range, int weapon) override;
    void setBarrelminelevation(int min, int weapon) override;
    void setBarrelmaxelevation(int max, int weapon) override;
    void setTurretturningspeed(int speed, int weapon) override;
    void setUsesleadingtarget(bool use, int weapon) override;
    void setShotgraphics(int graphics, int weapon) override;
    int getBarrelminelevation(int weapon) override;
    int getBarrelmaxelevation(int weapon) override;
    int getTurretturningspeed(int weapon) override;
    bool getUsesleadingtarget(int weapon) override;
    int getShotgraphics(int weapon) override;
    float getFireRate(int weapon) override;
    void setFireRate(float rate, int weapon) override;
    int getNumShots(int weapon) override;
    void setNumShots(int count, int weapon) override;
    bool getCanShootBuildings(int weapon) override;
    void setCanShootBuildings(bool canShoot, int weapon) override;
    float getShotAccuracy(int weapon) override;
    void setShotAccuracy(float accuracy, int weapon) override;
    void setShotDamageRadius(float radius, int weapon) override;
    float getShotDamageRadius(int weapon) override;
    void setDamage(float damage, int weapon) override;
    float getDamage(int weapon) override;
    void setShotDamageRadiusUpperLimit(float multiplier, int weapon) override;
    float getShotDamageRadiusUpperLimit(int weapon) override;
    void setShotDamageRadiusLowerLimit(float multiplier, int weapon) override;
    float getShotDamageRadiusLowerLimit(int weapon) override;
    void setShotAirUnitDamageModifier(float mod, int weapon) override;
    float getShotAirUnitDamageModifier(int weapon) override;
    void setShotGroundVehDamageModifier(float mod, int weapon) override;
    float getShotGroundVehDamageModifier(int weapon) override;
    void setShotGroundRobDamageModifier(float mod, int weapon) override;
    float getShotGroundRobDamageModifier(int weapon) override;
    void setShotSeaUnitDamageModifier(float mod, int weapon) override;
    float getShotSeaUnitDamageModifier(int weapon) override;
    float getShotUnitDamageModifier(unitClassType cls, int weapon) override;
    float getShotBuildingDamageModifier(buildingClassType cls, int weapon) override;
    bool isObjectABomb(int weapon) override;
    bool isObjectALargeMissile(int weapon) override;
    bool isObjectATorpedo(int weapon) override;

    shotRows row;
};

class samsiteBulletInfo : public shotInfo {
  public:
    samsiteBulletInfo() = default;
    samsiteBulletInfo(float materialCost, BM_ID buildIcon, JXSTRING_TYPE textString);
    samsiteBulletInfo(const objectInfo& root, const shotInfo& shot, const samsiteBulletInfo& part);

    float getArmour() override;
    float getMaterialCost() override;
    void setMaterialCost(float cost) override;
    const char* getTextName() override;
    const char* getTextNameShort() override;
    JXSTRING_TYPE getTextString() override;
    BM_ID getBuildIcon() override;
    bool getUseBuildTimeMultiplier() override;

    float materialCost = 0.0f;
    BM_ID buildIcon = 0;
    JXSTRING_TYPE textString = 0;
};

// --- Pickups and mission objects ---

class powerupInfo : public objectInfo {
  public:
    // Every pickup may go on land and water (3) and on none of the bits 0xFF000.
    powerupInfo();
    explicit powerupInfo(const objectInfo& root);

    TERRAIN_TYPE_BIT getCanGoOn() override;
    void setCanGoOn(TERRAIN_TYPE_BIT bits) override;
    TERRAIN_TYPE_BIT getCannotGoOn() override;
    void setCannotGoOn(TERRAIN_TYPE_BIT bits) override;

    TERRAIN_TYPE_BIT canGoOn = 3;
    TERRAIN_TYPE_BIT cannotGoOn = 0xFF000;
};

// --- Effects and markers: the root's values only ---

class explosionInfo : public objectInfo {
  public:
    explosionInfo() = default;
    explicit explosionInfo(const objectInfo& root) : objectInfo(root) {}
};
class expaInfo : public explosionInfo {
  public:
    expaInfo() = default;
    explicit expaInfo(const objectInfo& root) : explosionInfo(root) {}
};
class laserLaserExpInfo : public objectInfo {
  public:
    laserLaserExpInfo() = default;
    explicit laserLaserExpInfo(const objectInfo& root) : objectInfo(root) {}
};
class persCursInfo : public objectInfo {
  public:
    persCursInfo() = default;
    explicit persCursInfo(const objectInfo& root) : objectInfo(root) {}
};
class persBuildCursInfo : public objectInfo {
  public:
    persBuildCursInfo() = default;
    explicit persBuildCursInfo(const objectInfo& root) : objectInfo(root) {}
};

// The record of each type, null where a type has none (0, 163..168: the manufacture facility's
// parts use the record of type 68). Never saved.
extern objectInfo* objectInfoTable[kObjectTypes];

// The names of the object types (the keys of level scripts, tuning scripts and the weather
// file), of the unit classes and of the building classes.
extern const char* const objTypeNames[kObjectTypes];
extern const char* const unitClassNames[kUnitClasses];
extern const char* const buildingClassNames[kBuildingClasses];

// The short-name text of a type (the text of the short form of its record's text string);
// text 61 for a type without a record.
const char* getObjectShortName(OBJ_TYPE type);
