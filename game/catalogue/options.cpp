// The tuning records: defaults, the option slot table, gather, apply, validation, and the
// records' bytes in the files.
#include "catalogue/options.h"

#include "catalogue/tuningvalues.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include "winwindow.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

// Moves tuning values between the live game and a set of editable records. gatherGlobals and
// gatherAll fill the records from the game's variables and from the objectInfo catalogue, validate
// bounds them, and applyGlobals and applyAll write them back. The slot table ties it together: a
// slot's index picks the record, its type number picks the catalogue entry through record(), and
// its read and apply pointers pick the handlers for that kind of object. Apply overwrites from the
// whole record, so a record has to be gathered or decoded before it is applied. The research
// block, the scratch record and currentWeapon are shared by all slots.
options* theTuning = nullptr;
// Static, so one selected weapon slot serves every record; validate moves it through the slots and
// puts it back at the end.
int32_t options::currentWeapon = 0;

// ---- the records' bytes ------------------------------------------------------------------------

namespace {

// Field-by-field walks over the records: the same walk encodes and decodes, so the two cannot
// disagree on an offset. Padding is a field of bytes like any other: it is kept as it stands.
struct Writer {
    // Borrowed from the caller, and no call checks its length. With the offsets used below, a
    // globals record fills 96 bytes and an object record 640.
    uint8_t* out;
    void i32(int off, const int32_t& v) const {
        // Shifting an unsigned copy keeps the sign bit out of the arithmetic and fixes the byte
        // order as lowest byte first, whatever the host uses. For example 0x01020304 is stored as
        // 04 03 02 01.
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i)
            out[off + i] = uint8_t(u >> (8 * i));
    }
    // The float's bit pattern goes through i32, so it gets the same byte order and comes back bit
    // for bit, with no rounding through text or conversion.
    void f32(int off, const float& v) const {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        i32(off, int32_t(u));
    }
    void bytes(int off, const void* v, int n) const { std::memcpy(out + off, v, size_t(n)); }
};

struct Reader {
    const uint8_t* in;
    void i32(int off, int32_t& v) const {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= uint32_t(in[off + i]) << (8 * i);
        // A value of 0x80000000 or more becomes negative again here, which reverses the unsigned
        // conversion in Writer::i32.
        v = int32_t(u);
    }
    void f32(int off, float& v) const {
        int32_t u;
        i32(off, u);
        std::memcpy(&v, &u, 4);
    }
    void bytes(int off, void* v, int n) const { std::memcpy(v, in + off, size_t(n)); }
};

// R is deduced as const when encoding and as non-const when decoding, while V decides the
// direction. A field added here therefore reaches both directions at once, but its offset must not
// overlap a neighbour's.
template <class R, class V> void walkGlobals(R& g, const V& v) {
    for (int i = 0; i < 7; ++i)
        v.i32(4 * i, g.techLevel[i]);
    v.i32(28, g.startCredits);
    v.i32(32, g.maxCredits);
    v.i32(36, g.manufactureCreditsPerMinute);
    v.i32(40, g.upgradeCreditsPerMinute);
    v.i32(44, g.repairCreditsPerMinute);
    v.i32(48, g.sellCreditsPerMinute);
    v.i32(52, g.upgradeCostPercent);
    v.i32(56, g.repairCostPercent);
    v.i32(60, g.sellCostPercent);
    v.i32(64, g.territoryCreditsPerMinute);
    // Flags are single bytes, followed by padding up to the next multiple of four: one byte at 68
    // and three at 69 bring the next number to 72.
    v.bytes(68, &g.useTerritorySizeMultiplier, 1);
    v.bytes(69, g.pad69, 3);
    v.i32(72, g.percentPerExtraTerritory);
    v.bytes(76, &g.useCreditReceiptDelay, 1);
    v.bytes(77, g.pad77, 3);
    v.i32(80, g.secondsPerCreditBlock);
    v.bytes(84, &g.robotDiesOnFlagCapture, 1);
    v.bytes(85, &g.robotDiesOnBuildingManufacture, 1);
    v.bytes(86, &g.buildingRemovedOnZeroEnergy, 1);
    v.bytes(87, &g.pad87, 1);
    v.f32(88, g.cameraMinAngle);
    v.f32(92, g.cameraMaxAngle);
}

// The offsets are written out and not taken from the struct's layout, so reordering members leaves
// the stored bytes unchanged. Changing an offset here makes bytes stored earlier decode into the
// wrong fields.
template <class R, class V> void walkObject(R& r, const V& v) {
    v.i32(0, r.armour);
    v.f32(4, r.visibleRange);
    v.i32(8, r.cost);
    v.bytes(12, &r.useBuildTimeMultiplier, 1);
    v.bytes(13, r.pad13, 3);
    v.i32(16, r.buildTimeMultiplier);
    v.bytes(20, &r.techLevel, 1);
    v.bytes(21, r.pad21, 3);
    v.i32(24, r.maxAvailable);
    v.i32(28, r.buildingClass);
    v.i32(32, r.creditStorage);
    v.bytes(36, r.upgrade, 4);
    v.i32(40, r.unitClass);
    v.f32(44, r.speed);
    v.i32(48, r.maxGradient);
    v.i32(52, r.maxLateral);
    v.i32(56, r.simpleIntelligence);
    for (int k = 0; k < 4; ++k)
        v.i32(60 + 4 * k, r.subClass[k]);
    v.bytes(76, &r.snipable, 1);
    v.bytes(77, &r.canCloak, 1);
    v.bytes(78, &r.canShield, 1);
    v.bytes(79, &r.standGround, 1);
    v.bytes(80, &r.alwaysFire, 1);
    // The name has bytes 81 to 115, since numWeapons follows at 116; a kNameSize above 35 would
    // run into it.
    v.bytes(81, r.name, objectOptions::kNameSize);
    v.i32(116, r.numWeapons);
    // Weapon values are stored field by field, not weapon by weapon: six four-byte values per
    // field, so damage starts at 120 and damageRadius 24 bytes later at 144. For example damage[2]
    // lies at 120 + 4 * 2 = 128. The spacing fits exactly six slots, and a larger kWeaponSlots
    // would make neighbouring fields overlap.
    for (int w = 0; w < kWeaponSlots; ++w) {
        v.f32(120 + 4 * w, r.damage[w]);
        v.f32(144 + 4 * w, r.damageRadius[w]);
        v.f32(180 + 4 * w, r.shotSpeed[w]);
        v.f32(204 + 4 * w, r.reload[w]);
        v.i32(228 + 4 * w, r.accuracy[w]);
        v.i32(252 + 4 * w, r.numShots[w]);
        v.i32(300 + 4 * w, r.airModifier[w]);
        v.i32(324 + 4 * w, r.groundVehicleModifier[w]);
        v.i32(348 + 4 * w, r.groundRobotModifier[w]);
        v.i32(372 + 4 * w, r.seaModifier[w]);
        v.i32(416 + 4 * w, r.movementType[w]);
        v.i32(440 + 4 * w, r.trailType[w]);
        v.f32(464 + 4 * w, r.maxRange[w]);
        v.f32(488 + 4 * w, r.minRange[w]);
        v.i32(512 + 4 * w, r.barrelMin[w]);
        v.i32(536 + 4 * w, r.barrelMax[w]);
        v.i32(560 + 4 * w, r.turretSpeed[w]);
        v.i32(592 + 4 * w, r.shotGraphics[w]);
        v.i32(616 + 4 * w, r.timeout[w]);
    }
    // The one-byte weapon fields are copied as whole arrays of six, filling the gaps the loop
    // above leaves, such as 168 to 179 between damageRadius and shotSpeed.
    v.bytes(168, r.radiusUpper, kWeaponSlots);
    v.bytes(174, r.radiusLower, kWeaponSlots);
    v.bytes(276, r.shootAir, kWeaponSlots);
    v.bytes(282, r.shootGroundVehicles, kWeaponSlots);
    v.bytes(288, r.shootGroundRobots, kWeaponSlots);
    v.bytes(294, r.shootSea, kWeaponSlots);
    v.bytes(396, r.terrainGround, kWeaponSlots);
    v.bytes(402, r.terrainSea, kWeaponSlots);
    v.bytes(408, r.shootBuildings, kWeaponSlots);
    v.bytes(414, r.pad414, 2);
    v.bytes(584, r.leading, kWeaponSlots);
    v.bytes(590, r.pad590, 2);
}

} // namespace

void globalOptions::encode(uint8_t* out) const {
    walkGlobals(*this, Writer{out});
}

void globalOptions::decode(const uint8_t* in) {
    walkGlobals(*this, Reader{in});
}

void objectOptions::encode(uint8_t* out) const {
    walkObject(*this, Writer{out});
}

void objectOptions::decode(const uint8_t* in) {
    walkObject(*this, Reader{in});
}

void objectOptions::copy(const objectOptions& other) {
    // Through the bytes, then the padding put back: every field but the padding.
    uint8_t pads[3 + 3 + 2 + 2];
    // The decode below overwrites the padding too, so this record's own padding has to be saved
    // before it.
    std::memcpy(pads, pad13, 3);
    std::memcpy(pads + 3, pad21, 3);
    std::memcpy(pads + 6, pad414, 2);
    std::memcpy(pads + 8, pad590, 2);
    // The source is fully encoded before anything here is changed, so copying a record onto itself
    // leaves it as it was.
    uint8_t bytes[kBytes];
    other.encode(bytes);
    decode(bytes);
    std::memcpy(pad13, pads, 3);
    std::memcpy(pad21, pads + 3, 3);
    std::memcpy(pad414, pads + 6, 2);
    std::memcpy(pad590, pads + 8, 2);
}

// ---- the option slot table -----------------------------------------------------------------------

namespace {

constexpr const char* kUnitLetters = "abcdefgijkpqrstuvwxyz";
constexpr const char* kConstructionLetters = "abfgijvwx";
constexpr const char* kGunLetters = "bcdefgikpqrstuz";

struct SlotName {
    const char* name;
    OBJ_TYPE type;
};

// A row's position is also its index in the records, so moving or inserting a row shifts which
// record belongs to which type. The 71 rows cover types 1 to 70 and 138, each once, which lets
// findEntryByType stop at its first match.
constexpr SlotName kSlots[options::kEntries] = {
    {"Anti Air gun", 54},
    {"Anti Missile gun", 56},
    {"Attack Helicopter", 21},
    {"Wasp", 24},
    {"Construction Robot", 9},
    {"Weapons Factory", 33},
    {"Air Hanger", 34},
    {"Gunboat", 27},
    {"Anti Tank gun", 52},
    {"Heavy Tank", 10},
    {"Laser Robot", 1},
    {"Psycho Robot", 2},
    {"Pyro Robot", 3},
    {"Tough Robot", 4},
    {"Sniper Robot", 5},
    {"Explosives Robot", 6},
    {"Spy Robot", 7},
    {"Engineer Robot", 8},
    {"Light Tank", 11},
    {"Meduim Tank", 12},
    {"Mortar Tank", 13},
    {"Mobile Missile Launcher", 14},
    {"Teleporter", 44},
    {"Repairbay", 45},
    {"Bunker", 46},
    {"Researchf", 47},
    {"Refinery", 48},
    {"Forcegenerator", 49},
    {"Power Converter 2", 50},
    {"Radar", 32},
    {"Resource 1 Mine", 57},
    {"Resource 2 Mine", 58},
    {"Resource 1 Store", 59},
    {"Crashed Heli", 60},
    {"Transport Debris", 61},
    {"Prison", 62},
    {"POW Camp", 63},
    {"Comms Tower", 64},
    {"Intelligence", 65},
    {"Interrogation", 66},
    {"Vault", 67},
    {"ManF", 68},
    {"Viper HQ", 69},
    {"Senate", 70},
    {"Robot Factory", 35},
    {"Shipyard", 51},
    {"Apc", 15},
    {"Scoutvehicle", 16},
    {"Mobile Radar", 17},
    {"Shock Wave", 18},
    {"Disrupter", 19},
    {"Cruiser", 28},
    {"Destroyer", 29},
    {"Battlecruiser", 30},
    {"Scoutheli", 20},
    {"Stealth", 25},
    {"Fighter", 26},
    {"Missship", 31},
    {"Heavy gun", 53},
    {"Command Centre", 36},
    {"Tech Centre", 37},
    {"Weather Centre", 38},
    {"Wall Tower", 39},
    {"Def Tower", 40},
    {"Gun Tower", 55},
    {"Wall", 41},
    {"Wall Gate", 42},
    {"Bridge", 43},
    {"Transport Helicopter", 22},
    {"Bug", 23},
    {"Flag", 138},
};

const char* fieldLettersOf(OBJ_TYPE type) {
    // Type 9 also lies inside the 1 to 31 range tested next, so it has to be picked out first to
    // get its own letters.
    if (type == 9)
        return kConstructionLetters;
    if (type >= 1 && type <= 31)
        return kUnitLetters;
    switch (type) {
    case 52:
    case 53:
    case 54:
    case 56:
        return kGunLetters;
    case 44:
    case 45:
    case 46:
    case 47:
        return "bfg";
    case 32:
        return "bfghi";
    case 57:
        return "bfghl";
    case 58:
        return "bfghm";
    case 59:
        return "bfghn";
    case 138:
        return "";
    default:
        return "bfgh";
    }
}

// The type number alone decides the handlers. Read and apply are set as a pair, because each apply
// writes back the fields its matching read filled; a new kind of object needs both.
optionEditorEntry makeEntry(const SlotName& slot) {
    optionEditorEntry e{};
    copyText(e.displayName, slot.name, sizeof e.displayName);
    copyText(e.fieldLetters, fieldLettersOf(slot.type), sizeof e.fieldLetters);
    e.type = slot.type;
    if (slot.type >= 1 && slot.type <= 9) {
        e.read = &options::robotRead;
        e.apply = &options::robotApply;
    } else if (slot.type >= 10 && slot.type <= 31) {
        e.read = &options::vehicleRead;
        e.apply = &options::vehicleApply;
    } else if (slot.type == 47) {
        // Types 47 and 138 have to be tested before the final branch, which takes every type left
        // over as a plain building.
        e.read = &options::researchRead;
        e.apply = &options::researchApply;
    } else if (slot.type == 138) {
        e.read = &options::flagRead;
        e.apply = &options::flagApply;
    } else {
        e.read = &options::buildingRead;
        e.apply = &options::buildingApply;
    }
    return e;
}

struct EditorTable {
    optionEditorEntry entries[options::kEntries];
    EditorTable() {
        for (int i = 0; i < options::kEntries; ++i)
            entries[i] = makeEntry(kSlots[i]);
    }
};

// Built before the main function; it needs no data.
const EditorTable& editorTable() {
    // Being local to the function, the table is built at the first call, so another static
    // initialiser that asks for it early still finds it complete.
    static const EditorTable table;
    return table;
}
[[maybe_unused]] const EditorTable& builtEarly = editorTable();

uint32_t clampUnsigned(uint32_t v, uint32_t most) {
    return v > most ? most : v;
}

} // namespace

// The pointer refers to the one static table, so it stays valid while the program runs and must
// not be freed. An index outside the table gives null.
const optionEditorEntry* options::getEntry(int32_t index) {
    return index >= 0 && index < kEntries ? &editorTable().entries[index] : nullptr;
}

// One static record for every caller: the next use overwrites it, so no pointer into it should be
// kept. validate uses it for each slot in turn.
objectOptions& options::scratch() {
    static objectOptions record;
    return record;
}

// ---- the object ----------------------------------------------------------------------------------

options::options() {
    // An object made before there is a main window skips the raise.
    if (mainWindow)
        winRaise(mainWindow);
}

options::~options() {
    // The catalogue lives as long as the tuning object.
    for (objectInfo*& entry : objectInfoTable) {
        // The loop variable is a reference to the table's own pointer, so clearing it empties the
        // table entry. A later record() call then returns null and not a dangling pointer, and
        // deleting an entry that is already null does nothing.
        delete entry;
        entry = nullptr;
    }
}

// Returns null for an index outside the records. The gather and apply handlers index the records
// directly, so they rely on forEachEntry or their caller for a valid index.
objectOptions* options::getObject(int32_t index) {
    return index >= 0 && index < kEntries ? &records[index] : nullptr;
}

// Returns -1 when no slot has the type; getObject and getEntry both turn that into null.
int32_t options::findEntryByType(OBJ_TYPE type) {
    for (int32_t i = 0; i < kEntries; ++i)
        if (editorTable().entries[i].type == type)
            return i;
    return -1;
}

// Null stands both for a type outside the catalogue and for an empty entry. The handlers test this
// one result before they touch the catalogue.
objectInfo* options::record(OBJ_TYPE type) const {
    return type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// Copies the two optional values even when their flags are off, so the record shows the number the
// game holds although applyGlobals may not write it back.
void options::gatherGlobals() {
    for (int i = 0; i < 7; ++i)
        globals.techLevel[i] = techLevelTable[i];
    globals.startCredits = startCredits;
    globals.maxCredits = maxCredits;
    globals.manufactureCreditsPerMinute = manufactureCreditsPerMinute;
    globals.upgradeCreditsPerMinute = upgradeCreditsPerMinute;
    globals.repairCreditsPerMinute = repairCreditsPerMinute;
    globals.sellCreditsPerMinute = sellCreditsPerMinute;
    globals.upgradeCostPercent = upgradeCostPercent;
    globals.repairCostPercent = repairCostPercent;
    globals.sellCostPercent = sellCostPercent;
    globals.territoryCreditsPerMinute = territoryCreditsPerMinute;
    globals.useTerritorySizeMultiplier = useTerritorySizeMultiplier;
    globals.percentPerExtraTerritory = percentPerExtraTerritory;
    globals.useCreditReceiptDelay = useCreditReceiptDelay;
    globals.secondsPerCreditBlock = secondsPerCreditBlock;
    globals.robotDiesOnFlagCapture = robotDiesOnFlagCapture;
    globals.robotDiesOnBuildingManufacture = robotDiesOnBuildingManufacture;
    globals.buildingRemovedOnZeroEnergy = buildingRemovedOnZeroEnergy;
    globals.cameraMinAngle = cameraMinAngle;
    globals.cameraMaxAngle = cameraMaxAngle;
}

void options::applyGlobals() {
    for (int i = 0; i < 7; ++i)
        techLevelTable[i] = globals.techLevel[i];
    startCredits = globals.startCredits;
    maxCredits = globals.maxCredits;
    manufactureCreditsPerMinute = globals.manufactureCreditsPerMinute;
    upgradeCreditsPerMinute = globals.upgradeCreditsPerMinute;
    repairCreditsPerMinute = globals.repairCreditsPerMinute;
    sellCreditsPerMinute = globals.sellCreditsPerMinute;
    upgradeCostPercent = globals.upgradeCostPercent;
    repairCostPercent = globals.repairCostPercent;
    sellCostPercent = globals.sellCostPercent;
    territoryCreditsPerMinute = globals.territoryCreditsPerMinute;
    // A value whose flag is off keeps what it was.
    useTerritorySizeMultiplier = globals.useTerritorySizeMultiplier != 0;
    // The value is taken only when the flag byte is exactly 1, while the flag itself counts as on
    // for any nonzero byte. With a byte of 0 and a record value of 25, the game's percentage stays
    // as it was.
    if (globals.useTerritorySizeMultiplier == 1)
        percentPerExtraTerritory = globals.percentPerExtraTerritory;
    useCreditReceiptDelay = globals.useCreditReceiptDelay != 0;
    if (globals.useCreditReceiptDelay == 1)
        secondsPerCreditBlock = globals.secondsPerCreditBlock;
    robotDiesOnFlagCapture = globals.robotDiesOnFlagCapture != 0;
    robotDiesOnBuildingManufacture = globals.robotDiesOnBuildingManufacture != 0;
    buildingRemovedOnZeroEnergy = globals.buildingRemovedOnZeroEnergy != 0;
    cameraMinAngle = globals.cameraMinAngle;
    cameraMaxAngle = globals.cameraMaxAngle;
}

// The table ends at its first entry without a read step.
void options::forEachEntry(optionCallback optionEditorEntry::*step) {
    // The step argument says which pointer of the entry to use, read or apply, so both passes
    // visit the slots in the same order. The call first fetches the handler from the entry and
    // then runs it on this object with the slot's index and type.
    for (int32_t i = 0; i < kEntries; ++i) {
        const optionEditorEntry& e = editorTable().entries[i];
        if (!e.read)
            break;
        (this->*(e.*step))(i, e.type);
    }
}

void options::gatherAll() {
    forEachEntry(&optionEditorEntry::read);
}

// Slots are applied in table order. When two types have the same default weapon they write the
// same weapon entry, and the later slot's values remain.
void options::applyAll() {
    forEachEntry(&optionEditorEntry::apply);
}

// Only the record changes; the running game keeps its values until applyGlobals is called.
void options::resetGlobals() {
    globals.techLevel[0] = globals.techLevel[1] = globals.techLevel[2] = globals.techLevel[3] = 0;
    globals.techLevel[4] = globals.techLevel[5] = globals.techLevel[6] = 0;
    globals.startCredits = globals.maxCredits = 0;
    globals.manufactureCreditsPerMinute = globals.upgradeCreditsPerMinute = 0;
    globals.repairCreditsPerMinute = globals.sellCreditsPerMinute = 0;
    globals.upgradeCostPercent = globals.repairCostPercent = globals.sellCostPercent = 0;
    globals.territoryCreditsPerMinute = 0;
    globals.useTerritorySizeMultiplier = 0;
    globals.percentPerExtraTerritory = 0;
    globals.useCreditReceiptDelay = 0;
    globals.secondsPerCreditBlock = 0;
    globals.robotDiesOnFlagCapture = globals.robotDiesOnBuildingManufacture = 0;
    globals.buildingRemovedOnZeroEnergy = 0;
    // The reset gives both angles the minimum's value.
    globals.cameraMinAngle = 30.0f;
    globals.cameraMaxAngle = 30.0f;
}

void options::resetObject(int32_t index) {
    objectOptions* r = getObject(index);
    if (!r)
        return;
    // The name and the number of weapons stay; everything else takes the reset values.
    char name[objectOptions::kNameSize];
    std::memcpy(name, r->name, sizeof name);
    const int32_t numWeapons = r->numWeapons;
    objectOptions fresh;
    fresh.visibleRange = 2.0f;
    for (uint8_t& u : fresh.upgrade)
        u = 0;
    fresh.maxGradient = 255;
    fresh.maxLateral = 255;
    for (int w = 0; w < kWeaponSlots; ++w) {
        fresh.maxRange[w] = 512.0f;
        fresh.barrelMin[w] = -15;
        fresh.barrelMax[w] = 90;
    }
    // The copy overwrites the name and the weapon count as well, which is why both were saved
    // above and are put back after it.
    r->copy(fresh);
    std::memcpy(r->name, name, sizeof name);
    r->numWeapons = numWeapons;
}

// ---- gather --------------------------------------------------------------------------------------

namespace {

// A catalogue float as a whole number: truncated toward zero, saturated to the int32 range,
// 0 for a value that is no number.
int32_t whole(float v) {
    if (std::isnan(v))
        return 0;
    // The constant rounds to 2147483648.0f as a float, so every value too large for int32 is
    // caught here. The cast at the end would be undefined for such a value.
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

// The armour a record holds: -1 ("Total") as it is, else the type's health.
int32_t armourOf(objectInfo& info) {
    // The test is made on the truncated value, so -1.5 also counts as -1. Otherwise the armour
    // figure itself is not kept: armour 300 with health 250 gives 250, and applyArmour later
    // writes that number to both.
    return whole(info.getArmour()) == -1 ? -1 : whole(info.maxHealth);
}

} // namespace

void options::gatherCommon(int32_t index, OBJ_TYPE type) {
    objectOptions& r = records[index];
    objectInfo* info = record(type);
    // Set before the null check, so a type without a catalogue entry gets a limit of 0 while its
    // other fields keep what they held.
    r.maxAvailable = info ? int32_t(info->getMaxAvailable()) : 0;
    if (!info)
        return;
    r.techLevel = info->getTechLevel();
    // Whole tens only: a cost of 1255 is held as 125 and goes back through timesTen as 1250, so a
    // gather followed by an apply can lower a cost by up to 9.
    r.cost = whole(info->getMaterialCost()) / 10;
    r.useBuildTimeMultiplier = info->getUseBuildTimeMultiplier() ? 1 : 0;
    r.buildTimeMultiplier = int32_t(info->getBuildTimeMultiplier());
    r.armour = armourOf(*info);
    gatherWeapons(index, type);
    r.visibleRange = info->visibleRange;
    r.canCloak = info->getCanCloak() ? 1 : 0;
    r.canShield = info->getCanShield() ? 1 : 0;
    const int weapons = info->getMaxWeapons();
    // Gathering also corrects the catalogue here: a count outside 0 to 6 becomes 1 in both places,
    // so the record and the entry agree. Zero is accepted as it is.
    if (weapons < 0 || weapons > 6) {
        r.numWeapons = 1;
        info->setMaxWeapons(1);
    } else {
        r.numWeapons = weapons;
    }
}

void options::gatherUnit(int32_t index, OBJ_TYPE type) {
    objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    r.unitClass = info->getUnitClassType();
    // The catalogue numbers sub classes from 1 and the record from 0, hence the k + 1; applyUnit
    // uses the same shift.
    for (int k = 0; k < 4; ++k)
        r.subClass[k] = info->getUnitSubClassType(k + 1);
    // A straight line from the catalogue's 0.5 to 20 onto the record's 1 to 40, half a unit for
    // each step. A speed of 10.5 gives 10 / 0.5 + 1 = 21, and applyUnit turns 21 back into 20 *
    // 0.5 + 0.5 = 10.5. The two formulas must change together.
    r.speed = (info->getMovementSpeed() - 0.5f) / ((20.0f - 0.5f) / (40.0f - 1.0f)) + 1.0f;
    r.maxGradient = info->maxGradient;
    r.maxLateral = info->maxLateral;
}

void options::gatherBuilding(int32_t index, OBJ_TYPE type) {
    objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    r.buildingClass = info->getBuildingClassType();
    // One field serves two meanings: a percentage for a refinery, a tenth of the storage for other
    // buildings. The class has to be read first, and changing buildingClass in a record also
    // changes how applyBuilding reads this number.
    r.creditStorage = r.buildingClass == objectInfo::BUILDING_CLASS_REFINERY
                          ? int32_t(info->getCreditIncreasePercent())
                          : int32_t(info->getMaxStorage() / 10u);
    // Upgrade levels 2 to 5 land in elements 0 to 3; applyBuilding reverses the shift.
    for (int t = 2; t <= 5; ++t)
        r.upgrade[t - 2] = uint8_t(info->getUpgradeAvailability(t));
    r.snipable = info->getSnipable() ? 1 : 0;
}

void options::gatherWeapons(int32_t index, OBJ_TYPE type) {
    objectOptions& r = records[index];
    objectInfo* info = record(type);
    // The shot values belong to a second catalogue entry, the type's default weapon, and not to
    // the type itself. Weapon type 0 means none, and the record's weapon fields then stay
    // untouched.
    const OBJ_TYPE weaponType = info ? info->getDefaultWeapon() : 0;
    objectInfo* shot = weaponType != 0 ? record(weaponType) : nullptr;
    if (!shot)
        return;
    for (int w = 0; w < kWeaponSlots; ++w) {
        r.damage[w] = shot->getDamage(w);
        r.damageRadius[w] = shot->getShotDamageRadius(w);
        r.radiusUpper[w] = uint8_t(whole(shot->getShotDamageRadiusUpperLimit(w) * 100.0f));
        r.radiusLower[w] = uint8_t(whole(shot->getShotDamageRadiusLowerLimit(w) * 100.0f));
        // The same kind of line as for unit speed, from 2 to 80 onto 1 to 40, two units for each
        // step. A shot speed of 42 gives 40 / 2 + 1 = 21, which applyWeapons turns back into 20 *
        // 2 + 2 = 42.
        r.shotSpeed[w] =
            (shot->getMovementSpeed(w) - 2.0f) / ((80.0f - 2.0f) / (40.0f - 1.0f)) + 1.0f;
        // The record holds a hundredth of the catalogue's rate, so 250 becomes 2.5; applyWeapons
        // multiplies by 100 again.
        r.reload[w] = shot->getFireRate(w) * 0.01f;
        r.numShots[w] = shot->getNumShots(w);
        r.accuracy[w] = whole(shot->getShotAccuracy(w) * 100.0f);
        // One mask holds all target kinds: 1 ground vehicles, 2 sea, 8 air, 16 ground robots and
        // 128 buildings. A mask of 17 sets the flags for ground vehicles and ground robots.
        const UNIT_TYPE kinds = shot->getCanShoot(w);
        r.shootAir[w] = (kinds & 8) ? 1 : 0;
        r.shootGroundVehicles[w] = (kinds & 1) ? 1 : 0;
        r.shootGroundRobots[w] = (kinds & 16) ? 1 : 0;
        r.shootSea[w] = (kinds & 2) ? 1 : 0;
        if (kinds & 128)
            r.shootBuildings[w] = 1;
        // Modifiers are fractions in the catalogue and whole percentages in the record, so 1.5
        // becomes 150. Anything finer than one percent is cut off by whole().
        r.airModifier[w] = whole(shot->getShotAirUnitDamageModifier(w) * 100.0f);
        r.groundVehicleModifier[w] = whole(shot->getShotGroundVehDamageModifier(w) * 100.0f);
        r.groundRobotModifier[w] = whole(shot->getShotGroundRobDamageModifier(w) * 100.0f);
        r.seaModifier[w] = whole(shot->getShotSeaUnitDamageModifier(w) * 100.0f);
        const TERRAIN_TYPE_BIT terrain = shot->getTerrainCanShoot(w);
        if (terrain & 1)
            r.terrainGround[w] = 1;
        if (terrain & 2)
            r.terrainSea[w] = 1;
        r.movementType[w] = shot->getMovementType(w);
        r.trailType[w] = shot->getTrailType(w);
        r.timeout[w] = shot->getTimeout(w);
        r.barrelMin[w] = shot->getBarrelminelevation(w);
        r.barrelMax[w] = shot->getBarrelmaxelevation(w);
        r.turretSpeed[w] = shot->getTurretturningspeed(w);
        r.leading[w] = shot->getUsesleadingtarget(w) ? 1 : 0;
        r.shotGraphics[w] = shot->getShotgraphics(w);
        r.maxRange[w] = shot->getTargetMaxRange(w);
        r.minRange[w] = shot->getTargetMinRange(w);
    }
    // This comes from the type's own entry, not the weapon's. It cannot be null here, since a
    // weapon entry is only found through it, but a type without a weapon returns earlier and its
    // two flags are not read.
    const AGGRESSION_STATE bits = info->getAggressionLevelBits();
    r.standGround = (bits & 1) ? 1 : 0;
    r.alwaysFire = (bits & 2) ? 1 : 0;
}

void options::vehicleRead(int32_t index, OBJ_TYPE type) {
    gatherUnit(index, type);
    gatherCommon(index, type);
    // Neither gatherUnit nor gatherCommon fills this flag. Robots leave it alone in both
    // directions, which is why robotApply passes false to applyUnit.
    if (objectInfo* info = record(type))
        records[index].snipable = info->getSnipable() ? 1 : 0;
}

void options::robotRead(int32_t index, OBJ_TYPE type) {
    gatherUnit(index, type);
    gatherCommon(index, type);
}

void options::buildingRead(int32_t index, OBJ_TYPE type) {
    gatherBuilding(index, type);
    gatherCommon(index, type);
}

void options::researchRead(int32_t index, OBJ_TYPE type) {
    buildingRead(index, type);
    // The block goes into a single member of the options object, not into the slot's record, so it
    // is not part of objectOptions::encode. Without a block the previous contents stay.
    objectInfo* info = record(type);
    if (const researchCentreOptionVariable* block =
            info ? info->getResearchCentreOptionVariable() : nullptr)
        research = *block;
}

void options::flagRead(int32_t index, OBJ_TYPE type) {
    objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    r.cost = whole(info->getMaterialCost() * 0.1f);
    r.armour = armourOf(*info);
    // For a flag this number is always the percentage, with no building class to choose its
    // meaning; flagApply writes it back the same way.
    r.creditStorage = int32_t(info->getCreditIncreasePercent());
    r.canCloak = info->getCanCloak() ? 1 : 0;
    r.canShield = info->getCanShield() ? 1 : 0;
}

// ---- apply ---------------------------------------------------------------------------------------

void options::writeTerrain(int32_t index, OBJ_TYPE type) {
    const objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    const int32_t classes[5] = {r.unitClass, r.subClass[0], r.subClass[1], r.subClass[2],
                                r.subClass[3]};
    TERRAIN_TYPE_BIT bits = 0;
    for (int32_t cls : classes) {
        if (cls == objectInfo::UNIT_CLASS_AIR) {
            // Air opens every terrain bit and ends the search, whatever classes came before it.
            // The complement below is then 0, so nothing is forbidden.
            bits = 0xFFFFFFFFu;
            break;
        }
        if (cls == objectInfo::UNIT_CLASS_SEA)
            bits += 2;
        else if (cls == 2 || cls == 3 || cls == 4 || cls == 6)
            bits += 1;
    }
    info->setCanGoOn(bits);
    // Only the bits in 0xFF003 can be forbidden. With bits equal to 1 the result is 0xFF002.
    info->setCannotGoOn(~bits & 0xFF003u);
}

// Writes the limit to the catalogue and then passes it to the players already in the game, each of
// whom holds a limit per type. Without the second half an apply during play would leave them on
// the old limit.
void options::updatePlayerLimits(OBJ_TYPE type, signed char maximum) {
    objectInfo* info = record(type);
    if (info)
        info->setMaxAvailable(maximum);
    if (type < 0 || type >= player::kTypes)
        return;
    // Read back from the entry and not taken from the argument, so players receive the limit as
    // the catalogue reports it. Without an entry they get 0.
    const int32_t limit = info ? int32_t(info->getMaxAvailable()) : 0;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (!p)
            continue;
        p->setTypeLimit(type, limit);
        // The recount follows the new limit, so that it can work from it.
        p->recountMaxAvailable();
    }
}

namespace {

// The unit kind bits of a main unit class 1..6.
constexpr UNIT_TYPE kUnitKindBits[6] = {8, 17, 1, 16, 2, 16};

objectInfo::unitClassType asUnitClass(int32_t v) {
    return objectInfo::unitClassType(v);
}

} // namespace

void options::applyWeapons(int32_t index, OBJ_TYPE type) {
    const objectOptions& r = records[index];
    objectInfo* info = record(type);
    const OBJ_TYPE weaponType = info ? info->getDefaultWeapon() : 0;
    objectInfo* shot = weaponType != 0 ? record(weaponType) : nullptr;
    if (!shot)
        return;
    for (int w = 0; w < kWeaponSlots; ++w) {
        shot->setFireRate(r.reload[w] * 100.0f, w);
        shot->setNumShots(r.numShots[w], w);
        shot->setMovementSpeed((r.shotSpeed[w] - 1.0f) * 2.0f + 2.0f, w);
        // A record value of 0 is written as full accuracy, 1.0, so the next gather shows 100.
        // Other values are percentages: 75 gives 0.75.
        shot->setShotAccuracy(r.accuracy[w] == 0 ? 1.0f : float(r.accuracy[w]) * 0.01f, w);
        shot->setDamage(r.damage[w], w);
        shot->setShotDamageRadius(r.damageRadius[w], w);
        shot->setShotDamageRadiusUpperLimit(float(r.radiusUpper[w]) * 0.01f, w);
        shot->setShotDamageRadiusLowerLimit(float(r.radiusLower[w]) * 0.01f, w);
        // The mask is built from zero and replaces the old one, so a catalogue bit other than the
        // five tested here does not survive an apply. A flag byte counts only when it is exactly
        // 1.
        UNIT_TYPE kinds = 0;
        if (r.shootGroundVehicles[w] == 1)
            kinds |= 1;
        if (r.shootGroundRobots[w] == 1)
            kinds |= 16;
        if (r.shootSea[w] == 1)
            kinds |= 2;
        if (r.shootAir[w] == 1)
            kinds |= 8;
        if (r.shootBuildings[w] == 1)
            kinds |= 128;
        shot->setCanShoot(kinds, w);
        shot->setShotAirUnitDamageModifier(float(r.airModifier[w]) * 0.01f, w);
        shot->setShotGroundVehDamageModifier(float(r.groundVehicleModifier[w]) * 0.01f, w);
        shot->setShotGroundRobDamageModifier(float(r.groundRobotModifier[w]) * 0.01f, w);
        shot->setShotSeaUnitDamageModifier(float(r.seaModifier[w]) * 0.01f, w);
        TERRAIN_TYPE_BIT terrain = 0;
        if (r.terrainGround[w] == 1)
            terrain |= 1;
        if (r.terrainSea[w] == 1)
            terrain |= 2;
        shot->setTerrainCanShoot(terrain, w);
        shot->setMovementType(r.movementType[w], w);
        shot->setTrailType(r.trailType[w], w);
        shot->setTimeout(r.timeout[w], w);
        shot->setBarrelminelevation(r.barrelMin[w], w);
        shot->setBarrelmaxelevation(r.barrelMax[w], w);
        shot->setTurretturningspeed(r.turretSpeed[w], w);
        shot->setUsesleadingtarget(r.leading[w] != 0, w);
        shot->setTargetMinRange(r.minRange[w], w);
        shot->setTargetMaxRange(r.maxRange[w], w);
        shot->setShotgraphics(r.shotGraphics[w], w);
    }
    // The inverse of the gather step: standing ground gives 1, always firing gives 2, and both
    // give 3.
    info->setAggressionLevelBits(
        AGGRESSION_STATE((r.standGround == 1 ? 1 : 0) + (r.alwaysFire == 1 ? 2 : 0)));
}

namespace {

// Cost and storage are kept / 10 in the records; the product is formed wide, then saturated.
float timesTen(int32_t v) {
    // Formed in 64 bits because an int32 product could overflow: 300000000 times 10 is 3000000000,
    // above the int32 maximum.
    return float(int64_t(v) * 10);
}

uint32_t timesTenUnsigned(int32_t v) {
    // The value is taken as unsigned first, so a negative one becomes very large and ends at the
    // ceiling: -1 gives 4294967295, not a small storage.
    const uint64_t wide = uint64_t(uint32_t(v)) * 10u;
    return wide > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(wide);
}

void applyArmour(objectInfo& info, int32_t armour) {
    info.setArmour(float(armour));
    // At -1 the health is left alone, so the entry keeps a real health figure behind the total
    // armour. Storing -1 as health would lose it.
    if (armour != -1)
        info.maxHealth = float(armour);
}

} // namespace

// Cost, multiplier, armour, weapons, visible range: shared by units and buildings.
void options::applyTail(int32_t index, OBJ_TYPE type) {
    const objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    applyArmour(*info, r.armour);
    applyWeapons(index, type);
    info->visibleRange = r.visibleRange;
}

void options::applyUnit(int32_t index, OBJ_TYPE type, bool vehicle) {
    const objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    info->setUserName(r.name);
    info->setUnitClassType(asUnitClass(r.unitClass));
    // A class outside 1 to 6 would index past the table, so the entry keeps the kind bits it had.
    if (r.unitClass >= 1 && r.unitClass <= 6)
        info->unitTypeBits = kUnitKindBits[r.unitClass - 1];
    for (int k = 0; k < 4; ++k)
        info->setUnitSubClassType(k + 1, asUnitClass(r.subClass[k]));
    writeTerrain(index, type);
    // The limit travels as one signed byte: 100 stays 100, and -1, whose low byte is 255, arrives
    // as -1 again on the usual platforms.
    updatePlayerLimits(type, static_cast<signed char>(r.maxAvailable & 0xFF));
    info->setTechLevel(r.techLevel);
    info->setMaterialCost(timesTen(r.cost));
    info->setUseBuildTimeMultiplier(r.useBuildTimeMultiplier != 0);
    info->setBuildTimeMultiplier(uint32_t(r.buildTimeMultiplier));
    info->setMovementSpeed((r.speed - 1.0f) * 0.5f + 0.5f);
    applyTail(index, type);
    // The gradients are narrowed to 16 bits, so a record value above 65535 would lose its upper
    // part.
    info->maxGradient = uint16_t(r.maxGradient & 0xFFFF);
    info->maxLateral = uint16_t(r.maxLateral & 0xFFFF);
    if (vehicle)
        info->setSnipable(r.snipable != 0);
    info->setCanCloak(r.canCloak != 0);
    info->setCanShield(r.canShield != 0);
    info->setMaxWeapons(r.numWeapons);
}

void options::applyBuilding(int32_t index, OBJ_TYPE type, bool researchCentre) {
    const objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    info->setUserName(r.name);
    info->setBuildingClassType(objectInfo::buildingClassType(r.buildingClass));
    // Follows the class in the record, the same one set on the entry just above, so the number is
    // read with the meaning gatherBuilding gave it.
    if (r.buildingClass == objectInfo::BUILDING_CLASS_REFINERY)
        info->setCreditIncreasePercent(uint32_t(r.creditStorage));
    else
        info->setMaxStorage(timesTenUnsigned(r.creditStorage));
    updatePlayerLimits(type, static_cast<signed char>(r.maxAvailable & 0xFF));
    info->setTechLevel(r.techLevel);
    for (int t = 2; t <= 5; ++t)
        info->setUpgrade(t, r.upgrade[t - 2]);
    info->setMaterialCost(timesTen(r.cost));
    info->setUseBuildTimeMultiplier(r.useBuildTimeMultiplier != 0);
    info->setBuildTimeMultiplier(uint32_t(r.buildTimeMultiplier));
    applyTail(index, type);
    info->setSnipable(r.snipable != 0);
    info->setCanCloak(r.canCloak != 0);
    info->setCanShield(r.canShield != 0);
    info->setMaxWeapons(r.numWeapons);
    // Only the research centre writes the shared block back, and only if its entry has one.
    if (researchCentre)
        if (researchCentreOptionVariable* block = info->getResearchCentreOptionVariable())
            *block = research;
}

void options::vehicleApply(int32_t index, OBJ_TYPE type) {
    applyUnit(index, type, true);
}

void options::robotApply(int32_t index, OBJ_TYPE type) {
    applyUnit(index, type, false);
}

void options::buildingApply(int32_t index, OBJ_TYPE type) {
    applyBuilding(index, type, false);
}

void options::researchApply(int32_t index, OBJ_TYPE type) {
    applyBuilding(index, type, true);
}

void options::flagApply(int32_t index, OBJ_TYPE type) {
    const objectOptions& r = records[index];
    objectInfo* info = record(type);
    if (!info)
        return;
    info->setUserName(r.name);
    info->setMaterialCost(timesTen(r.cost));
    // Called directly because applyTail would also apply weapons and visible range, which flagRead
    // never gathers.
    applyArmour(*info, r.armour);
    info->setCreditIncreasePercent(uint32_t(r.creditStorage));
    info->setCanCloak(r.canCloak != 0);
    info->setCanShield(r.canShield != 0);
}

// ---- validation ----------------------------------------------------------------------------------

namespace {

void clampGlobal(int32_t& v, uint32_t most) {
    // The comparison is unsigned, so a negative number counts as huge and becomes the maximum, not
    // 0: -1 credits with a limit of 99000 gives 99000.
    v = int32_t(clampUnsigned(uint32_t(v), most));
}

} // namespace

// Changes only the records; the game sees the result after applyGlobals and applyAll. The camera
// angles and the flag bytes are not bounded here.
void options::validate() {
    for (int32_t& v : globals.techLevel)
        clampGlobal(v, 99000);
    clampGlobal(globals.startCredits, 99000);
    clampGlobal(globals.maxCredits, 99000);
    clampGlobal(globals.manufactureCreditsPerMinute, 10000);
    clampGlobal(globals.upgradeCreditsPerMinute, 10000);
    clampGlobal(globals.repairCreditsPerMinute, 10000);
    clampGlobal(globals.sellCreditsPerMinute, 50000);
    clampGlobal(globals.upgradeCostPercent, 1000);
    clampGlobal(globals.repairCostPercent, 1000);
    clampGlobal(globals.sellCostPercent, 1000);
    clampGlobal(globals.territoryCreditsPerMinute, 10000);
    clampGlobal(globals.percentPerExtraTerritory, 1000);
    clampGlobal(globals.secondsPerCreditBlock, 600);

    objectOptions& s = scratch();
    const int32_t weapon = currentWeapon;
    for (int32_t i = 0; i < kEntries; ++i) {
        // The work is done on the scratch record and copied back at the end of each pass, and
        // copy() leaves the padding of both records alone.
        s.copy(records[i]);
        // No limit (-1) counts as the most there is, as the script reader reads it: clamped
        // to 0, no unit of the type could ever be built.
        if (s.maxAvailable == -1)
            s.maxAvailable = 100;
        for (int32_t b = 0; b < kBindings; ++b) {
            const optionBinding& binding = getBinding(b);
            if (binding.kind != optionBinding::Edit)
                continue;
            // Every weapon slot, not only the one a dialog shows.
            const int32_t slots = binding.isWeapon() ? kWeaponSlots : 1;
            for (int32_t w = 0; w < slots; ++w) {
                // Set before fieldIn is asked for the address, so that a weapon binding can
                // resolve to the slot being checked and not the one selected earlier.
                currentWeapon = w;
                void* field = binding.fieldIn(s);
                switch (binding.value) {
                case optionBinding::Byte:
                case optionBinding::WeaponByte: {
                    // The byte is widened for clampBinding and narrowed again afterwards, so a
                    // byte binding needs limits that fit in 0 to 255.
                    auto* p = static_cast<uint8_t*>(field);
                    *p = uint8_t(clampBinding(b, int32_t(*p)));
                    break;
                }
                case optionBinding::Signed:
                case optionBinding::WeaponSigned:
                case optionBinding::Unsigned:
                case optionBinding::WeaponUnsigned: {
                    auto* p = static_cast<int32_t*>(field);
                    *p = clampBinding(b, *p);
                    break;
                }
                default:
                    break; // floats are not clamped here
                }
            }
        }
        // The text "NULL" marks a record without a name of its own; it is replaced by the
        // catalogue's display text, cut to the field's size. A type without an entry keeps the
        // marker.
        if (std::strcmp(s.name, "NULL") == 0)
            if (objectInfo* info = record(editorTable().entries[i].type))
                copyText(s.name, getString(info->getTextString()), sizeof s.name);
        records[i].copy(s);
    }
    // Restores the selection held on entry, since the loops above leave it on the last slot they
    // checked.
    currentWeapon = weapon;
}
