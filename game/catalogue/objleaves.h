// The leaf classes of the object type records, one per record class of the catalogue. Most
// add nothing to their level; the refinery, the research centre, the first mine and the seven
// buildings with aggression bits of their own hold values of their own.
#pragma once

#include "catalogue/objinfo.h"

// --- Robots 1..9 ---
class laserInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
// Inheriting the constructors lets this leaf be built with the argument lists robotInfo accepts,
// with no forwarding code here. Default, copy and move constructors are not inherited; the
// compiler supplies them, the default one only while the leaf declares no constructor of its own.
// A plain data member added here needs an initialiser, because an inherited constructor passes its
// arguments to the base alone.
class psychoInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
class pyroInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
class toughInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
class sniperInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
class exexpertInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
class spyInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
class engineerInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};
class constRobInfo final : public robotInfo {
  public:
    using robotInfo::robotInfo;
};

// --- Vehicles, aircraft and ships 10..31 (awacsInfo has no type) ---
class htankInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
// A leaf without members differs from its siblings by C++ type alone. Since it is final, nothing
// can derive from it, so data or behaviour shared by several vehicles has to go into vehicleInfo
// or into a level between, as ownAggressionBuildingInfo does for buildings.
class scoutvehicleInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class mradarInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class shockvInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class disrupterInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class cruiserInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class destroyerInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class battlecruiserInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class ltankInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class mediumtankInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class mortartankInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class waspInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class attaheliInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class fighterInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class stealthInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
// A class here does not by itself make a unit available to the pickers. They work on type numbers,
// and search::passes rejects a number whose objectInfoTable entry is null before it asks anything
// else; such a draw still uses up one of the tries.
class awacsInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class scoutheliInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class tranheliInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class bugInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class gunboatInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class apcInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
class missShipInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};
// search::anyUnit draws numbers 1..31, so the robots and vehicles together are its whole pool and
// 32, the first building, cannot come out of it. A unit numbered above 31 would not be drawn there
// unless kUnitTypes grew, and that would let the building numbers in between into the draw.
class mobmissInfo final : public vehicleInfo {
  public:
    using vehicleInfo::vehicleInfo;
};

// --- Buildings 32..70 (store2Info has no type) ---
class radarInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
// Building types are drawn from class lists, where element 0 is the count and the types start at
// index 1. With the list {3, 40, 41, 45}, a random value of 2.9 is cut to index 2 and gives type
// 41.
class weaponfInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class airhangerInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class robotfInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class techCentreInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class wallTowerInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class defTowerInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class wallInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class wallGateInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class bridgeInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class commandCentreInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class bunkerInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class repairbayInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class teleporterInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class converter2Info final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class shipyardInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class mine2Info final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class store1Info final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class crashHeliInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class trDebrisInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class prisonInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class powCampInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class commTowerInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class intelligInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class interrogInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class vaultInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class manFInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class viperHqInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
class senateInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};
// pickBuildingOfClass returns its draw without the table test in search::passes, so a building
// class list should hold only numbers that have a record. pickRandomBuilding goes through
// findAtTech instead and skips a number without one.
class store2Info final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;
};

// The buildings that fight or shield with aggression bits of their own instead of a default.
class ownAggressionBuildingInfo : public buildingInfo {
  public:
    // Has to be requested, because the constructors declared below suppress the implicit one. The
    // bits then start at the member's initial 0.
    ownAggressionBuildingInfo() = default;
    // Explicit, so that a bare aggression value does not convert silently into a building record.
    // The leaves inherit the constructor as explicit too.
    explicit ownAggressionBuildingInfo(AGGRESSION_STATE aggression);
    // Assembles a record from separate objects, one for each level, with part supplying the
    // aggression bits. Because part has the shared class and not a leaf's type, a record of any of
    // the seven leaves fits, and this one constructor serves them all by inheritance.
    ownAggressionBuildingInfo(const objectInfo& root, const comInfo& com,
                              const buildingInfo& building, const ownAggressionBuildingInfo& part);

    // The getter and setter are overridden as a pair. If only one were, callers working through a
    // base reference would write one value and read another. Neither is const, so even reading
    // needs a non-const record.
    AGGRESSION_STATE getAggressionLevelBits() override;
    void setAggressionLevelBits(AGGRESSION_STATE bits) override;

    // An ordinary member, so each record has bits of its own and changing one gun's leaves the
    // others alone. The 0 applies only where a constructor does not initialise the member itself.
    AGGRESSION_STATE aggressionLevelBits = 0;
};
// Only the constructors ownAggressionBuildingInfo declares come through here; those of
// buildingInfo stop one level up. A new way to build these seven leaves therefore has to be added
// to the shared class.
class weatherCentreInfo final : public ownAggressionBuildingInfo {
  public:
    using ownAggressionBuildingInfo::ownAggressionBuildingInfo;
};
class gunTowerInfo final : public ownAggressionBuildingInfo {
  public:
    using ownAggressionBuildingInfo::ownAggressionBuildingInfo;
};
class forcegeneratorInfo final : public ownAggressionBuildingInfo {
  public:
    using ownAggressionBuildingInfo::ownAggressionBuildingInfo;
};
class antimissilegunInfo final : public ownAggressionBuildingInfo {
  public:
    using ownAggressionBuildingInfo::ownAggressionBuildingInfo;
};
class heavygunInfo final : public ownAggressionBuildingInfo {
  public:
    using ownAggressionBuildingInfo::ownAggressionBuildingInfo;
};
class antiairgunInfo final : public ownAggressionBuildingInfo {
  public:
    using ownAggressionBuildingInfo::ownAggressionBuildingInfo;
};
class antitankgunInfo final : public ownAggressionBuildingInfo {
  public:
    using ownAggressionBuildingInfo::ownAggressionBuildingInfo;
};

// Its maximum storage is always 2000 when it is built or assembled.
class refineryInfo final : public buildingInfo {
  public:
    // Not defaulted, unlike mine1Info's: an initialiser can cover creditIncreasePercent, but the
    // storage maximum is no member of this class and needs constructor code to set it.
    refineryInfo();
    // Explicit, so that a plain integer passed where a refinery record is expected fails to
    // compile instead of becoming a percentage.
    explicit refineryInfo(uint32_t creditIncreasePercent);
    // The first three arguments supply the base levels, and part is there for
    // creditIncreasePercent. A storage maximum carried in by building does not survive, because
    // the fixed one applies to assembled refineries too.
    refineryInfo(const objectInfo& root, const comInfo& com, const buildingInfo& building,
                 const refineryInfo& part);

    // The value is unsigned, so a decrease cannot be expressed: passing -5 arrives as 4294967291.
    void setCreditIncreasePercent(uint32_t percent) override;
    uint32_t getCreditIncreasePercent() override;

    uint32_t creditIncreasePercent = 0;
};

// The constructors can be inherited although the class has a member, because options has an
// initialiser that runs after the base is built, whichever inherited constructor is used. None of
// them takes option values, so these have to be written afterwards through
// getResearchCentreOptionVariable.
class researchfInfo final : public buildingInfo {
  public:
    using buildingInfo::buildingInfo;

    // Callers read and write the block in place.
    researchCentreOptionVariable* getResearchCentreOptionVariable() override;

    // Held by value, so a pointer into the block is good only while this record lives. Copying the
    // record copies the block, and writes through an earlier pointer do not reach the copy.
    researchCentreOptionVariable options = {};
};

// The extraction values live here and not in buildingInfo, so mine2Info, which overrides nothing,
// answers the same calls with what it inherits.
class mine1Info final : public buildingInfo {
  public:
    mine1Info() = default;
    // Both parameters have the same type, so swapped arguments compile unnoticed: mine1Info(5,
    // 200) means rate 5 and amount 200. The constructor is not explicit, so {5, 200} also converts
    // where a mine1Info is expected.
    mine1Info(uint32_t extractionRate, uint32_t extractionAmount);
    // The base levels come from the first three arguments; part is needed for the rate and the
    // amount, the only values this class adds.
    mine1Info(const objectInfo& root, const comInfo& com, const buildingInfo& building,
              const mine1Info& part);

    uint32_t getExtractionRate() override;
    uint32_t getExtractionAmount() override;
    void setExtractionRate(uint32_t rate) override;
    void setExtractionAmount(uint32_t amount) override;

    // Both values are 0 in a default-constructed mine, until the setters or a direct write change
    // them.
    uint32_t extractionRate = 0;
    uint32_t extractionAmount = 0;
};

// --- Projectiles 92..137 (samsiteBulletInfo, 132, is declared with the records) ---
class laserBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
// The pickers reach a projectile as a plain objectInfo through objectInfoTable, using the
// candidate's default weapon as the index. weaponAgainst then asks it slot by slot which targets
// it can hit and takes the first slot that fits, not the one with the longest reach, so slot order
// matters.
class psychoBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class pyroBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class toughBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class sniperBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class exexpertBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class spyBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class engineerBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class constrobBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
// For a siege, a slot also needs a shot count of -1 and a reach above either the target's Y or its
// Z extent. A reach of 30 against extents of 40 and 20 passes, since 30 exceeds 20; a reach of 20
// fails, because the comparison is strict.
class htankBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class ltankBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class medtankBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class mortankBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class attaheliBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
// The pickers judge a unit by its one default weapon type, so any further projectile type the unit
// may fire has no influence on whether it is picked.
class attaheliBullet2Info final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class tranheliBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class waspBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class waspBullet2Info final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class gunboatBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class mobmissBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class apcBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class scoutvehicleBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class mradarBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class shockvBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class disrupterBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class cruiserBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class cruiserBullet2Info final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class destroyerBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class battlecruiserBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class scoutheliBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class scoutheliBullet2Info final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class awacsBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class awacsBullet2Info final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class stealthBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class stealthBullet2Info final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class fighterBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class fighterBullet2Info final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class missShipBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class antitankgunBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class heavygunBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class weatherStationBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class forcegenBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class antiairgunBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class guntowerBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};
class antimissilegunBulletInfo final : public shotInfo {
  public:
    using shotInfo::shotInfo;
};

// --- Effects 77..91 (smo16Info, smo32Info and laserLaserExpInfo have no type) ---
class genericEffectInfo final : public explosionInfo {
  public:
    genericEffectInfo() = default;
    // The argument is typed as objectInfo, so explosionInfo sees only that common part, even when
    // the caller passes a more derived record.
    explicit genericEffectInfo(const objectInfo& root) : explosionInfo(root) {}
};
class disruptEffectInfo final : public explosionInfo {
  public:
    disruptEffectInfo() = default;
    explicit disruptEffectInfo(const objectInfo& root) : explosionInfo(root) {}
};
class trailInfo final : public explosionInfo {
  public:
    trailInfo() = default;
    explicit trailInfo(const objectInfo& root) : explosionInfo(root) {}
};
class smo16Info final : public explosionInfo {
  public:
    smo16Info() = default;
    explicit smo16Info(const objectInfo& root) : explosionInfo(root) {}
};
class smo32Info final : public explosionInfo {
  public:
    smo32Info() = default;
    explicit smo32Info(const objectInfo& root) : explosionInfo(root) {}
};
class flame1Info final : public explosionInfo {
  public:
    flame1Info() = default;
    explicit flame1Info(const objectInfo& root) : explosionInfo(root) {}
};
class flame2Info final : public explosionInfo {
  public:
    flame2Info() = default;
    explicit flame2Info(const objectInfo& root) : explosionInfo(root) {}
};
class htflareInfo final : public explosionInfo {
  public:
    htflareInfo() = default;
    explicit htflareInfo(const objectInfo& root) : explosionInfo(root) {}
};
class ltflareInfo final : public explosionInfo {
  public:
    ltflareInfo() = default;
    explicit ltflareInfo(const objectInfo& root) : explosionInfo(root) {}
};
// The base here is expaInfo, and a constructor can initialise only its direct base. Moving an
// effect between the two families means changing both the base clause and the initialiser.
class expa241Info final : public expaInfo {
  public:
    expa241Info() = default;
    explicit expa241Info(const objectInfo& root) : expaInfo(root) {}
};
class expa481Info final : public expaInfo {
  public:
    expa481Info() = default;
    explicit expa481Info(const objectInfo& root) : expaInfo(root) {}
};
class expa482Info final : public expaInfo {
  public:
    expa482Info() = default;
    explicit expa482Info(const objectInfo& root) : expaInfo(root) {}
};
class expg481Info final : public expaInfo {
  public:
    expg481Info() = default;
    explicit expg481Info(const objectInfo& root) : expaInfo(root) {}
};
class fire24Info final : public expaInfo {
  public:
    fire24Info() = default;
    explicit fire24Info(const objectInfo& root) : expaInfo(root) {}
};
class fire48Info final : public expaInfo {
  public:
    fire48Info() = default;
    // Given another fire48Info, overload resolution prefers the implicit copy constructor, which
    // copies the whole record. A record of an unrelated leaf class binds here instead and hands on
    // only its objectInfo part.
    explicit fire48Info(const objectInfo& root) : expaInfo(root) {}
};
