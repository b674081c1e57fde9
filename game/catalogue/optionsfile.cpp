// The tuning files: the options script (read at every game start, written by the designer's
// Save) and the binary image "jxgame.opt" of every record.
#include "catalogue/options.h"

#include "catalogue/optionsymbols.h"
#include "mission/errorsinks.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/trace.h"

#include "sysatomic.h"
#include "sysfile.h"
#include "syspath.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The one script object of every options script read and write.
oxCScript& optionScript() {
    // Built on the first call and kept until the program ends. readScriptFile and saveScript share
    // it, so each closes it before the other can open it again.
    static oxCScript script;
    return script;
}

// The game's own folder and the designer's saved copy in the user folder; a network game reads
// only the shipped one.
constexpr const char* kShippedScript = "optscript.txt";

// Compares exactly, case included. A name that is not in the table gives 0, the same answer as the
// table's first name, so a caller that must tell them apart has to treat 0 as no match, as the
// research entries do.
int32_t classIndex(const char* const* names, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return 0;
}

// The reader's token steps: each answers false when the script breaks the grammar.
struct Tokens {
    // Borrowed from the caller, which opens and closes the script.
    oxCScript* s;
    // The last number read, as a float (flags are 1 only when it equals 1).
    mutable float last = 0.0f;
    // Reading the type moves the script on to its next token, while readSymbol, readFloat, readInt
    // and readString then ask about that same token. A failed test has therefore already used up
    // its token: there is no second try with another type, which is why the callers give up with
    // false.
    bool is(oxTokenType t) const { return s->readTokenType() == t; }
    bool symbol(int id) const { return is(oxTOKEN_SYMBOL) && s->readSymbol() == id; }
    // An infinite or not-a-number value becomes 0 here, in the result as well as in last, so no
    // later range check or store meets one.
    bool number(float& out) const {
        if (!is(oxTOKEN_NUMBER))
            return false;
        out = s->readFloat();
        if (!std::isfinite(out))
            out = 0.0f;
        last = out;
        return true;
    }
    // Goes through number first for the token test and for last, then takes the value with
    // readInt, so that an integer does not pass through a float and lose low digits.
    bool integer(int32_t& out) const {
        float f;
        if (!number(f))
            return false;
        // number has already replaced a non-finite value by 0 in f, so the raw value is asked for
        // again to decide whether readInt may be used.
        out = std::isfinite(s->readFloat()) ? s->readInt() : 0;
        return true;
    }
    // "(", one value, ")".
    bool intValue(int32_t& out) const {
        return is(oxTOKEN_OPEN) && integer(out) && is(oxTOKEN_CLOSE);
    }
    bool floatValue(float& out) const {
        return is(oxTOKEN_OPEN) && number(out) && is(oxTOKEN_CLOSE);
    }
    // The text is taken before the closing parenthesis is read, because readString speaks of the
    // current token. When that parenthesis is missing, out has already changed although the answer
    // is false.
    bool stringValue(std::string& out) const {
        if (!is(oxTOKEN_OPEN) || !is(oxTOKEN_STRING))
            return false;
        out = s->readString();
        return is(oxTOKEN_CLOSE);
    }
};

// Only exactly 1 switches a flag on: 1 gives 1, while 0, 2, -1 and 0.5 all give 0. The test is
// made on the float, so a fraction is not first cut down to an integer.
uint8_t flagOf(float f) {
    return f == 1.0f ? 1 : 0;
}

// A value outside what its record allows fails the read, reported with its line, as a broken
// script does: the game start then falls back to the values it had.
bool refuse(oxCScript* script, const char* type, const char* what, double value) {
    // Takes the value as a double so that the integer and the float entries can share it; every
    // int32 fits exactly. The answer is false in every case, which lets a caller return the call
    // itself.
    gameError.ignoreIf(true, "options::readScript: %s line %d: %s %g of \"%s\" is out of range",
                       script->getFilename(), script->getLine(), what, value, type);
    return false;
}

// Types 1 to 31 count as mobile. writeObjectBlock puts 32 to 70 and 138 on the building side, so
// the two ranges have to be changed together.
bool isMobileType(OBJ_TYPE type) {
    return type >= 1 && type <= 31;
}

// What a float entry of the object block names when its value lies outside its record's range;
// null when it is within.
const char* outOfRange(int id, float value, OBJ_TYPE type) {
    // The value comes from Tokens::number, so a non-finite one arrives as 0: that passes for a
    // range or a damage, but is refused as the speed of a mobile type. A building with speed 0 is
    // accepted.
    switch (id) {
    case QOPT_MAX_RANGE:
        return value < 0.0f ? "max range" : nullptr;
    case QOPT_MIN_RANGE:
        return value < 0.0f ? "min range" : nullptr;
    case QOPT_VISIBLE_RANGE:
        return value < 0.0f ? "visible range" : nullptr;
    case QOPT_SPEED:
        // A unit of no speed could never move (the record's speed is (value - 1) / 2 + 0.5).
        return isMobileType(type) && value <= 0.0f ? "speed" : nullptr;
    case QOPT_DAMAGE:
        return value < 0.0f ? "damage" : nullptr;
    case QOPT_DAMAGE_RADIUS:
        return value < 0.0f ? "damage radius" : nullptr;
    case QOPT_SHOT_SPEED:
        return value < 0.0f ? "shot speed" : nullptr;
    case QOPT_RELOAD:
        return value < 0.0f ? "reload" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// The symbol table belongs to the script class, not to one script, so the set loaded before has to
// go first. Whoever calls this must call loadEngineSymbols afterwards, or later scripts would be
// read with the option symbols.
bool options::loadOptionSymbols() {
    oxCScript::unloadSymbols();
    return oxCScript::loadSymbols(kOptionSymbolFile, kOptionSymbolPrefix, kOptionSymbolVersion);
}

// Puts the engine's symbols back after an options script. A failure is reported here, so callers
// may ignore the answer.
bool options::loadEngineSymbols() {
    oxCScript::unloadSymbols();
    if (oxCScript::loadSymbols("oxc_symbols.h", "oxID_", 22))
        return true;
    reportSymbolFailure();
    return false;
}

// ---- reading -------------------------------------------------------------------------------------

bool options::readGlobalBlock(oxCScript* script) {
    // Entered after the block's opening parenthesis and left after its closing one. Each value
    // goes straight into the global record, so on false the entries read so far have already been
    // stored; loadAndApply deals with that.
    const Tokens t{script};
    for (;;) {
        if (!t.is(oxTOKEN_SYMBOL))
            return false;
        const int id = script->readSymbol();
        // A block ends with its end symbol and then the parenthesis; a parenthesis alone fails the
        // symbol test above.
        if (id == QOPT_GLOBALS_END)
            return t.is(oxTOKEN_CLOSE);
        // Only the bare symbol is skipped. If a parenthesised value follows it, the next pass
        // finds "(" where it needs a symbol and the read fails.
        if (id < QOPT_TECH1 || id > QOPT_CAMERA_MAX)
            continue; // skipped by itself
        // The two angles are handled before the integer path, which could not keep a fraction such
        // as 32.5.
        if (id == QOPT_CAMERA_MIN || id == QOPT_CAMERA_MAX) {
            float f;
            if (!t.floatValue(f))
                return false;
            (id == QOPT_CAMERA_MIN ? globals.cameraMinAngle : globals.cameraMaxAngle) = f;
            continue;
        }
        int32_t v;
        if (!t.intValue(v))
            return false;
        // Must come after intValue, which sets t.last to the number of this entry. It is worked
        // out for every entry but used only by the yes/no ones.
        const uint8_t flag = flagOf(t.last);
        switch (id) {
        case QOPT_USE_TERRITORY_MULTIPLIER:
            globals.useTerritorySizeMultiplier = flag;
            break;
        case QOPT_USE_CREDIT_DELAY:
            globals.useCreditReceiptDelay = flag;
            break;
        case QOPT_ROBOT_DIES_ON_CAPTURE:
            globals.robotDiesOnFlagCapture = flag;
            break;
        case QOPT_ROBOT_DIES_ON_BUILD:
            globals.robotDiesOnBuildingManufacture = flag;
            break;
        case QOPT_REMOVE_ON_ZERO_ENERGY:
            globals.buildingRemovedOnZeroEnergy = flag;
            break;
        case QOPT_PERCENT_PER_TERRITORY:
            globals.percentPerExtraTerritory = v;
            break;
        case QOPT_SECONDS_PER_BLOCK:
            globals.secondsPerCreditBlock = v;
            break;
        default: {
            // 4..8 the tech values of levels 1..5, then the ten int32 values from offset 28.
            if (id <= QOPT_TECH5) {
                // QOPT_TECH1 + 2, for example, stores into techLevel[2], the value of level 3. The
                // script carries levels 1 to 5 only, so elements 5 and 6 keep what the record
                // held.
                globals.techLevel[id - QOPT_TECH1] = v;
                break;
            }
            // The order must follow the symbol numbers: QOPT_START_CREDITS + 1 picks the second
            // entry, maxCredits. A new symbol between them would shift every later value into the
            // wrong field unless it is added here at the same place.
            int32_t* const ints[] = {&globals.startCredits,
                                     &globals.maxCredits,
                                     &globals.manufactureCreditsPerMinute,
                                     &globals.upgradeCreditsPerMinute,
                                     &globals.repairCreditsPerMinute,
                                     &globals.sellCreditsPerMinute,
                                     &globals.upgradeCostPercent,
                                     &globals.repairCostPercent,
                                     &globals.sellCostPercent,
                                     &globals.territoryCreditsPerMinute};
            *ints[id - QOPT_START_CREDITS] = v;
            break;
        }
        }
    }
}

// Reads one object after its opening parenthesis. w is the weapon slot that the weapon entries
// write to; it belongs to readScript and keeps its value from one object to the next, so a script
// names the slot before each weapon block, as writeObjectBlock does. Fields the block does not
// mention keep their earlier values, except the visible range.
bool options::readObjectBlock(oxCScript* script, int32_t& w) {
    const Tokens t{script};
    std::string name;
    // The type name has to be the first entry, since it decides which record all the others go to.
    if (!t.symbol(QOPT_TYPE_NAME) || !t.stringValue(name))
        return false;
    // The name in the script becomes a type and the type a slot number; a name that leads to no
    // slot gives a negative index.
    const int32_t index = findEntryByType(objectInfo::getObjectTypeByName(name.c_str()));
    if (index < 0) {
        trace("Unknown object type (%s) in options script file", name.c_str());
        // Passes over the whole block of an unknown type, so that one unknown object does not fail
        // the script. Parentheses inside it, those of weapon blocks included, are read and
        // ignored; only the object's end symbol stops the loop. The end of the file must be tested
        // too, or an unfinished block would loop forever.
        for (;;) {
            const oxTokenType type = script->readTokenType();
            if (type == oxTOKEN_END)
                return false;
            if (type == oxTOKEN_SYMBOL && script->readSymbol() == QOPT_OBJECT_END)
                return t.is(oxTOKEN_CLOSE);
        }
    }
    objectOptions& r = records[index];
    // The visible range for a block that has no entry for it. It must be set before the loop so
    // that an entry can replace it.
    r.visibleRange = 2.0f;
    for (;;) {
        if (!t.is(oxTOKEN_SYMBOL))
            return false;
        const int id = script->readSymbol();
        if (id == QOPT_OBJECT_END)
            return t.is(oxTOKEN_CLOSE);
        // The entries of a weapon block are read by this same loop; only its opening and its end
        // need handling of their own.
        if (id == QOPT_WEAPON_BEGIN) {
            if (!t.is(oxTOKEN_OPEN))
                return false;
            continue;
        }
        if (id == QOPT_WEAPON_END) {
            // The two ranges may come in either order, so they can be compared only once the block
            // is complete. A minimum of 5 with a maximum of 3 fails the read; equal values pass.
            if (r.minRange[w] > r.maxRange[w])
                return refuse(script, name.c_str(), "min range above max range", r.minRange[w]);
            if (!t.is(oxTOKEN_CLOSE))
                return false;
            continue;
        }
        // Strings.
        if (id == QOPT_DISPLAY_NAME || id == QOPT_BUILDING_CLASS || id == QOPT_UNIT_CLASS ||
            (id >= QOPT_SUB_CLASS1 && id <= QOPT_SUB_CLASS4)) {
            std::string text;
            if (!t.stringValue(text))
                return false;
            if (id == QOPT_DISPLAY_NAME)
                copyText(r.name, text.c_str(), sizeof r.name);
            else if (id == QOPT_BUILDING_CLASS)
                r.buildingClass = classIndex(buildingClassNames, kBuildingClasses, text.c_str());
            else if (id == QOPT_UNIT_CLASS)
                r.unitClass = classIndex(unitClassNames, kUnitClasses, text.c_str());
            else
                r.subClass[id - QOPT_SUB_CLASS1] =
                    classIndex(unitClassNames, kUnitClasses, text.c_str());
            continue;
        }
        // The research block: a class name, a level, the percent and the cost.
        if (id >= QOPT_RESEARCH_SPEED && id <= QOPT_RESEARCH_ARMOUR) {
            std::string cls;
            // All three numbers and the closing parenthesis are read before any of them is judged,
            // so an entry that is passed over leaves the script at the start of the next one.
            int32_t level, percent, cost;
            if (!t.is(oxTOKEN_OPEN) || !t.is(oxTOKEN_STRING))
                return false;
            cls = script->readString();
            if (!t.integer(level) || !t.integer(percent) || !t.integer(cost) ||
                !t.is(oxTOKEN_CLOSE))
                return false;
            const int32_t c = classIndex(unitClassNames, kUnitClasses, cls.c_str());
            // The table has no row for class 0, which is also what classIndex gives for an unknown
            // name, so both end here. The entry is traced and dropped without failing the script.
            if (c < 1 || c > 6 || level < 1 || level > 7) {
                trace("Research entry (%s, %d) outside the table in options script file",
                      cls.c_str(), level);
                continue;
            }
            // First index the attribute, then class and level, both counted from 1 in the script:
            // class 2 at level 3 of the first attribute is values[0][1][2].
            auto& e = research.values[id - QOPT_RESEARCH_SPEED][c - 1][level - 1];
            e.percent = percent;
            e.cost = cost;
            continue;
        }
        // Floats.
        float f = 0.0f;
        switch (id) {
        case QOPT_MAX_RANGE:
        case QOPT_MIN_RANGE:
        case QOPT_VISIBLE_RANGE:
        case QOPT_SPEED:
        case QOPT_DAMAGE:
        case QOPT_DAMAGE_RADIUS:
        case QOPT_SHOT_SPEED:
        case QOPT_RELOAD:
            if (!t.floatValue(f))
                return false;
            // Checked before the store, so a refused value never reaches the record. The type
            // comes from the slot table, because the speed limit depends on it.
            if (const char* what = outOfRange(id, f, getEntry(index)->type))
                return refuse(script, name.c_str(), what, f);
            switch (id) {
            case QOPT_MAX_RANGE:
                r.maxRange[w] = f;
                break;
            case QOPT_MIN_RANGE:
                r.minRange[w] = f;
                break;
            case QOPT_VISIBLE_RANGE:
                r.visibleRange = f;
                break;
            case QOPT_SPEED:
                r.speed = f;
                break;
            case QOPT_DAMAGE:
                r.damage[w] = f;
                break;
            case QOPT_DAMAGE_RADIUS:
                r.damageRadius[w] = f;
                break;
            case QOPT_SHOT_SPEED:
                r.shotSpeed[w] = f;
                break;
            default:
                r.reload[w] = f;
                break;
            }
            continue;
        default:
            break;
        }
        // Strings, research entries and floats have all been dealt with above; what remains in
        // this symbol range carries one integer. The bare symbol alone is skipped, so one followed
        // by a value fails at the next pass.
        if (id < QOPT_ARMOUR || id > QOPT_NUM_WEAPONS)
            continue; // an unknown symbol is skipped by itself
        int32_t v;
        if (!t.intValue(v))
            return false;
        const uint8_t flag = flagOf(t.last);
        const uint8_t byte = uint8_t(v);
        switch (id) {
        case QOPT_ARMOUR:
            // Hit points, or -1 for "Total".
            if (v == 0 || v < -1)
                return refuse(script, name.c_str(), "armour", v);
            r.armour = v;
            break;
        case QOPT_COST:
            r.cost = v;
            break;
        case QOPT_USE_MULTIPLIER:
            r.useBuildTimeMultiplier = flag;
            break;
        case QOPT_MULTIPLIER:
            r.buildTimeMultiplier = v;
            break;
        case QOPT_MAX_AVAILABLE:
            // -1 in the script also means no limit; the record has only 100 for that, and
            // writeObjectBlock writes it as 100.
            r.maxAvailable = v == -1 ? 100 : v;
            break;
        case QOPT_TECH_LEVEL:
            r.techLevel = byte;
            break;
        case QOPT_CREDIT_INCREASE:
        case QOPT_CREDIT_STORAGE:
            // Both symbols fill the same field; which meaning it has follows from the building
            // class and the type, and writeObjectBlock chooses the symbol by them.
            r.creditStorage = v;
            break;
        case QOPT_UPGRADE2:
        case QOPT_UPGRADE3:
        case QOPT_UPGRADE4:
        case QOPT_UPGRADE5:
            // Element 0 belongs to tech level 2, so QOPT_UPGRADE4 goes into upgrade[2].
            r.upgrade[id - QOPT_UPGRADE2] = byte;
            break;
        case QOPT_MAX_GRADIENT:
            r.maxGradient = v;
            break;
        case QOPT_INTELLIGENCE:
            r.simpleIntelligence = v;
            break;
        case QOPT_SNIPABLE:
            r.snipable = flag;
            break;
        case QOPT_RADIUS_UPPER:
            r.radiusUpper[w] = byte;
            break;
        case QOPT_RADIUS_LOWER:
            r.radiusLower[w] = byte;
            break;
        case QOPT_ACCURACY:
            r.accuracy[w] = v;
            break;
        case QOPT_NUM_SHOTS:
            r.numShots[w] = v;
            break;
        case QOPT_SHOOT_AIR:
            r.shootAir[w] = flag;
            break;
        case QOPT_SHOOT_GROUND:
            // One entry for both kinds of ground target. A later entry for vehicles or robots
            // alone replaces just its half; the writer uses only the separate ones.
            r.shootGroundVehicles[w] = r.shootGroundRobots[w] = flag;
            break;
        case QOPT_SHOOT_GROUND_VEHICLES:
            r.shootGroundVehicles[w] = flag;
            break;
        case QOPT_SHOOT_GROUND_ROBOTS:
            r.shootGroundRobots[w] = flag;
            break;
        case QOPT_SHOOT_SEA:
            r.shootSea[w] = flag;
            break;
        case QOPT_AIR_MODIFIER:
            r.airModifier[w] = v;
            break;
        case QOPT_GROUND_MODIFIER:
            // Sets both ground modifiers in the same way: a value of 80 gives 80 against vehicles
            // and 80 against robots until a separate entry changes one of them.
            r.groundVehicleModifier[w] = r.groundRobotModifier[w] = v;
            break;
        case QOPT_GROUND_VEHICLE_MODIFIER:
            r.groundVehicleModifier[w] = v;
            break;
        case QOPT_GROUND_ROBOT_MODIFIER:
            r.groundRobotModifier[w] = v;
            break;
        case QOPT_SEA_MODIFIER:
            r.seaModifier[w] = v;
            break;
        case QOPT_TERRAIN_GROUND:
            r.terrainGround[w] = flag;
            break;
        case QOPT_TERRAIN_SEA:
            r.terrainSea[w] = flag;
            break;
        case QOPT_SHOOT_BUILDINGS:
            r.shootBuildings[w] = flag;
            break;
        case QOPT_STAND_GROUND:
            r.standGround = flag;
            break;
        case QOPT_ALWAYS_FIRE:
            r.alwaysFire = flag;
            break;
        case QOPT_MOVEMENT_TYPE:
            r.movementType[w] = v;
            break;
        case QOPT_TRAIL_TYPE:
            r.trailType[w] = v;
            break;
        case QOPT_TIMEOUT:
            r.timeout[w] = v;
            break;
        case QOPT_BARREL_MIN:
            r.barrelMin[w] = v;
            break;
        case QOPT_BARREL_MAX:
            r.barrelMax[w] = v;
            break;
        case QOPT_TURRET_SPEED:
            r.turretSpeed[w] = v;
            break;
        case QOPT_LEADING:
            r.leading[w] = flag;
            break;
        case QOPT_SHOT_GRAPHICS:
            r.shotGraphics[w] = v;
            break;
        case QOPT_CAN_CLOAK:
            r.canCloak = flag;
            break;
        case QOPT_CAN_SHIELD:
            r.canShield = flag;
            break;
        case QOPT_WEAPON_SLOT:
            // A slot outside the six would write past the record's arrays.
            if (v >= 0 && v < kWeaponSlots)
                w = v;
            else
                trace("Weapon slot %d outside 0..5 in options script file", v);
            break;
        case QOPT_MAX_LATERAL:
            r.maxLateral = v;
            break;
        case QOPT_NUM_WEAPONS:
            r.numWeapons = v;
            break;
        default:
            break;
        }
    }
}

// Checks the fixed frame of the script: the file symbol, the globals, then the list of objects, in
// that order. It stops at the first break and does not undo what it has stored, so a caller that
// wants the old values must keep a copy, as loadAndApply does.
bool options::readScript(oxCScript* script) {
    script->setUserPtr(this);
    const Tokens t{script};
    if (!t.symbol(QOPT_FILE) || !t.is(oxTOKEN_OPEN) || !t.symbol(QOPT_GLOBALS) ||
        !t.is(oxTOKEN_OPEN))
        return false;
    if (!readGlobalBlock(script))
        return false;
    if (!t.symbol(QOPT_OBJECTS) || !t.is(oxTOKEN_OPEN))
        return false;
    int32_t weapon = 0;
    for (;;) {
        if (!t.is(oxTOKEN_SYMBOL))
            return false;
        const int id = script->readSymbol();
        // The list's end must be followed by its parenthesis and by the end symbol and parenthesis
        // of the file, so a script cut off after the last object does not count as read.
        if (id == QOPT_OBJECTS_END)
            return t.is(oxTOKEN_CLOSE) && t.symbol(QOPT_FILE_END) && t.is(oxTOKEN_CLOSE);
        if (id != QOPT_OBJECT || !t.is(oxTOKEN_OPEN) || !readObjectBlock(script, weapon))
            return false;
    }
}

// ---- writing -------------------------------------------------------------------------------------

namespace {

constexpr int kDecimals = 10;

} // namespace

// Writes one record in the form readObjectBlock expects. Each step runs only while ok holds, so
// after the first failure the remaining entries are left out and the failure reaches the caller.
bool options::writeObjectBlock(oxCScript* s, int32_t index) {
    const optionEditorEntry* entry = getEntry(index);
    const objectOptions& r = records[index];
    const OBJ_TYPE type = entry->type;
    bool ok = s->writeSymbol(QOPT_OBJECT) && s->writeBegin();
    // First, because the reader takes the type name before anything else.
    ok = ok && s->writeSymbolWithString(QOPT_TYPE_NAME, objTypeNames[type]);
    ok = ok && s->writeSymbolWithString(QOPT_DISPLAY_NAME, r.name);
    ok = ok && s->writeSymbolWithInt(QOPT_ARMOUR, r.armour);
    ok = ok && s->writeSymbolWithFloat(QOPT_VISIBLE_RANGE, r.visibleRange, kDecimals);
    ok = ok && s->writeSymbolWithInt(QOPT_COST, r.cost);
    ok = ok && s->writeSymbolWithInt(QOPT_USE_MULTIPLIER, r.useBuildTimeMultiplier);
    ok = ok && s->writeSymbolWithInt(QOPT_MULTIPLIER, r.buildTimeMultiplier);
    ok = ok && s->writeSymbolWithInt(QOPT_MAX_AVAILABLE, r.maxAvailable);
    ok = ok && s->writeSymbolWithInt(QOPT_TECH_LEVEL, r.techLevel);
    ok = ok && s->writeSymbolWithInt(QOPT_SNIPABLE, r.snipable);
    ok = ok && s->writeSymbolWithInt(QOPT_CAN_CLOAK, r.canCloak);
    ok = ok && s->writeSymbolWithInt(QOPT_NUM_WEAPONS, r.numWeapons);
    ok = ok && s->writeSymbolWithInt(QOPT_CAN_SHIELD, r.canShield);
    ok = ok && s->writeSymbolWithInt(QOPT_STAND_GROUND, r.standGround);
    ok = ok && s->writeSymbolWithInt(QOPT_ALWAYS_FIRE, r.alwaysFire);
    // An index outside the table is written as the first name, instead of reading past the array.
    auto unitClassName = [](int32_t c) {
        return c >= 0 && c < kUnitClasses ? unitClassNames[c] : unitClassNames[0];
    };
    // The types 32 to 70 and the flag, 138, get the building entries; the others get the unit
    // entries. The reader accepts both sets for any type, so this choice is made only here.
    if ((type >= 32 && type <= 70) || type == 138) {
        const int32_t bc =
            r.buildingClass >= 0 && r.buildingClass < kBuildingClasses ? r.buildingClass : 0;
        ok = ok && s->writeSymbolWithString(QOPT_BUILDING_CLASS, buildingClassNames[bc]);
        // The same number is a credit increase percent for a refinery or the flag and a credit
        // storage for the rest, and the symbol says which.
        const bool increase = r.buildingClass == objectInfo::BUILDING_CLASS_REFINERY || type == 138;
        ok = ok && s->writeSymbolWithInt(increase ? QOPT_CREDIT_INCREASE : QOPT_CREDIT_STORAGE,
                                         r.creditStorage);
        for (int t = 0; t < 4; ++t)
            ok = ok && s->writeSymbolWithInt(QOPT_UPGRADE2 + t, r.upgrade[t]);
        if (r.buildingClass == objectInfo::BUILDING_CLASS_RESEARCH_CENTRE)
            for (int c = 1; c <= 6; ++c)
                for (int level = 1; level <= 7; ++level)
                    for (int a = 0; a < 3; ++a) {
                        // Only a research centre writes the shared research block: 3 attributes by
                        // 6 classes by 7 levels, 126 entries. Class and level are written counted
                        // from 1, and the reader takes the 1 off again.
                        const auto& e = research.values[a][c - 1][level - 1];
                        ok = ok && s->writeSymbol(QOPT_RESEARCH_SPEED + a) && s->writeBeginList() &&
                             s->writeString("%s", unitClassNames[c]) && s->writeInt(level) &&
                             s->writeInt(e.percent) && s->writeInt(e.cost) && s->writeEnd();
                    }
    } else {
        ok = ok && s->writeSymbolWithString(QOPT_UNIT_CLASS, unitClassName(r.unitClass));
        ok = ok && s->writeSymbolWithFloat(QOPT_SPEED, r.speed, kDecimals);
        ok = ok && s->writeSymbolWithInt(QOPT_MAX_GRADIENT, r.maxGradient);
        ok = ok && s->writeSymbolWithInt(QOPT_MAX_LATERAL, r.maxLateral);
        ok = ok && s->writeSymbolWithInt(QOPT_INTELLIGENCE, r.simpleIntelligence);
        for (int k = 0; k < 4; ++k)
            ok = ok && s->writeSymbolWithString(QOPT_SUB_CLASS1 + k, unitClassName(r.subClass[k]));
    }
    objectInfo* info = record(type);
    // A type without a catalogue record or a default weapon gets no weapon blocks at all. One that
    // has a weapon gets all six slots, whatever numWeapons says.
    if (info && info->getDefaultWeapon() != 0) {
        for (int w = 0; w < kWeaponSlots && ok; ++w) {
            // The slot number goes before the block it belongs to, since the reader stores each
            // weapon value in the slot named last.
            ok = s->writeSymbolWithInt(QOPT_WEAPON_SLOT, w) && s->writeSymbol(QOPT_WEAPON_BEGIN) &&
                 s->writeBegin();
            ok = ok && s->writeSymbolWithFloat(QOPT_DAMAGE, r.damage[w], kDecimals);
            ok = ok && s->writeSymbolWithFloat(QOPT_DAMAGE_RADIUS, r.damageRadius[w], kDecimals);
            ok = ok && s->writeSymbolWithInt(QOPT_RADIUS_UPPER, r.radiusUpper[w]);
            ok = ok && s->writeSymbolWithInt(QOPT_RADIUS_LOWER, r.radiusLower[w]);
            ok = ok && s->writeSymbolWithFloat(QOPT_SHOT_SPEED, r.shotSpeed[w], kDecimals);
            ok = ok && s->writeSymbolWithFloat(QOPT_RELOAD, r.reload[w], kDecimals);
            // Values and symbols are paired by position, 20 of each. An entry added to or moved in
            // one list needs the same change in the other, or values would be saved under the
            // wrong symbols.
            const int32_t ints[] = {r.accuracy[w],
                                    r.numShots[w],
                                    r.shootAir[w],
                                    r.shootGroundVehicles[w],
                                    r.shootGroundRobots[w],
                                    r.shootSea[w],
                                    r.airModifier[w],
                                    r.groundVehicleModifier[w],
                                    r.groundRobotModifier[w],
                                    r.seaModifier[w],
                                    r.terrainGround[w],
                                    r.terrainSea[w],
                                    r.shootBuildings[w],
                                    r.movementType[w],
                                    r.trailType[w],
                                    r.timeout[w],
                                    r.barrelMin[w],
                                    r.barrelMax[w],
                                    r.turretSpeed[w],
                                    r.leading[w]};
            const int ids[] = {QOPT_ACCURACY,
                               QOPT_NUM_SHOTS,
                               QOPT_SHOOT_AIR,
                               QOPT_SHOOT_GROUND_VEHICLES,
                               QOPT_SHOOT_GROUND_ROBOTS,
                               QOPT_SHOOT_SEA,
                               QOPT_AIR_MODIFIER,
                               QOPT_GROUND_VEHICLE_MODIFIER,
                               QOPT_GROUND_ROBOT_MODIFIER,
                               QOPT_SEA_MODIFIER,
                               QOPT_TERRAIN_GROUND,
                               QOPT_TERRAIN_SEA,
                               QOPT_SHOOT_BUILDINGS,
                               QOPT_MOVEMENT_TYPE,
                               QOPT_TRAIL_TYPE,
                               QOPT_TIMEOUT,
                               QOPT_BARREL_MIN,
                               QOPT_BARREL_MAX,
                               QOPT_TURRET_SPEED,
                               QOPT_LEADING};
            for (size_t k = 0; k < std::size(ids) && ok; ++k)
                ok = s->writeSymbolWithInt(ids[k], ints[k]);
            ok = ok && s->writeSymbolWithFloat(QOPT_MAX_RANGE, r.maxRange[w], kDecimals);
            ok = ok && s->writeSymbolWithFloat(QOPT_MIN_RANGE, r.minRange[w], kDecimals);
            ok = ok && s->writeSymbolWithInt(QOPT_SHOT_GRAPHICS, r.shotGraphics[w]);
            ok = ok && s->writeSymbol(QOPT_WEAPON_END) && s->writeEnd();
        }
    }
    ok = ok && s->writeSymbol(QOPT_OBJECT_END);
    // The closing parenthesis is attempted even after a failure; ok still makes the answer false.
    return s->writeEnd() && ok;
}

// Writes the frame that readScript checks, with each end symbol placed before its parenthesis. A
// false answer leaves an incomplete script behind, which saveScript then deletes.
bool options::writeScript(oxCScript* s) {
    s->setUserPtr(this);
    bool ok = s->writeSymbol(QOPT_FILE) && s->writeBegin();
    ok = ok && s->writeSymbol(QOPT_GLOBALS) && s->writeBegin();
    // The position decides the symbol, QOPT_TECH1 + k, so the 22 values must stand in the order of
    // the symbol numbers: element 5, startCredits, is written under the symbol five after
    // QOPT_TECH1. Only five of the seven tech values are written.
    const int32_t ints[] = {globals.techLevel[0],
                            globals.techLevel[1],
                            globals.techLevel[2],
                            globals.techLevel[3],
                            globals.techLevel[4],
                            globals.startCredits,
                            globals.maxCredits,
                            globals.manufactureCreditsPerMinute,
                            globals.upgradeCreditsPerMinute,
                            globals.repairCreditsPerMinute,
                            globals.sellCreditsPerMinute,
                            globals.upgradeCostPercent,
                            globals.repairCostPercent,
                            globals.sellCostPercent,
                            globals.territoryCreditsPerMinute,
                            globals.useTerritorySizeMultiplier,
                            globals.percentPerExtraTerritory,
                            globals.useCreditReceiptDelay,
                            globals.secondsPerCreditBlock,
                            globals.robotDiesOnFlagCapture,
                            globals.robotDiesOnBuildingManufacture,
                            globals.buildingRemovedOnZeroEnergy};
    for (size_t k = 0; k < std::size(ints) && ok; ++k)
        ok = s->writeSymbolWithInt(QOPT_TECH1 + int(k), ints[k]);
    ok = ok && s->writeSymbolWithFloat(QOPT_CAMERA_MIN, globals.cameraMinAngle, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPT_CAMERA_MAX, globals.cameraMaxAngle, kDecimals);
    ok = ok && s->writeSymbol(QOPT_GLOBALS_END) && s->writeEnd();
    ok = ok && s->writeSymbol(QOPT_OBJECTS) && s->writeBegin();
    for (int32_t i = 0; i < kEntries && ok; ++i)
        ok = writeObjectBlock(s, i);
    ok = ok && s->writeSymbol(QOPT_OBJECTS_END) && s->writeEnd();
    ok = ok && s->writeSymbol(QOPT_FILE_END);
    return s->writeEnd() && ok;
}

// ---- the game start's load and the designer's save -------------------------------------------------

bool options::readScriptFile(const char* name, bool raw) {
    oxCScript& script = optionScript();
    // A script that does not open returns before the symbol sets are exchanged, so there is
    // nothing to put back.
    if (!script.openRead(name, raw))
        return false;
    loadOptionSymbols();
    const bool ok = readScript(&script);
    // Runs whether or not the read succeeded, since the rest of the program needs the engine's
    // symbols.
    loadEngineSymbols();
    script.close();
    return ok;
}

void options::loadAndApply() {
    bool ok = false;
    // A single-player game may start from the designer's saved copy; a network game only ever
    // reads the shipped script, so that every machine simulates with the same values.
    if (!isNetworkGame()) {
        // readScript stores straight into the live records, so the copy has to be made before it.
        // It is kept on the heap because 71 records of 640 bytes come to 45440 bytes.
        std::unique_ptr<objectOptions[]> before(new objectOptions[kEntries]);
        for (int32_t i = 0; i < kEntries; ++i)
            before[i].copy(records[i]);
        const globalOptions globalsBefore = globals;
        const researchCentreOptionVariable researchBefore = research;
        // The user's copy is the system's own file, never scrambled.
        ok = readScriptFile(kUserScriptPath, true);
        if (!ok) {
            // What a broken copy stored goes; the shipped script reads onto the old records.
            for (int32_t i = 0; i < kEntries; ++i)
                records[i].copy(before[i]);
            globals = globalsBefore;
            research = researchBefore;
        }
    }
    // Reached by a network game, and by a single-player game whose own copy is absent or was
    // refused.
    if (!ok)
        ok = readScriptFile(kShippedScript, false);
    scriptWasRead = ok;
    if (!ok) {
        // Neither script could be used whole, so the records are filled from the live values, over
        // whatever a broken shipped script had stored.
        gatherGlobals();
        gatherAll();
    }
    // Has to run before the two apply steps, so that what it changes in the records also reaches
    // the live values.
    validate();
    applyGlobals();
    applyAll();
}

// Puts the script into a temporary file and moves it into place only when every step succeeded.
// After a failure up to that point, the user's earlier copy is still there untouched.
bool options::saveScript() {
    std::string target;
    if (!sys::mapPath(kUserScriptPath, sys::PathUse::Write, target))
        return false;
    // Written whole beside the file, then renamed over it in one step.
    const std::string temporary = target + ".new";
    bool ok = loadOptionSymbols();
    if (ok) {
        oxCScript& script = optionScript();
        ok = script.openWrite(temporary.c_str(), false) && writeScript(&script);
        // Closed before the rename below, so that the file is no longer held open by this script
        // when it is moved.
        script.close();
    }
    // Needed after a failed load as well, because loadOptionSymbols has by then already dropped
    // the engine's symbols.
    loadEngineSymbols();
    ok = ok && sys::replaceFile(temporary.c_str(), kUserScriptPath);
    // Keeps a half-written temporary file from staying behind in the user's folder.
    if (!ok)
        sys::deleteFile(temporary.c_str());
    return ok;
}

// ---- "jxgame.opt" --------------------------------------------------------------------------------

namespace {

constexpr const char* kBinaryFile = "jxgame.opt";

// Lowest byte first, whatever the machine's own order: 1 becomes 01 00 00 00. The shift is done on
// an unsigned value so that a negative number also splits cleanly into bytes.
void putMarker(uint8_t* out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The reverse of putMarker. Each byte is widened to 32 unsigned bits before the shift, so that the
// top one does not run into the sign of an int.
int32_t markerOf(const uint8_t* in) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(in[i]) << (8 * i);
    return int32_t(u);
}

} // namespace

// Builds the whole image in memory and hands it over in one call: 4 bytes of marker, 96 of
// globals, 71 times 640 of records and 4 of marker again, 45544 in all. The research block is not
// part of it.
bool options::writeFile() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kFileBytes));
    uint8_t* p = bytes.data();
    putMarker(p, marker);
    p += 4;
    globals.encode(p);
    p += globalOptions::kBytes;
    for (const objectOptions& r : records) {
        r.encode(p);
        p += objectOptions::kBytes;
    }
    putMarker(p, marker);
    // kFileBytes sized the buffer, so a change to the layout has to be made there, in the steps
    // above and in readFile alike.
    return sys::writeFileAtomically(kBinaryFile, bytes.data(), int64_t(bytes.size()));
}

// Reads the image piece by piece straight into the records. What a failure leaves behind depends
// on how far it came: nothing changed at the first marker, defaults after a short block, the
// file's values when only the last marker is wrong.
bool options::readFile() {
    const sys::FileHandle f =
        sys::openFile(kBinaryFile, sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    if (f == sys::kInvalidFile)
        return false;
    // Closes the file on every way out of the function, the early returns included.
    struct Closer {
        sys::FileHandle f;
        ~Closer() { sys::closeFile(f); }
    } closer{f};
    uint8_t word[4];
    // Tested before anything is decoded, so a file of another kind leaves the globals and records
    // as they were.
    if (sys::readFile(f, word, 4) != 4 || markerOf(word) != kMarker) {
        marker = kMarker;
        return false;
    }
    marker = markerOf(word);
    uint8_t g[globalOptions::kBytes];
    // A block that comes up short is not decoded at all.
    if (sys::readFile(f, g, sizeof g) != int64_t(sizeof g)) {
        marker = kMarker;
        resetGlobals();
        return false;
    }
    globals.decode(g);
    uint8_t r[objectOptions::kBytes];
    for (int32_t i = 0; i < kEntries; ++i) {
        if (sys::readFile(f, r, sizeof r) != int64_t(sizeof r)) {
            marker = kMarker;
            resetGlobals();
            // Resets the records already taken from the file and record i itself. If the file ends
            // within record 2, records 2, 1 and 0 are reset, while 3 to 70 keep the values they
            // had before the call.
            for (int32_t k = i; k >= 0; --k)
                resetObject(k);
            return false;
        }
        records[i].decode(r);
    }
    // The marker at the end shows that the image is complete. By now all records are decoded, and
    // a false answer does not take them back.
    return sys::readFile(f, word, 4) == 4 && markerOf(word) == kMarker;
}
