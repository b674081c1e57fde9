// The tuning layer: the records' bytes, gather and apply against the built-in catalogue,
// validation, the options script and "jxgame.opt", the control bindings, the weather sets and
// the shipped data.
#include "catalogue/options.h"
#include "catalogue/optionsymbols.h"
#include "catalogue/tuningvalues.h"
#include "catalogue/weather.h"
#include "mission/errorsinks.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/capturesink.h"
#include "testutil.h"

#include "dlgdialog.h"
#include "oxscript.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The value is put together from single bytes, lowest first, so the check holds whatever the
// host's byte order is. The shifts are done in uint32_t because moving a high top byte into the
// sign bit of a signed int would be trouble.
int32_t le32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

// The four bytes are first read as an integer and its bits are then copied with memcpy, which
// keeps the exact pattern and avoids reading a float through an integer pointer.
float leFloat(const uint8_t* p) {
    const int32_t i = le32(p);
    float f;
    std::memcpy(&f, &i, 4);
    return f;
}

// ---- the records' bytes ------------------------------------------------------------------------

TEST(tuningRecords, EachFieldLiesAtItsOffsetLittleEndian) {
    objectOptions r;
    // All four bytes of this value differ, so a swapped byte order shows. The least significant
    // byte, 0x04, must land at offset 0 and 0x01 at offset 3.
    r.armour = 0x01020304;
    r.visibleRange = 2.5f;
    r.cost = 1234;
    r.techLevel = 6;
    r.maxAvailable = -1;
    // The upgrade array begins with upgrade 2, so index 2 is upgrade 4. Its bytes start at offset
    // 36, which puts this one at 38.
    r.upgrade[2] = 9;
    r.speed = 7.25f;
    r.subClass[3] = 5;
    r.alwaysFire = 1;
    std::strcpy(r.name, "Tank");
    r.numWeapons = 3;
    r.damage[1] = 4.5f;
    r.radiusLower[5] = 77;
    r.numShots[2] = -1;
    r.shootSea[4] = 1;
    r.seaModifier[5] = 55;
    r.shootBuildings[0] = 1;
    r.maxRange[3] = 300.0f;
    r.barrelMin[1] = -15;
    r.leading[5] = 1;
    r.timeout[5] = 999;
    uint8_t b[objectOptions::kBytes];
    r.encode(b);
    // Offsets into arrays are the base plus index times element size. For example numShots starts
    // at 252 and holds 4-byte values, so w2 lies at 252 + 2 * 4 = 260. The simpleIntelligence row
    // was never set above and so checks a default of 1.
    struct Int {
        const char* field;
        int offset;
        int32_t value;
    } ints[] = {{"armour", 0, 0x01020304},    {"cost", 8, 1234},          {"maxAvailable", 24, -1},
                {"subClass 4", 72, 5},        {"numWeapons", 116, 3},     {"numShots w2", 260, -1},
                {"seaModifier w5", 392, 55},  {"barrelMin w1", 516, -15}, {"timeout w5", 636, 999},
                {"simpleIntelligence", 56, 1}};
    for (const Int& c : ints)
        EXPECT_EQ(le32(b + c.offset), c.value) << c.field;
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    struct Float {
        const char* field;
        int offset;
        float value;
    } floats[] = {{"visibleRange", 4, 2.5f},
                  {"speed", 44, 7.25f},
                  {"damage w1", 124, 4.5f},
                  {"maxRange w3", 476, 300.0f}};
    for (const Float& c : floats)
        EXPECT_EQ(leFloat(b + c.offset), c.value) << c.field;
    // These fields take one byte, so neighbours in an array are one offset apart. The last row
    // checks an upgrade this test leaves alone, whose default is 1.
    struct Byte {
        const char* field;
        int offset;
        uint8_t value;
    } bytes[] = {{"techLevel", 20, 6},    {"upgrade 4", 38, 9},
                 {"alwaysFire", 80, 1},   {"radiusLower w5", 179, 77},
                 {"shootSea w4", 298, 1}, {"shootBuildings w0", 408, 1},
                 {"leading w5", 589, 1},  {"upgrade 2 default", 36, 1}};
    for (const Byte& c : bytes)
        EXPECT_EQ(b[c.offset], c.value) << c.field;
    // The name starts at an odd offset, right after the alwaysFire byte at 80, and runs up to
    // numWeapons at 116. That leaves 35 bytes, or 34 characters and the terminator.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 81), "Tank");

    globalOptions g;
    g.techLevel[6] = 7000;
    g.sellCostPercent = 90;
    g.useCreditReceiptDelay = 1;
    g.secondsPerCreditBlock = 45;
    g.buildingRemovedOnZeroEnergy = 1;
    uint8_t gb[globalOptions::kBytes];
    g.encode(gb);
    EXPECT_EQ(le32(gb + 24), 7000);
    EXPECT_EQ(le32(gb + 60), 90);
    EXPECT_EQ(gb[76], 1);
    EXPECT_EQ(le32(gb + 80), 45);
    EXPECT_EQ(gb[86], 1);
    // The two floats were not assigned above, so these lines pin the defaults of a new global
    // record as well as the offsets.
    EXPECT_EQ(leFloat(gb + 88), 30.0f);
    EXPECT_EQ(leFloat(gb + 92), 70.0f);
}

TEST(tuningRecords, BytesRoundTripWithThePaddingAsItStands) {
    uint8_t in[objectOptions::kBytes];
    // The pattern steps by 7 modulo 256, so neighbouring bytes differ and a shifted or swapped
    // field is noticed. It also puts values other than 0 and 1 into the flag bytes, which decode
    // and encode must carry through unchanged.
    for (int i = 0; i < objectOptions::kBytes; ++i)
        in[i] = uint8_t(i * 7 + 3);
    objectOptions r;
    r.decode(in);
    uint8_t out[objectOptions::kBytes];
    r.encode(out);
    // The whole record is compared, padding included. A decode that dropped the padding bytes
    // would fail here even with every field right.
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);

    uint8_t gin[globalOptions::kBytes];
    for (int i = 0; i < globalOptions::kBytes; ++i)
        gin[i] = uint8_t(0xA0 + i);
    globalOptions g;
    g.decode(gin);
    uint8_t gout[globalOptions::kBytes];
    g.encode(gout);
    EXPECT_EQ(std::memcmp(gin, gout, sizeof gin), 0);

    // copy takes every field but leaves the target's padding alone.
    objectOptions target;
    target.copy(r);
    uint8_t copied[objectOptions::kBytes];
    target.encode(copied);
    // These offsets are the gaps after byte-sized fields, for instance 13 to 15 before the 4-byte
    // value at 16. The source record has pattern bytes there while the new target has zeros, so a
    // copy of the whole block would show up.
    for (int pad : {13, 14, 15, 21, 22, 23, 414, 415, 590, 591})
        EXPECT_EQ(copied[pad], 0) << pad;
    copied[13] = copied[14] = copied[15] = in[13];
    EXPECT_EQ(le32(copied + 116), le32(in + 116));
    // The range runs from the end of one gap, 416, to the start of the next, 590, so the
    // comparison covers fields alone.
    EXPECT_EQ(std::memcmp(copied + 416, in + 416, 590 - 416), 0);
}

TEST(tuningRecords, TheSlotTableNamesEveryCommandTypeOnceAndTheFlagLast) {
    // The vector is indexed by type number, and the highest type in the table is 138, hence 139
    // counters.
    std::vector<int> seen(139, 0);
    for (int32_t i = 0; i < options::kEntries; ++i) {
        const optionEditorEntry* e = options::getEntry(i);
        ASSERT_NE(e, nullptr);
        ++seen[size_t(e->type)];
        // Looking a type up must lead back to the slot it came from. If a type stood in two slots,
        // the search could not return both indexes and one of them would fail.
        EXPECT_EQ(options::findEntryByType(e->type), i);
    }
    for (int t = 1; t <= 70; ++t)
        EXPECT_EQ(seen[size_t(t)], 1) << t;
    EXPECT_EQ(options::getEntry(70)->type, 138);
    // A type without a slot gives -1, which is not a usable index, so callers must test it before
    // they pass it to getEntry or getObject.
    EXPECT_EQ(options::findEntryByType(71), -1);
    EXPECT_EQ(options::findEntryByType(0), -1);
    struct {
        OBJ_TYPE type;
        // The letters say which fields the editor offers for the type; enableBindings and
        // hasFieldLetter work from them. The flag has an empty set.
        const char* letters;
        const char* name;
    } cases[] = {{10, "abcdefgijkpqrstuvwxyz", "Heavy Tank"},
                 {9, "abfgijvwx", "Construction Robot"},
                 {54, "bcdefgikpqrstuz", "Anti Air gun"},
                 {45, "bfg", "Repairbay"},
                 {32, "bfghi", "Radar"},
                 {58, "bfghm", "Resource 2 Mine"},
                 {36, "bfgh", "Command Centre"},
                 {138, "", "Flag"}};
    for (const auto& c : cases) {
        const optionEditorEntry* e = options::getEntry(options::findEntryByType(c.type));
        EXPECT_STREQ(e->fieldLetters, c.letters) << c.type;
        EXPECT_STREQ(e->displayName, c.name) << c.type;
    }
}

// ---- gather and apply ----------------------------------------------------------------------------

class tuning : public oxtest::GameRootTest {
  protected:
    // The base class must run first, since it sets up the game's directories. The same options
    // object is then reachable in two ways, through the global theTuning and through tuned, and a
    // test that replaces it has to assign both.
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        theTuning = new options();
        tuned = theTuning;
    }
    // The object is freed through the global, which is why a test that makes a new one must store
    // it there too. The pointer is cleared before the base class tears down, so nothing is left
    // pointing at freed memory.
    void TearDown() override {
        delete theTuning;
        theTuning = nullptr;
        GameRootTest::TearDown();
    }
    // The type must have a slot, as the lookup result is not checked here. The reference points
    // into the current options object and is dead once a test deletes that object.
    objectOptions& rec(OBJ_TYPE type) { return *tuned->getObject(options::findEntryByType(type)); }
    // There is no null check, so this is for types known to be in the catalogue. Tests that walk
    // over all types look at objectInfoTable themselves first.
    objectInfo& info(OBJ_TYPE type) { return *objectInfoTable[type]; }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the caller opens the file for reading. An existing file is replaced.
    void writeScript(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    fs::path userScript() const { return home / "Symbols" / "optscript.txt"; }
    // The object list is present but empty, which leaves the object records as they were. The
    // keywords are in mixed case here, so the text has to go through keywords() before it is read.
    std::string globalsOnly(const std::string& globals) const {
        return "File (\n Globals (\n" + globals +
               "\n GlobalsEnd\n )\n Objects (\n ObjectsEnd\n )\n "
               "FileEnd\n)\n";
    }
    // The entries follow the type name directly, because TypeName selects the record that they are
    // stored in.
    std::string withObject(const std::string& name, const std::string& entries) const {
        return "File ( Globals ( GlobalsEnd ) Objects ( Object "
               "( TypeName(\"" +
               name + "\") " + entries + " ObjectEnd ) ObjectsEnd ) FileEnd )";
    }
    // The keywords of a script text as the symbol table holds them: lower case (quoted texts
    // stay as written).
    static std::string keywords(const std::string& text) {
        std::string out = text;
        bool quoted = false;
        for (char& c : out) {
            // A quote flips the state and is itself kept. So TypeName("Light Tank") becomes
            // typename("Light Tank"): the keyword is lowered and the name, which is compared as
            // written, is not. Escaped quotes are not known here.
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return out;
    }
    // Reads a script text through the options object (the symbols loaded as the game does).
    bool readText(const std::string& text) {
        // The file goes into the bin directory of the test's game root, where the bare name passed
        // to openRead below finds it. Each call overwrites the text of the one before.
        const fs::path path = root / "bin" / "read.txt";
        writeScript(path, keywords(text));
        oxCScript script;
        if (!script.openRead("read.txt", true))
            return false;
        // The symbol table must be filled before readScript, which recognises keywords by their
        // symbols. A failure here is reported separately, so it is not mistaken for a script that
        // was refused.
        EXPECT_TRUE(options::loadOptionSymbols());
        return tuned->readScript(&script);
    }
    // This does not own the object; theTuning does, and TearDown deletes it from there.
    options* tuned = nullptr;
};

TEST_F(tuning, GatherThenApplyKeepsTheCatalogueButForTheConversions) {
    // A type of each family: vehicle, robot, building, research centre, flag.
    objectInfo& tank = info(10);
    // The record keeps the cost in tens as a whole number. 1234.5 is gathered as 123 and applied
    // as 1230, so the fraction and the last digit are lost.
    tank.setMaterialCost(1234.5f);
    // Weapon values do not sit in the tank's own entry but in that of its default weapon, so
    // gather and apply have to follow this type. Zero would mean no weapon and leave nothing to
    // check.
    const OBJ_TYPE weaponType = tank.getDefaultWeapon();
    ASSERT_NE(weaponType, 0);
    objectInfo& shot = info(weaponType);
    // Zero accuracy is set on purpose: it does not survive the trip and comes back as 1.
    shot.setShotAccuracy(0.0f, 0);
    const float shotSpeed = shot.getMovementSpeed(1);
    const float damage = shot.getDamage(2);
    const UNIT_TYPE canShoot = shot.getCanShoot(0);
    const float speed = tank.getMovementSpeed();
    const float health = tank.maxHealth;
    const uint8_t tech = tank.getTechLevel();
    const uint32_t storage = info(33).getMaxStorage();
    const int upgrade3 = info(33).getUpgradeAvailability(3);
    const uint32_t increase = info(138).getCreditIncreasePercent();
    const signed char most = info(1).getMaxAvailable();
    researchCentreOptionVariable* block = info(47).getResearchCentreOptionVariable();
    ASSERT_NE(block, nullptr);
    // The three indexes differ, so a mix-up of the dimensions between the catalogue's block and
    // the tuning layer's copy would be seen.
    block->values[1][2][3].percent = 140;

    tuned->gatherAll();
    EXPECT_EQ(rec(10).cost, 123);
    // The record holds twice the catalogue's speed, and applying halves it again. The tolerance
    // covers the float arithmetic.
    EXPECT_NEAR(rec(10).speed, speed * 2.0f, 1e-3f);
    EXPECT_EQ(tuned->getResearchBlock()->values[1][2][3].percent, 140);
    // Clearing the catalogue's value after the gather proves that applyAll writes the block back
    // from the tuning layer's own copy; otherwise the 140 checked at the end could simply be the
    // old value.
    block->values[1][2][3].percent = 0;
    tuned->applyAll();

    EXPECT_FLOAT_EQ(tank.getMaterialCost(), 1230.0f);
    EXPECT_FLOAT_EQ(shot.getShotAccuracy(0), 1.0f);
    EXPECT_NEAR(shot.getMovementSpeed(1), shotSpeed, 1e-3f);
    EXPECT_FLOAT_EQ(shot.getDamage(2), damage);
    EXPECT_EQ(shot.getCanShoot(0), canShoot);
    EXPECT_NEAR(tank.getMovementSpeed(), speed, 1e-4f);
    // Armour comes out of the record as a whole number taken from the health, so a fraction in the
    // health is cut off.
    EXPECT_FLOAT_EQ(tank.getArmour(), float(int32_t(health)));
    EXPECT_EQ(tank.getTechLevel(), tech);
    // Storage also passes through the record in tens. The integer division rounds down, so 1234
    // would come back as 1230.
    EXPECT_EQ(info(33).getMaxStorage(), storage / 10 * 10);
    EXPECT_EQ(info(33).getUpgradeAvailability(3), upgrade3);
    EXPECT_EQ(info(138).getCreditIncreasePercent(), increase);
    EXPECT_EQ(info(1).getMaxAvailable(), most);
    EXPECT_EQ(block->values[1][2][3].percent, 140);
}

TEST_F(tuning, ApplyConvertsTheRecordIntoTheCatalogue) {
    objectOptions& r = rec(11);
    r.cost = 45;
    r.speed = 9.0f;
    r.armour = 700;
    // The class number is turned into a bit mask on apply: class 5 gives unitTypeBits 2, not 5.
    r.unitClass = 5;
    // Only the low 16 bits fit the catalogue's field, so 0x12345 arrives as 0x2345.
    r.maxGradient = 0x12345;
    // This flag and alwaysFire below are joined into the two low bits of one aggression value,
    // which gives 3 when both are set.
    r.standGround = 1;
    r.alwaysFire = 1;
    std::strcpy(r.name, "Little Tank");
    tuned->applyAll();
    objectInfo& t = info(11);
    EXPECT_FLOAT_EQ(t.getMaterialCost(), 450.0f);
    EXPECT_FLOAT_EQ(t.getMovementSpeed(), 4.5f);
    EXPECT_FLOAT_EQ(t.getArmour(), 700.0f);
    EXPECT_FLOAT_EQ(t.maxHealth, 700.0f);
    EXPECT_EQ(t.unitTypeBits, 2);
    EXPECT_EQ(t.maxGradient, 0x2345);
    EXPECT_EQ(t.getAggressionLevelBits(), 3);
    EXPECT_STREQ(t.getUserName(), "Little Tank");

    // "Total" armour leaves the health alone.
    const float health = t.maxHealth;
    // Armour of -1 is a marker, not an amount. It is passed on as -1, but copying it into
    // maxHealth as 700 was before would leave the unit with negative health.
    r.armour = -1;
    tuned->applyAll();
    EXPECT_FLOAT_EQ(t.getArmour(), -1.0f);
    EXPECT_FLOAT_EQ(t.maxHealth, health);
}

TEST_F(tuning, TheTerrainFollowsTheUnitClasses) {
    struct {
        int32_t classes[5];
        // The forbidden mask starts at 0xFF003 and loses the bits that a class permits. Class 5
        // permits bit 2, leaving 0xFF001; classes 4 and 5 together permit 3, leaving 0xFF000.
        // Class 1 in any of the tried places permits everything and forbids nothing.
        TERRAIN_TYPE_BIT canGoOn, cannotGoOn;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 0, 0xFF003},    {{3, 0, 0, 0, 1}, 0xFFFFFFFF, 0},
        {{1, 5, 0, 0, 0}, 0xFFFFFFFF, 0}, {{5, 0, 0, 0, 0}, 2, 0xFF001},
        {{2, 6, 0, 0, 0}, 2, 0xFF001},    {{4, 5, 0, 0, 0}, 3, 0xFF000},
    };
    // The slot index and the type number are different things, and writeTerrain takes both: one
    // finds the record, the other the catalogue entry.
    const int32_t index = options::findEntryByType(12);
    for (const auto& c : cases) {
        objectOptions& r = *tuned->getObject(index);
        // The first of the five numbers is the main class and the other four are the sub classes,
        // hence the k + 1 below. All five are written for each case so that nothing remains from
        // the one before.
        r.unitClass = c.classes[0];
        for (int k = 0; k < 4; ++k)
            r.subClass[k] = c.classes[k + 1];
        tuned->writeTerrain(index, 12);
        EXPECT_EQ(info(12).getCanGoOn(), c.canGoOn) << c.classes[0] << c.classes[1];
        EXPECT_EQ(info(12).getCannotGoOn(), c.cannotGoOn) << c.classes[0] << c.classes[1];
    }
}

TEST_F(tuning, AMaximumReachesEveryPlayerOfARunningGame) {
    player* a = cJxGamePlayers::addPlayer(1, 0, 1);
    player* b = cJxGamePlayers::addPlayer(2, 0, 2);
    ASSERT_TRUE(a && b);
    // The second player already owns three of the type. With a maximum of 7 its allowance must be
    // 7 - 3 = 4, while the first player, with none, may still get all 7.
    b->setTypeCount(11, 3);
    tuned->updatePlayerLimits(11, 7);
    EXPECT_EQ(info(11).getMaxAvailable(), 7);
    EXPECT_EQ(a->getMaxAvailable(11), 7);
    EXPECT_EQ(a->getAllowance(11), 7);
    EXPECT_EQ(b->getMaxAvailable(11), 7);
    EXPECT_EQ(b->getAllowance(11), 4);
    // The total adds up maxima, not what is still allowed, so the units already owned make no
    // difference between the players.
    EXPECT_EQ(b->getMaximaTotal() - a->getMaximaTotal(), 0);
}

TEST_F(tuning, GlobalsGatherAndApplyWithTheFlaggedValues) {
    // These are the game's own variables rather than fields of the tuning object. Gathering reads
    // them into the global record and applying writes them back.
    startCredits = 1500;
    percentPerExtraTerritory = 12;
    secondsPerCreditBlock = 33;
    tuned->gatherGlobals();
    globalOptions& g = *tuned->getGlobals();
    EXPECT_EQ(g.startCredits, 1500);
    g.startCredits = 2500;
    g.percentPerExtraTerritory = 80;
    // With its flag off the new percentage of 80 is held back and the game keeps 12. The delay
    // below has its flag on, so its 90 does get through.
    g.useTerritorySizeMultiplier = 0;
    g.secondsPerCreditBlock = 90;
    g.useCreditReceiptDelay = 1;
    g.cameraMaxAngle = 60.0f;
    tuned->applyGlobals();
    EXPECT_EQ(startCredits, 2500);
    EXPECT_EQ(percentPerExtraTerritory, 12);
    EXPECT_EQ(secondsPerCreditBlock, 90);
    EXPECT_TRUE(useCreditReceiptDelay);
    EXPECT_FLOAT_EQ(cameraMaxAngle, 60.0f);
}

TEST_F(tuning, ValidateClampsRecordsAndGlobals) {
    globalOptions& g = *tuned->getGlobals();
    g.techLevel[3] = 200000;
    g.sellCreditsPerMinute = 60000;
    g.repairCreditsPerMinute = -5; // unsigned: above every maximum
    g.secondsPerCreditBlock = 601;
    objectOptions& tank = rec(10);
    // Armour is clamped as a signed number, so 20000 falls to 10000 while the -1 of the robot
    // further down is kept as the marker it is.
    tank.armour = 20000;
    tank.techLevel = 9;
    // Here the comparison is unsigned. -1 counts as a huge number and ends at the maximum of 100,
    // unlike the armour of -1.
    tank.maxAvailable = -1;
    tank.numWeapons = 9;
    tank.accuracy[4] = 250; // slot 4 while slot 0 is current
    tank.barrelMin[2] = -40;
    tank.damage[0] = 5000.0f; // floats are not clamped here
    objectOptions& robot = rec(1);
    robot.armour = -1;
    robot.maxAvailable = 101;
    // The current weapon is static state shared by all options code. Validation has to reach slot
    // 4 although slot 0 is selected, and must leave the selection at 0 when it is done.
    options::currentWeapon = 0;
    tuned->validate();
    EXPECT_EQ(g.techLevel[3], 99000);
    EXPECT_EQ(g.sellCreditsPerMinute, 50000);
    EXPECT_EQ(g.repairCreditsPerMinute, 10000);
    EXPECT_EQ(g.secondsPerCreditBlock, 600);
    EXPECT_EQ(tank.armour, 10000);
    EXPECT_EQ(tank.techLevel, 7);
    EXPECT_EQ(tank.maxAvailable, 100);
    EXPECT_EQ(tank.numWeapons, 6);
    EXPECT_EQ(tank.accuracy[4], 100);
    EXPECT_EQ(tank.barrelMin[2], -15);
    EXPECT_FLOAT_EQ(tank.damage[0], 5000.0f);
    EXPECT_EQ(robot.armour, -1);
    EXPECT_EQ(robot.maxAvailable, 100);
    EXPECT_EQ(options::currentWeapon, 0);
}

// ---- the options script ------------------------------------------------------------------------

TEST_F(tuning, AWrittenScriptReadsBackFieldByField) {
    // Gathering first fills the records from the catalogue, so the saved script carries realistic
    // values for the types that are not touched below.
    tuned->gatherGlobals();
    tuned->gatherAll();
    globalOptions& g = *tuned->getGlobals();
    g.techLevel[2] = 2222;
    g.useCreditReceiptDelay = 1;
    g.cameraMinAngle = 12.3456789f;
    objectOptions& tank = rec(10);
    std::strcpy(tank.name, "Big One");
    tank.maxAvailable = -1;
    tank.speed = 3.25f;
    tank.subClass[1] = 4;
    tank.numShots[3] = -1;
    tank.shootGroundRobots[5] = 1;
    tank.maxRange[5] = 20.0f;
    // The minimum must not exceed the maximum of the same slot, or the reader would refuse the
    // script. 17.5 stays below the 20 set for slot 5.
    tank.minRange[5] = 17.5f;
    rec(47).buildingClass = objectInfo::BUILDING_CLASS_RESEARCH_CENTRE;
    tuned->getResearchBlock()->values[2][5][6].cost = 4321;
    rec(138).creditStorage = 35;
    ASSERT_TRUE(tuned->saveScript());
    ASSERT_TRUE(fs::exists(userScript()));

    // The records are kept as bytes in one block, record i at i * kBytes, because the object that
    // owns them is deleted before the comparison.
    std::vector<uint8_t> before(size_t(options::kEntries) * objectOptions::kBytes);
    for (int32_t i = 0; i < options::kEntries; ++i)
        tuned->getObject(i)->encode(before.data() + size_t(i) * objectOptions::kBytes);
    const globalOptions globalsBefore = *tuned->getGlobals();

    // Reading into a new object makes sure the values come from the file and not from memory. From
    // here on the references g and tank are dead, and both pointers must be set again.
    delete theTuning;
    theTuning = tuned = new options();
    oxCScript script;
    ASSERT_TRUE(script.openRead(userScript().c_str(), true));
    ASSERT_TRUE(options::loadOptionSymbols());
    ASSERT_TRUE(tuned->readScript(&script));

    EXPECT_EQ(tuned->getGlobals()->techLevel[2], 2222);
    EXPECT_EQ(tuned->getGlobals()->useCreditReceiptDelay, 1);
    // Near 12 neighbouring floats are about 9.5e-7 apart, so this tolerance allows for one step at
    // most. The script therefore has to print more than a few decimals.
    EXPECT_NEAR(tuned->getGlobals()->cameraMinAngle, 12.3456789f, 1e-6f);
    EXPECT_EQ(tuned->getGlobals()->startCredits, globalsBefore.startCredits);
    EXPECT_EQ(tuned->getResearchBlock()->values[2][5][6].cost, 4321);
    EXPECT_EQ(rec(138).creditStorage, 35);
    // Every record field by field, but a max available of -1 comes back as 100.
    for (int32_t i = 0; i < options::kEntries; ++i) {
        objectOptions expected;
        expected.decode(before.data() + size_t(i) * objectOptions::kBytes);
        // This is the one expected difference, so it is built into the expected record before the
        // bytes are compared.
        if (expected.maxAvailable == -1)
            expected.maxAvailable = 100;
        const OBJ_TYPE type = options::getEntry(i)->type;
        // The weapon slots of a type without a weapon are not written.
        if (!objectInfoTable[type] || objectInfoTable[type]->getDefaultWeapon() == 0)
            continue;
        // Comparing encoded bytes covers every field, and floats must match to the bit. Going byte
        // by byte lets a failure name the offset, from which the field can be found.
        uint8_t want[objectOptions::kBytes], got[objectOptions::kBytes];
        expected.encode(want);
        tuned->getObject(i)->encode(got);
        for (int b = 0; b < objectOptions::kBytes; ++b)
            ASSERT_EQ(got[b], want[b]) << "record " << i << " byte " << b;
    }
}

TEST_F(tuning, ScriptCases) {
    // A flag written as 2 reads as 0; -1 available reads as 100; an unknown symbol alone is
    // skipped; an empty object list keeps the records.
    rec(10).cost = 77;
    // Armour stands here without a parameter list, so it is skipped and the entries after it are
    // still read. With parameters the same word makes the global block fail, as the later case
    // shows.
    EXPECT_TRUE(readText(globalsOnly("UseCreditDelay(2) Armour "
                                     "StartCredits(4000) CameraMax(65.5)")));
    EXPECT_EQ(tuned->getGlobals()->useCreditReceiptDelay, 0);
    EXPECT_EQ(tuned->getGlobals()->startCredits, 4000);
    EXPECT_FLOAT_EQ(tuned->getGlobals()->cameraMaxAngle, 65.5f);
    EXPECT_EQ(rec(10).cost, 77);

    EXPECT_TRUE(readText(withObject("Light Tank", "MaxAvailable(-1) Cost(12) "
                                                  "ShootGround(1) GroundModifier(40)")));
    EXPECT_EQ(rec(11).maxAvailable, 100);
    EXPECT_EQ(rec(11).cost, 12);
    // The script gives no visible range for this type, so the record stands at 2.
    EXPECT_FLOAT_EQ(rec(11).visibleRange, 2.0f);
    // One ShootGround entry sets both the vehicle and the robot flag. No WeaponSlot comes before
    // it, so it goes to slot 0.
    EXPECT_EQ(rec(11).shootGroundVehicles[0], 1);
    EXPECT_EQ(rec(11).shootGroundRobots[0], 1);
    EXPECT_EQ(rec(11).groundRobotModifier[0], 40);

    // A legacy name selects its type.
    EXPECT_TRUE(readText(withObject("Grunt", "Cost(3)")));
    EXPECT_EQ(rec(objectInfo::getObjectTypeByName("Grunt")).cost, 3);

    // An unknown parameter list in the global block fails the whole read.
    EXPECT_FALSE(readText(globalsOnly("Armour(3)")));
    // An unknown object is skipped to its end.
    EXPECT_TRUE(readText(withObject("No Such Thing", "Cost(5) Cost(6)")));
}

TEST_F(tuning, HostileScriptsAreReadSafely) {
    // This is far more than the record's name field takes. The reader has to cut it to 34
    // characters to keep room for the terminator.
    const std::string longName(300, 'x');
    // The cases share one options object and run in order. The level 8 case expects a cost of 0 in
    // the very place that the level 7 case then fills with 60, so their order matters.
    struct {
        const char* what;
        std::string text;
        // A bad index, such as weapon slot 9, is ignored and the read goes on, with slot 2 still
        // selected for the damage. A bad value or a broken structure fails the read instead.
        bool ok;
        std::function<void()> check;
    } cases[] = {
        {"slot 9", withObject("Heavy Tank", "WeaponSlot(2) WeaponSlot(9) Damage(5)"), true,
         [&] { EXPECT_FLOAT_EQ(rec(10).damage[2], 5.0f); }},
        {"class 0", withObject("researchf", "ResearchSpeed(\"N/A\", 3, 50, 60)"), true,
         [&] { EXPECT_EQ(tuned->getResearchBlock()->values[0][0][2].percent, 0); }},
        {"level 8", withObject("researchf", "ResearchArmour(\"Sea\", 8, 50, 60)"), true,
         [&] { EXPECT_EQ(tuned->getResearchBlock()->values[2][4][6].cost, 0); }},
        {"level 7", withObject("researchf", "ResearchArmour(\"Sea\", 7, 50, 60)"), true,
         [&] { EXPECT_EQ(tuned->getResearchBlock()->values[2][4][6].cost, 60); }},
        {"long name", withObject("Heavy Tank", "DisplayName(\"" + longName + "\")"), true,
         [&] { EXPECT_EQ(std::strlen(rec(10).name), 34u); }},
        {"huge number", withObject("Heavy Tank", "Cost(99999999999) Armour(99999999999)"), true,
         [&] {
             // 99999999999 does not fit 32 bits and stops at the largest value rather than
             // wrapping. The same happens downwards for the negative armour, which is then refused
             // because it lies below -1.
             EXPECT_EQ(rec(10).cost, INT32_MAX);
             EXPECT_EQ(rec(10).armour, INT32_MAX);
         }},
        {"huge negative armour", withObject("Heavy Tank", "Armour(-99999999999)"), false, [] {}},
        {"beyond a float", withObject("Heavy Tank", "Speed(1" + std::string(45, '0') + ")"), false,
         [] {}},
        {"nan", withObject("Heavy Tank", "Speed(nan)"), false, [] {}},
        {"cut tokens", "File ( Globals ( StartCredits(", false, [] {}},
        {"cut in object", withObject("Heavy Tank", "Cost(").substr(0, 120), false, [] {}},
        {"string for number", withObject("Heavy Tank", "Cost(\"x\")"), false, [] {}},
        {"no file", "", false, [] {}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(readText(c.text), c.ok) << c.what;
        c.check();
    }
}

// A value its record cannot hold fails the read, reported with the script's line; the values
// at the edge of each range still read.
TEST_F(tuning, ValuesOutsideTheirRecordsAreRefusedWithTheirLine) {
    // The sink collects the reported lines, so the test can check the wording and not just the
    // result.
    jxtest::CaptureSink sink;
    gameError.addSink(&sink, false);
    struct {
        const char* type;
        const char* entries;
        // Limits can depend on the type: a speed of 0 is refused for a tank but accepted for the
        // radar. Equal minimum and maximum ranges pass, and only a minimum above the maximum is
        // refused.
        const char* reported; // empty: the script reads
    } cases[] = {
        {"Heavy Tank", "Armour(-2)", "armour -2"},
        {"Heavy Tank", "Armour(0)", "armour 0"},
        {"Heavy Tank", "Armour(-1)", ""},
        {"Radar", "Armour(1)", ""},
        {"Heavy Tank", "Speed(0)", "speed 0"},
        {"Laser", "Speed(-3)", "speed -3"},
        {"Radar", "Speed(0)", ""},
        {"Heavy Tank", "VisibleRange(-1)", "visible range -1"},
        {"Heavy Tank", "VisibleRange(0)", ""},
        {"Heavy Tank", "WeaponSlot(3) WeaponBegin ( Reload(-0.5) WeaponEnd )", "reload -0.5"},
        {"Heavy Tank", "WeaponSlot(3) WeaponBegin ( Reload(0) WeaponEnd )", ""},
        {"Heavy Tank", "WeaponBegin ( Damage(-1) WeaponEnd )", "damage -1"},
        {"Heavy Tank", "WeaponBegin ( DamageRadius(-1) WeaponEnd )", "damage radius -1"},
        {"Heavy Tank", "WeaponBegin ( ShotSpeed(-1) WeaponEnd )", "shot speed -1"},
        {"Heavy Tank", "WeaponBegin ( MaxRange(-4) WeaponEnd )", "max range -4"},
        {"Heavy Tank", "WeaponBegin ( MinRange(-4) WeaponEnd )", "min range -4"},
        {"Mortar Tank", "WeaponSlot(1) WeaponBegin ( MaxRange(4) MinRange(5) WeaponEnd )",
         "min range above max range 5"},
        {"Mortar Tank", "WeaponSlot(1) WeaponBegin ( MaxRange(5) MinRange(5) WeaponEnd )", ""},
    };
    for (const auto& c : cases) {
        // Lines from the case before would otherwise be counted in this one.
        sink.lines.clear();
        // The entries stand alone on the script's third line.
        const std::string text = "File ( Globals ( GlobalsEnd ) Objects ( Object (\nTypeName(\"" +
                                 std::string(c.type) + "\")\n" + c.entries +
                                 "\nObjectEnd ) ObjectsEnd ) FileEnd )";
        const bool reads = c.reported[0] == 0;
        EXPECT_EQ(readText(text), reads) << c.type << " " << c.entries;
        if (reads) {
            EXPECT_TRUE(sink.lines.empty()) << c.entries;
            continue;
        }
        // The first refused value ends the read, so one report is expected and not a chain of
        // errors that follow from it.
        ASSERT_EQ(sink.lines.size(), 1u) << c.entries;
        EXPECT_NE(sink.lines[0].find("line 3: " + std::string(c.reported)), std::string::npos)
            << sink.lines[0];
        // The type name is quoted in the script and so keeps its capitals on the way through
        // keywords(), which lets it be searched for as written.
        EXPECT_NE(sink.lines[0].find(c.type), std::string::npos) << sink.lines[0];
    }
    // The sink is a local object, so it has to be taken out before it goes out of scope.
    gameError.removeSink(&sink);
}

TEST_F(tuning, TheGameStartFallsBackToTheCatalogueAndKeepsEveryUnitBuildable) {
    // No script anywhere: the built-in catalogue (no limit for every unit) is gathered.
    fs::remove(root / "Symbols");
    // The shipped directory entry has just been removed, and a new directory takes its place with
    // nothing but the symbol headers. The symbols can still be loaded, but there is no script to
    // find.
    fs::create_directories(root / "Symbols");
    for (const char* f : {"oxc_symbols.h", "qopt_sym.h", "jxstrings.h"})
        fs::copy(fs::path(JX_STAGE_DIR) / "Symbols" / f, root / "Symbols" / f);
    tuned->loadAndApply();
    for (OBJ_TYPE t = 1; t <= 70; ++t) {
        // Some type numbers may have no catalogue entry and are passed over. For the rest, a limit
        // left at -1 or 0 would fail.
        if (objectInfoTable[t]) {
            EXPECT_GT(objectInfoTable[t]->getMaxAvailable(), 0) << t;
        }
    }
}

TEST_F(tuning, TheSavedCopyServesSinglePlayerOnlyAndABrokenOneFallsBack) {
    // The odd amount 4242 serves as a mark that tells the saved copy from the shipped script.
    writeScript(userScript(), keywords(globalsOnly("StartCredits(4242)")));
    tuned->loadAndApply();
    EXPECT_EQ(startCredits, 4242);

    // A network game reads only the shipped script.
    networkGame = true;
    tuned->loadAndApply();
    // The flag is a global of the game, so it is put back at once; otherwise the last load below
    // would run as a network game too.
    networkGame = false;
    EXPECT_NE(startCredits, 4242);
    // The value from the network load is kept as the reference, so the test need not know the
    // amount in the shipped script.
    const int32_t shipped = startCredits;

    // A broken copy stores nothing: the shipped script decides.
    writeScript(userScript(), keywords("File ( Globals ( StartCredits(777) oops"));
    // The credits entry of 777 comes before the break and is well formed, yet it must not reach
    // the game. A script is applied whole or not at all.
    tuned->loadAndApply();
    EXPECT_EQ(startCredits, shipped);
}

// ---- "jxgame.opt" --------------------------------------------------------------------------------

TEST_F(tuning, TheBinaryFileRoundTripsAndShortFilesReset) {
    // The name has to be registered as writable before writeFile; the file then appears under the
    // user's home directory, as the path below shows.
    sys::registerWritable("jxgame.opt");
    tuned->gatherGlobals();
    tuned->gatherAll();
    rec(10).cost = 321;
    tuned->getGlobals()->startCredits = 999;
    ASSERT_TRUE(tuned->writeFile());
    const fs::path file = home / "bin" / "jxgame.opt";
    ASSERT_EQ(fs::file_size(file), size_t(options::kFileBytes));
    // The size adds up as 100 bytes for the leading marker and the globals, 71 records of 640
    // bytes, which is 45440, and 4 bytes for the trailing marker.
    ASSERT_EQ(options::kFileBytes, 45544);

    std::string bytes;
    {
        // The inner block closes the input stream before the lambda below starts to rewrite the
        // same file.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto put = [&](const std::string& content) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    };
    // The new object is filled with fives so that three outcomes can be told apart: 5 means
    // untouched, 0 means reset and 321 or 999 means read from the file.
    auto fresh = [&] {
        delete theTuning;
        theTuning = tuned = new options();
        for (int32_t i = 0; i < options::kEntries; ++i)
            tuned->getObject(i)->cost = 5;
        tuned->getGlobals()->startCredits = 5;
    };

    fresh();
    EXPECT_TRUE(tuned->readFile());
    EXPECT_EQ(rec(10).cost, 321);
    EXPECT_EQ(tuned->getGlobals()->startCredits, 999);

    // One byte short: fails at the trailing marker, keeps what was read.
    put(bytes.substr(0, bytes.size() - 1));
    fresh();
    // The result is a failure although all records arrived, so a caller cannot take false to mean
    // that the object is unchanged.
    EXPECT_FALSE(tuned->readFile());
    EXPECT_EQ(rec(10).cost, 321);

    // Cut inside record 10: records 0..10 and the globals reset, 11..70 kept.
    put(bytes.substr(0, 100 + 10 * 640 + 300));
    // Record 10 starts at 100 + 10 * 640 = 6500 and the file ends 300 bytes into it. The read gets
    // through ten full records before it runs out.
    fresh();
    EXPECT_FALSE(tuned->readFile());
    EXPECT_EQ(tuned->getObject(10)->cost, 0);
    EXPECT_EQ(tuned->getObject(0)->cost, 0);
    // A reset puts back the defaults of a new record, which are not all zero: the maximum range is
    // 512.
    EXPECT_FLOAT_EQ(tuned->getObject(3)->maxRange[0], 512.0f);
    EXPECT_EQ(tuned->getObject(11)->cost, 5);
    EXPECT_EQ(tuned->getGlobals()->startCredits, 0);
    EXPECT_FLOAT_EQ(tuned->getGlobals()->cameraMaxAngle, 30.0f);

    // A wrong leading marker changes nothing.
    std::string wrong = bytes;
    // The marker is 1 and is stored with its low byte first, so changing the first byte makes it
    // 2.
    wrong[0] = 2;
    put(wrong);
    fresh();
    EXPECT_FALSE(tuned->readFile());
    EXPECT_EQ(tuned->getObject(10)->cost, 5);
    EXPECT_EQ(tuned->getGlobals()->startCredits, 5);
    // The rejected marker must not stay in the object, or the next writeFile could save it.
    EXPECT_EQ(tuned->getMarker(), 1);
}

// ---- bindings ------------------------------------------------------------------------------------

// Text controls stand for the edits (the stand-in keeps a text for every control).
constexpr dlgControlTemplate kBindingControls[] = {
    {1091, dlgKindStaticText, 0, 0, 40, 10, "", 0, 0},
    {1092, dlgKindStaticText, 0, 12, 40, 10, "", 0, 0},
    {1093, dlgKindStaticText, 0, 24, 40, 10, "", 0, 0},
    {1095, dlgKindStaticText, 0, 36, 40, 10, "", 0, 0},
    {1035, dlgKindStaticText, 0, 48, 40, 10, "", 0, 0},
    {1083, dlgKindStaticText, 0, 60, 40, 10, "", 0, 0},
    {1087, dlgKindStaticText, 0, 72, 40, 10, "", 0, 0},
    {1102, dlgKindStaticText, 0, 84, 40, 10, "", 0, 0},
    {1088, dlgKindCheckBox, 0, 96, 40, 10, "Air", 0, 0},
};
// The control count is taken from the table, so a row added there needs no change here.
constexpr dlgTemplate kBindingLayout = {
    900, "bindings", 100, 120, 8, kBindingControls, int32_t(std::size(kBindingControls))};

TEST(tuningBindings, EditsReadIntoTheScratchRecord) {
    dlgDialog dialog(kBindingLayout);
    objectOptions& s = options::scratch();
    // Bindings of weapon fields use the current slot, so the cases below look at index 2 of the
    // arrays.
    options::currentWeapon = 2;
    struct {
        int32_t binding;
        const char* text;
        // The lambdas read the field when they are called, after the binding has stored it.
        // Returning double lets whole numbers and floats share one table.
        std::function<double()> field;
        // Numbers are clamped to the binding's range and floats are rounded to one decimal, so
        // 12.36 becomes 12.4 and 3.14 becomes 3.1. Text that is no finite number, such as "inf",
        // gives a speed of 1, and words such as "Total" and "Cont." stand for -1.
        double expected;
    } cases[] = {
        {0, "Total", [&] { return s.armour; }, -1},
        {0, "20000", [&] { return s.armour; }, 10000},
        {0, "-7", [&] { return s.armour; }, -1},
        {6, "Max.", [&] { return s.maxAvailable; }, 100},
        {16, "N/A", [&] { return s.upgrade[0]; }, 0},
        {16, "300", [&] { return s.upgrade[0]; }, 7},
        {13, "0", [&] { return s.techLevel; }, 1},
        {21, "3.14", [&] { return s.speed; }, 3.1},
        {21, "fast", [&] { return s.speed; }, 1},
        {21, "inf", [&] { return s.speed; }, 1},
        {21, "nan", [&] { return s.speed; }, 1},
        {21, "99999999999999999999", [&] { return s.speed; }, 40},
        {29, "12.36", [&] { return s.damage[2]; }, 12.4},
        {36, "Cont.", [&] { return s.numShots[2]; }, -1},
        {22, "4294967295", [&] { return s.maxGradient; }, 255},
        {31, "55", [&] { return s.radiusUpper[2]; }, 55},
    };
    for (const auto& c : cases) {
        dialog.setDlgItemText(options::getBinding(c.binding).control, c.text);
        options::readBinding(dialog, c.binding);
        // The tolerance is needed because 3.1 as a float is not quite 3.1 as a double.
        EXPECT_NEAR(c.field(), c.expected, 1e-5) << c.binding << " " << c.text;
    }
    dialog.setCheck(1088, 1);
    options::readBinding(dialog, 46);
    EXPECT_EQ(s.shootAir[2], 1);
    // The check box must write slot 2 alone; a set flag in slot 0 would mean that the current
    // weapon was ignored.
    EXPECT_EQ(s.shootAir[0], 0);
    dialog.setDlgItemText(1102, std::string(40, 'n').c_str());
    options::readBinding(dialog, 1);
    // The dialog cuts a name at 31 characters, sooner than the script reader, which takes 34.
    EXPECT_EQ(std::strlen(s.name), 31u);
    // The slot is static and outlives the test, so it goes back to 0 for the tests that follow.
    options::currentWeapon = 0;
}

TEST(tuningBindings, ShowEnableAndReshow) {
    dlgDialog dialog(kBindingLayout);
    objectOptions& s = options::scratch();
    s.armour = 250;
    s.speed = 7.25f;
    s.techLevel = 4;
    options::showBinding(dialog, 0, true);
    options::showBinding(dialog, 21, true);
    EXPECT_EQ(dialog.getDlgItemText(1091), "250");
    // 7.25 lies exactly between two decimals and is shown as 7.2. The record keeps 7.25, so
    // showing a value does not round the value itself.
    EXPECT_EQ(dialog.getDlgItemText(1035), "7.2");
    // False as the last argument blanks the control and disables it; the field in the record is
    // not cleared.
    options::showBinding(dialog, 21, false);
    EXPECT_EQ(dialog.getDlgItemText(1035), "");
    EXPECT_FALSE(dialog.isItemEnabled(1035));

    // The construction robot's letters enable armour but not visible range.
    const optionEditorEntry& robot = *options::getEntry(options::findEntryByType(9));
    options::enableBindings(dialog, robot);
    EXPECT_TRUE(dialog.isItemEnabled(1091));
    // This control was disabled a few lines up. enableBindings has to switch controls on as well
    // as off, since one dialog is used for one type after another.
    EXPECT_TRUE(dialog.isItemEnabled(1035));
    EXPECT_FALSE(dialog.isItemEnabled(1095));
    EXPECT_TRUE(options::hasFieldLetter(robot, 'v'));
    EXPECT_FALSE(options::hasFieldLetter(robot, 'c'));

    dialog.setDlgItemText(1035, "55.55");
    // Reshowing tidies the text alone: 55.55 is clamped to 40 and written back as "40.0", while
    // the record still holds 7.25. Storing it takes a readBinding.
    options::reshowBinding(dialog, 21);
    EXPECT_EQ(dialog.getDlgItemText(1035), "40.0");
    EXPECT_FLOAT_EQ(s.speed, 7.25f);
    dialog.setDlgItemText(1091, "Total");
    options::reshowBinding(dialog, 0);
    EXPECT_EQ(dialog.getDlgItemText(1091), "Total");
    EXPECT_EQ(options::clampBinding(35, -1), 100); // unsigned comparison
    EXPECT_EQ(options::clampBinding(37, -40), -15);
    EXPECT_FLOAT_EQ(options::clampBinding(33, 0.5f), 1.0f);
}

// ---- weather -------------------------------------------------------------------------------------

TEST_F(tuning, WeatherCases) {
    EXPECT_EQ(objectInfo::getWeatherIndex("Stormy"), 0);
    EXPECT_EQ(objectInfo::getWeatherIndex("Foggy"), 2);
    EXPECT_EQ(objectInfo::getWeatherIndex("Windy"), 3);
    EXPECT_EQ(objectInfo::getWeatherIndex("Cloudy"), 4);
    // The names are compared with case, so "stormy" is unknown. Unknown and empty names both give
    // index 1, which is why 1 cannot be taken as proof that a name was found.
    EXPECT_EQ(objectInfo::getWeatherIndex("stormy"), 1);
    EXPECT_EQ(objectInfo::getWeatherIndex(""), 1);

    // No file: every set at 100 and the current set {100, 100, 1, 1}.
    fs::remove(root / "Symbols");
    fs::create_directories(root / "Symbols");
    fs::copy(fs::path(JX_STAGE_DIR) / "Symbols" / "qopt_sym.h", root / "Symbols" / "qopt_sym.h");
    // The symbol header was copied back in, but there is no weather file, so this load has to
    // leave usable defaults behind.
    loadWeather();
    objectInfo::applyWeather(3);
    for (OBJ_TYPE t = 0; t < kObjectTypes; ++t) {
        // The sets hold percentages and the current weather holds fractions, so 100 here
        // corresponds to 1.0 below.
        ASSERT_EQ(getWeatherSetEntry(4, t)[1], 100);
        ASSERT_FLOAT_EQ(getCurrentWeather(t)->secondFraction, 1.0f);
    }

    writeScript(root / "Symbols" / "weather.qed",
                keywords("Weather ( WeatherFoggy ( TypeName(\"Heavy Tank\" 50 80) "
                         "TypeName(\"Nobody\" 10 10) ) WeatherStormy ( ) )"));
    // "Nobody" is no known type, and its entry is passed over without ending the read. The stormy
    // block is empty, so its set stays at 100.
    loadWeather();
    EXPECT_EQ(getWeatherSetEntry(2, 10)[0], 50);
    EXPECT_EQ(getWeatherSetEntry(2, 10)[1], 80);
    EXPECT_EQ(getWeatherSetEntry(0, 10)[0], 100);
    // Loading fills the sets alone; applying one turns its percentages into the current fractions,
    // 50 into 0.5 and 80 into 0.8.
    objectInfo::applyWeather(2);
    EXPECT_FLOAT_EQ(getCurrentWeather(10)->firstFraction, 0.5f);
    EXPECT_FLOAT_EQ(getCurrentWeather(10)->secondFraction, 0.8f);
    EXPECT_EQ(getAppliedWeatherIndex(), 2);
    EXPECT_EQ(getWeatherSetEntry(2, 11)[0], 100);

    // A break in the grammar keeps what was stored before it.
    writeScript(root / "Symbols" / "weather.qed",
                keywords("Weather ( WeatherWindy ( TypeName(\"Light Tank\" 20 30) "
                         "TypeName(\"Heavy Tank\" 1) ) )"));
    loadWeather();
    EXPECT_EQ(getWeatherSetEntry(3, 11)[0], 20);
    // The heavy tank's entry has one number instead of two, which is the break. Its single number
    // is not stored, so the value stays at 100.
    EXPECT_EQ(getWeatherSetEntry(3, 10)[0], 100);
}

// ---- the shipped data ----------------------------------------------------------------------------

TEST_F(tuning, TheShippedDataLoads) {
    ASSERT_TRUE(options::loadOptionSymbols());
    // A symbol added to or dropped from the loaded header changes this count, so the number has to
    // be updated together with it.
    EXPECT_EQ(oxCScript::getNumSymbols(), 106);
    // The table is searched in lower case, which is the reason scripts made by the tests are
    // lowered first.
    EXPECT_EQ(oxCScript::symbol2id("typename"), QOPT_TYPE_NAME);
    EXPECT_EQ(oxCScript::symbol2id("weathercloudy"), QOPT_WEATHER_CLOUDY);
    oxCScript script;
    ASSERT_TRUE(script.openRead("optscript.txt", false));
    ASSERT_TRUE(options::loadOptionSymbols());
    EXPECT_TRUE(tuned->readScript(&script));

    // The weapon lists' texts: shot graphics 317..339, movement types 354..359, trails 360..369.
    ASSERT_TRUE(reloadTextStrings(kTextStringsFile));
    for (JXSTRING_TYPE n = 317; n <= 369; ++n) {
        // The numbers 340 to 353 lie between the two groups and are left out, as the weapon lists
        // do not use them.
        if (n <= 339 || n >= 354) {
            EXPECT_STRNE(getString(n), "") << n;
        }
    }

    // The shipped weather file names the foggy and stormy sets.
    loadWeather();
    // One value other than 100 is enough, since 100 is what the sets hold when nothing was read.
    bool changed = false;
    for (OBJ_TYPE t = 0; t < kObjectTypes; ++t)
        changed =
            changed || getWeatherSetEntry(2, t)[0] != 100 || getWeatherSetEntry(0, t)[0] != 100;
    EXPECT_TRUE(changed);
}

// The shipped script is in the designer's tool's form: read through the tuning layer and saved
// again it comes back byte for byte. JX_REWRITE_OPTSCRIPT=1 rewrites it in the source tree in that
// form (after a hand edit of its values).
TEST_F(tuning, TheShippedScriptIsInTheFormTheDesignersSaveWrites) {
    // This is the file in the source tree. The script opened below is found by its bare name
    // through the game's search paths instead, and the two are expected to have the same content.
    const fs::path source = fs::path(JX_SOURCE_DIR) / "data" / "Symbols" / "optscript.txt";
    oxCScript script;
    ASSERT_TRUE(script.openRead("optscript.txt", false));
    ASSERT_TRUE(options::loadOptionSymbols());
    ASSERT_TRUE(tuned->readScript(&script));
    // The reader is closed before saving, so the script is not held open while one of the same
    // name is written.
    script.close();
    ASSERT_TRUE(tuned->saveScript());
    std::ifstream written(userScript());
    std::stringstream w;
    w << written.rdbuf();
    const char* rewrite = std::getenv("JX_REWRITE_OPTSCRIPT");
    if (rewrite && std::string(rewrite) == "1") {
        // Binary mode writes the saved text as it stands, without changing line ends.
        std::ofstream(source, std::ios::binary | std::ios::trunc) << w.str();
        // The skip also leaves the test, so a rewrite run is shown as skipped and does not pass by
        // comparing the file with what was just put into it.
        GTEST_SKIP() << "rewrote " << source;
    }
    std::ifstream shipped(source);
    std::stringstream s;
    s << shipped.rdbuf();
    EXPECT_EQ(w.str(), s.str());
}

// ---- the editor's lists and grids ------------------------------------------------------------------

namespace editor {

// The five narrow lists, 1073 to 1077, stand for technology levels 1 to 5. The ids of the six
// weapon buttons are not consecutive, so a button cannot be found by adding the slot number to a
// base.
constexpr dlgControlTemplate kControls[] = {
    {1034, dlgKindListBox, 0, 0, 80, 100, "", 0, 0},
    {1073, dlgKindListBox, 90, 0, 40, 60, "", 0, 0},
    {1074, dlgKindListBox, 130, 0, 40, 60, "", 0, 0},
    {1075, dlgKindListBox, 170, 0, 40, 60, "", 0, 0},
    {1076, dlgKindListBox, 210, 0, 40, 60, "", 0, 0},
    {1077, dlgKindListBox, 250, 0, 40, 60, "", 0, 0},
    {1169, dlgKindPushButton, 0, 110, 30, 12, "Weapon &1", 0, 0},
    {1083, dlgKindPushButton, 30, 110, 30, 12, "Weapon &2", 0, 0},
    {1085, dlgKindPushButton, 60, 110, 30, 12, "Weapon &3", 0, 0},
    {1086, dlgKindPushButton, 90, 110, 30, 12, "Weapon &4", 0, 0},
    {1087, dlgKindPushButton, 120, 110, 30, 12, "Weapon &5", 0, 0},
    {1088, dlgKindPushButton, 150, 110, 30, 12, "Weapon &6", 0, 0},
};
constexpr dlgTemplate kLayout = {
    901, "editor", 300, 130, 8, kControls, int32_t(std::size(kControls))};

} // namespace editor

TEST_F(tuning, TheObjectListFollowsTheFiltersAndThePreselection) {
    tuned->gatherAll();
    dlgDialog dialog(editor::kLayout);
    // The editor state is static and shared, so the cases below set every field they depend on.
    optionEditorState& state = options::editor();
    auto rows = [&] { return dialog.control(1034)->rows; };
    auto has = [&](const char* name) {
        // The rows are returned as a copy. It is kept in a variable so that begin and end belong
        // to the same vector.
        const auto r = rows();
        return std::find(r.begin(), r.end(), std::string(name)) != r.end();
    };
    // The list goes by the classes in the record and not by the catalogue, so this change moves
    // the tank to sub category 3.
    rec(13).unitClass = 5; // the mortar tank goes to sea
    rec(60).buildingClass = 0;
    struct {
        uint8_t category, sub;
        const char* listed;
        const char* notListed;
    } cases[] = {{0, 0, "Command Centre", "Heavy Tank"},
                 {0, 0, "Radar", "Crashed Heli"},
                 {1, 3, "Mortar Tank", "Heavy Tank"},
                 {2, 0, "Crashed Heli", "Flag"},
                 {2, 0, "Crashed Heli", "Command Centre"}};
    for (const auto& c : cases) {
        state.category = c.category;
        state.subCategory = c.sub;
        state.preselectedType = 0;
        tuned->fillObjectList(dialog);
        EXPECT_TRUE(has(c.listed)) << int(c.category) << " " << c.listed;
        EXPECT_FALSE(has(c.notListed)) << int(c.category) << " " << c.notListed;
        // Without a preselected type the first line is selected, so a filled list has a selection.
        EXPECT_EQ(dialog.control(1034)->selection, 0);
    }
    // The preselected type's name is selected, and Edit finds its slot by the line.
    state.category = 0;
    state.preselectedType = 32;
    tuned->fillObjectList(dialog);
    options::selectListedObject(dialog);
    EXPECT_EQ(state.currentIndex, options::findEntryByType(32));
    // A line that names no slot gives 71.
    dialog.control(1034)->rows[size_t(dialog.control(1034)->selection)] = "Nobody";
    options::selectListedObject(dialog);
    // This is one past the last slot, 70, and differs from findEntryByType, which reports a
    // missing type as -1. Code that uses currentIndex must check for it before it fetches a
    // record.
    EXPECT_EQ(state.currentIndex, 71);
}

TEST_F(tuning, TheBuildsListsByFactoryClassAndTechLevel) {
    dlgDialog dialog(editor::kLayout);
    // Nothing is gathered in this test, so the records not set up here have no classes and stay
    // out of the lists.
    objectOptions& air = rec(21);
    air.unitClass = 1;
    air.techLevel = 2;
    std::strcpy(air.name, "Copter");
    objectOptions& robot = rec(9);
    robot.unitClass = 6;
    robot.techLevel = 1;
    std::strcpy(robot.name, "Builder");
    objectOptions& tank = rec(10);
    tank.unitClass = 3;
    // The class that matters can stand in a sub class: the tank is class 3, but this 1 puts it
    // into the lists of factory class 2, next to the copter.
    tank.subClass[2] = 1;
    tank.techLevel = 5;
    std::strcpy(tank.name, "Tank");
    objectOptions& late = rec(11);
    late.unitClass = 1;
    // There are lists for levels 1 to 5 only, so a unit of level 6 must appear in none of them.
    late.techLevel = 6;
    struct {
        int32_t factoryClass;
        std::vector<std::vector<std::string>> lists;
    } cases[] = {
        {2, {{"Builder"}, {"Copter"}, {}, {}, {"Tank"}}},
        {5, {{"Builder"}, {}, {}, {}, {"Tank"}}},
        {4, {{"Builder"}, {}, {}, {}, {}}},
        {7, {{}, {}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        // The factory's class is taken from the scratch record, the one being edited, while the
        // units come from the stored records.
        options::scratch().buildingClass = c.factoryClass;
        tuned->fillBuildsLists(dialog);
        for (int32_t level = 1; level <= 5; ++level)
            EXPECT_EQ(dialog.control(1072 + level)->rows, c.lists[size_t(level - 1)])
                << c.factoryClass << " level " << level;
    }
}

TEST_F(tuning, WeaponButtonsAndTheResearchGrid) {
    dlgDialog dialog(editor::kLayout);
    options::editor().currentIndex = options::findEntryByType(10);
    options::enableWeaponButtons(dialog, 3);
    for (int32_t id : {1169, 1083, 1085})
        EXPECT_TRUE(dialog.isItemEnabled(id)) << id;
    for (int32_t id : {1086, 1087, 1088})
        EXPECT_FALSE(dialog.isItemEnabled(id)) << id;
    // There are six buttons, so a count of 7 is out of range and disables them instead of being
    // cut to six.
    options::enableWeaponButtons(dialog, 7);
    EXPECT_FALSE(dialog.isItemEnabled(1169));
    // A type without a weapon: no button, and no weapons in the scratch record.
    options::editor().currentIndex = options::findEntryByType(9);
    ASSERT_EQ(info(9).getDefaultWeapon(), 0);
    // The count is set to 2 to show that it is really cleared, along with the buttons, for a type
    // that has no weapon.
    options::scratch().numWeapons = 2;
    options::enableWeaponButtons(dialog, 2);
    EXPECT_FALSE(dialog.isItemEnabled(1169));
    EXPECT_EQ(options::scratch().numWeapons, 0);

    // The grid: text controls stand for the edits.
    std::vector<dlgControlTemplate> grid;
    for (int32_t id = 1162; id <= 1186; ++id)
        grid.push_back({id, dlgKindStaticText, 0, 0, 20, 10, "", 0, 0});
    // The layout points into the vector, so the vector must stay alive and unchanged as long as
    // the dialog is used.
    const dlgTemplate layout = {902, "grid", 200, 200, 8, grid.data(), int32_t(grid.size())};
    dlgDialog research(layout);
    research.setDlgItemText(1170, "1500"); // speed percent, Ground Robot
    research.setDlgItemText(1184, "77");   // armour cost, Ground Vehicle
    research.setDlgItemText(1162, "abc");  // speed percent, Air
    // Levels count from 1 and the array from 0, so level 4 is stored at index 3. Speed percent is
    // clamped to 1000 and text that is no number gives 0.
    tuned->readResearchLevel(research, 4);
    const researchCentreOptionVariable& block = *tuned->getResearchBlock();
    EXPECT_EQ(block.values[0][3][3].percent, 1000);
    EXPECT_EQ(block.values[2][2][3].cost, 77);
    EXPECT_EQ(block.values[0][0][3].percent, 0);
    // This is level 3, which must stay untouched when level 4 is read.
    EXPECT_EQ(block.values[0][3][2].percent, 0);
    // Showing another level overwrites the edits, so what was typed must be read into the block
    // before the level is changed.
    tuned->showResearchLevel(research, 2);
    EXPECT_EQ(research.getDlgItemText(1170), "0");
    tuned->showResearchLevel(research, 4);
    EXPECT_EQ(research.getDlgItemText(1170), "1000");
    EXPECT_EQ(research.getDlgItemText(1184), "77");
}

TEST_F(tuning, TheOptionsDialogsEditsReadClamped) {
    std::vector<dlgControlTemplate> edits;
    for (int32_t id : {1026, 1027, 1035, 1039, 1043, 1048, 1049, 1050, 1055, 1056, 1057, 1059, 1061,
                       1063, 1064, 1065})
        edits.push_back({id, dlgKindStaticText, 0, 0, 20, 10, "", 0, 0});
    const dlgTemplate layout = {903, "Options", 200, 200, 8, edits.data(), int32_t(edits.size())};
    dlgDialog dialog(layout);
    globalOptions& g = *tuned->getGlobals();
    g.percentPerExtraTerritory = 12;
    // With this flag off the typed 300 is not taken and the field keeps 12. The flag of the delay
    // is on, so its 900 is read and clamped to 600.
    g.useTerritorySizeMultiplier = 0;
    g.secondsPerCreditBlock = 34;
    g.useCreditReceiptDelay = 1;
    struct {
        int32_t id;
        const char* text;
        // A 64-bit result holds signed and unsigned fields alike without a change of value.
        std::function<int64_t()> field;
        int64_t expected;
    } cases[] = {
        {1027, "9900", [&] { return g.techLevel[2]; }, 99000},
        {1035, "123", [&] { return g.startCredits; }, 1230},
        {1039, "4294967295", [&] { return g.maxCredits; }, 99000},
        {1043, "20000", [&] { return g.manufactureCreditsPerMinute; }, 10000},
        {1050, "6000", [&] { return g.sellCreditsPerMinute; }, 50000},
        {1057, "abc", [&] { return g.sellCostPercent; }, 0},
        {1061, "300", [&] { return g.percentPerExtraTerritory; }, 12},
        {1063, "900", [&] { return g.secondsPerCreditBlock; }, 600},
        {1064, "120", [&] { return int64_t(g.cameraMinAngle); }, 90},
    };
    // The level typed here decides where the amount in 1027 goes: level 3 is index 2. Amounts are
    // typed in tens, so 9900 means 99000.
    dialog.setDlgItemText(1026, "3");
    // All texts are in place before the single read, which takes in the whole dialog at once.
    for (const auto& c : cases)
        dialog.setDlgItemText(c.id, c.text);
    tuned->readGlobalsDialog(dialog);
    for (const auto& c : cases)
        EXPECT_EQ(c.field(), c.expected) << c.id << " " << c.text;

    techLevelTable[4] = 4560;
    currentTechLevel = 5;
    // The level and amounts come from the game's own variables: level 5 is index 4, and 4560 is
    // shown in tens as 456. The whole table is copied into the record, so the 99000 read for level
    // 3 above is replaced too.
    tuned->showTechLevel(dialog);
    EXPECT_EQ(dialog.getDlgItemText(1026), "5");
    EXPECT_EQ(dialog.getDlgItemText(1027), "456");
    EXPECT_EQ(g.techLevel[4], 4560);
    EXPECT_EQ(g.techLevel[2], techLevelTable[2]);
}

} // namespace
