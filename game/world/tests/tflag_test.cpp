// The territory flag: where it stands, the model that follows its share count (through a join
// and an archive), damage that lowers it, the stop, upgrade and repair orders, the upgrade
// test, its frame step, the flag list with the nearest-flag searches, stand positions round it
// and the cell it marks.
#include "world/tflag.h"

#include "ai/aimanagers.h"
#include "ai/resourcetables.h"
#include "catalogue/objinfo.h"
#include "ingame/mousep.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/testpointer.h"
#include "tests/support/testsob.h"
#include "tests/support/worldarchive.h"
#include "world/comtimer.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Side of the square test map in cells. The cell at column x and row z is cells[x + kSide * z],
// and valid columns and rows run from 0 to 63.
constexpr int kSide = 64;
constexpr int kTank = 10;
// The two bits a flag sets in its cell. A test for the mark has to compare the masked value with
// the whole mask, since a cell may carry one of the bits without the other.
constexpr uint32_t kMarkedCell = 0x80000000u | 0x10000000u;

// A source of damage standing in for a shot (an effect type, so that nothing takes it for one):
// its health is its damage; it records the target it is given.
class bullet : public game_object {
  public:
    // Against a flag the damage done is this health times the amount given to takeDamage: a bullet
    // of 10 with an amount of 2 takes 20.
    bullet(player* owner, float damage) : game_object(owner, 77) { health = damage; }
    int executeOrder() override { return 0; }
    void setTarget(int handle) override { target = handle; }
    int target = 0;
};

// Builds a small world by hand for each test: the models, three players, a map of plain land, the
// object map and the live list. The globals point into members of the fixture, so TearDown has to
// clear them again.
class territoryFlags : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        // Slots 233 to 237 are the flag models for share counts 1 to 5, so the expected slot is
        // 232 plus the share count. 138 is the model a new flag starts with and 163 the dummy of a
        // hidden home flag.
        const struct {
            int slot;
            const char* file;
        } models[] = {{138, "flag.oxs"},  {163, "dummy.oxs"}, {233, "flaga.oxs"},
                      {234, "flagb.oxs"}, {235, "flagc.oxs"}, {236, "flagd.oxs"},
                      {237, "flage.oxs"}};
        for (const auto& m : models) {
            // The braces zero the file name, and the copy below leaves the last byte alone, so the
            // name stays terminated even when it fills the field.
            preloadRecord r{m.slot, {}};
            std::strncpy(r.file, m.file, sizeof r.file - 1);
            ASSERT_TRUE(engine->loadModelSlot(r, true)) << m.file;
        }
        neutral = jxtest::playingPlayerAt(0, 0);
        human = jxtest::playingPlayerAt(1, 1);
        computer = jxtest::playingPlayerAt(2, 2);
        cJxGamePlayers::setLocalPlayer(1);
        // Each on a team of its own: enemies.
        humanTeam = new CTeam();
        computerTeam = new CTeam();
        humanTeam->addPlayer(human);
        computerTeam->addPlayer(computer);
        human->setTeam(humanTeam);
        computer->setTeam(computerTeam);
        // The map reads straight out of this vector, so a test can change a cell through cells[].
        // The vector must keep its size, because a reallocation would leave attributeMap::cells
        // pointing at freed memory.
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        engine->gridSize[0] = engine->gridSize[1] = engine->gridSize[2] = kSide;
        // Both must exist before a test makes its first flag: the flag's constructor puts it into
        // the live list, and theObjectHandler->deleteObject takes it out again.
        theObjectMap = new ObjectMap(16, float(kSide));
        theObjectHandler = new jxCObjectHandler();
        jxtest::clearJournal();
    }
    void TearDown() override {
        // The territories go first, while the live list and the object map that their flags belong
        // to still exist.
        resetTerritories();
        delete theObjectHandler;
        theObjectHandler = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        activePointer = nullptr;
        // The archive tests delete the teams themselves and set both pointers to null, which makes
        // these deletes do nothing there.
        delete humanTeam;
        delete computerTeam;
        jxtest::deleteTablePlayers();
        FrontEndTest::TearDown();
    }
    // Columns x rows territories of 10 x 10 from the origin, every flag's model brought up to
    // date as the level load does.
    static void grid(int columns, int rows) {
        territory::layoutGrid(oxCBox2d(0, 0, 10.0f * float(columns), 10.0f * float(rows)), columns,
                              rows);
    }
    // Takes the list by value because it adds the closing -1 that joinTerritories reads up to; the
    // caller names just the territory indices.
    static void join(std::vector<int32_t> list) {
        list.push_back(-1);
        territory::joinTerritories(list.data());
    }
    // Data slot 1 of the node holds the model slot it was made from, which tells the models apart
    // without looking at their geometry. A flag without a node gives -1, which is no slot number.
    static int modelOf(const terrFlag* flag) {
        return flag->node ? int(flag->node->getData(1)) : -1;
    }
    // Reads at the flag's own position, not at its node's. The casts drop the fraction, so 4.5 is
    // cell 4.
    static uint32_t cellUnder(const terrFlag* flag) {
        return attributeMap::getCell(int(flag->position.x), int(flag->position.z));
    }
    // Frames of the flag's update, each with a work budget of the whole job and credits
    // enough: a job ends on its first frame.
    void runFrames(terrFlag& flag, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (flag.owner && flag.timer) {
                // The budget is set anew before each update, because the job may change between
                // frames. A job of no duration still gets a budget of 1, so that there is some
                // work to spend.
                const uint32_t whole = flag.timer->getDuration(true);
                flag.owner->workBudget = float(whole > 0 ? whole : 1);
                flag.owner->credits.add(1.0e6f);
            }
            flag.update();
        }
    }

    C3dEngine* engine = nullptr;
    player* neutral = nullptr;
    player* human = nullptr;
    player* computer = nullptr;
    std::vector<uint32_t> cells;
    CTeam* humanTeam = nullptr;
    CTeam* computerTeam = nullptr;
};

// ---- where a flag stands ---------------------------------------------------------------------

TEST_F(territoryFlags, AFlagStandsAtTheCentreCellOfItsBoxRaisedAndFirstInTheLiveList) {
    // The centre of the box is cut down to a whole cell and half a cell is added: 100 to 200 gives
    // 150, so 150.5, while 0 to 9 gives 4.5, cell 4, so 4.5 again. The first box lies beyond the
    // 64 cell map and its flag is still placed by the same rule.
    const struct {
        float minX, minZ, maxX, maxZ;
        float x, z;
    } cases[] = {{100, 0, 200, 80, 150.5f, 40.5f},
                 {0, 0, 9, 9, 4.5f, 4.5f},
                 {10, 3, 21, 8, 15.5f, 5.5f},
                 {2, 2, 3, 3, 2.5f, 2.5f}};
    // The count is static and shared by all flags, so the test compares with the value it found
    // and not with fixed numbers.
    const int32_t before = terrFlag::numFlags;
    for (const auto& c : cases) {
        auto* flag = new terrFlag(objpos(c.minX, 1, c.minZ), objpos(c.maxX, 1, c.maxZ), human);
        EXPECT_FLOAT_EQ(flag->position.x, c.x) << c.minX;
        EXPECT_FLOAT_EQ(flag->position.y, 1.0f);
        EXPECT_FLOAT_EQ(flag->position.z, c.z) << c.minX;
        ASSERT_NE(flag->node, nullptr);
        EXPECT_FLOAT_EQ(flag->node->getTranslation().x, c.x);
        EXPECT_EQ(flag->raised, 1);
        EXPECT_EQ(flag->upgradeLevel, 0);
        EXPECT_EQ(flag->refreshModel, 1);
        EXPECT_EQ(flag->owner, human);
        EXPECT_EQ(theObjectHandler->first()->object, flag);
        EXPECT_EQ(terrFlag::numFlags, before + 1);
        theObjectHandler->deleteObject(flag);
        EXPECT_EQ(terrFlag::numFlags, before);
    }
    // At a given place: as it is, lowered, at work.
    auto* placed = new terrFlag(objpos(3.2f, 0, 7.7f), computer);
    EXPECT_FLOAT_EQ(placed->position.x, 3.2f);
    EXPECT_FLOAT_EQ(placed->position.z, 7.7f);
    EXPECT_EQ(placed->raised, 0);
    EXPECT_EQ(placed->pendingState, GS_WORK);
    EXPECT_EQ(placed->owner, computer);
    EXPECT_EQ(placed->getVisibleRange(), 100.0f);
}

// ---- the model -------------------------------------------------------------------------------

TEST_F(territoryFlags, TheModelShowsHowManyRectanglesTheFlagHolds) {
    // Eight territories, of which the first three become one and the other five another. No entry
    // is left with a share count of 1, which the search for a lone one confirms.
    grid(4, 2);
    join({0, 1, 2});
    join({3, 4, 5, 6, 7});
    territory* lone = nullptr;
    for (int i = 0; i < 8; ++i)
        if (territories[i]->currentFlag->shareCount == 1)
            lone = territories[i];
    terrFlag* three = territories[0]->currentFlag;
    terrFlag* five = territories[3]->currentFlag;
    ASSERT_EQ(three->shareCount, 3);
    ASSERT_EQ(five->shareCount, 5);
    ASSERT_EQ(lone, nullptr) << "every entry is joined";
    for (terrFlag* flag : {three, five})
        flag->updateModel();
    EXPECT_EQ(modelOf(three), 235);
    // Bringing the model up to date also lifts the upgrade level to the share count, so a joined
    // flag of three starts at level 3 and has nothing left to upgrade.
    EXPECT_EQ(three->upgradeLevel, 3);
    EXPECT_EQ(modelOf(five), 237);
    EXPECT_EQ(five->refreshModel, 0);
    // The hidden home flag of a joined part keeps the dummy.
    terrFlag* hidden = territories[1]->homeFlag;
    // The refresh is asked for by hand, to show that even then a flag with no share of its own
    // does not swap the dummy for a flag model.
    hidden->refreshModel = 1;
    hidden->updateModel();
    EXPECT_EQ(modelOf(hidden), 163);
    // The new model took over the old one's links and colour and marked the cell.
    EXPECT_EQ(three->node->getData(0), reinterpret_cast<uintptr_t>(&three->nodeLink));
    EXPECT_TRUE(three->node->getOption(OX_NODE_RENDER_INFO));
    EXPECT_FALSE(three->node->getOption(OX_NODE_HIDDEN));
    // Colour indices 0 to 7 are set as palette overrides; a higher one gives -1.
    EXPECT_EQ(three->node->getPaletteOverride(),
              neutral->getColourIndex() <= 7 ? neutral->getColourIndex() : -1);
    EXPECT_EQ(cellUnder(three) & kMarkedCell, kMarkedCell);
    // The model of five stands off the box's low corner.
    const oxCVector3d& at = five->node->getTranslation();
    EXPECT_FLOAT_EQ(at.x - std::floor(at.x), 0.5f);
    EXPECT_NEAR(at.z - std::floor(at.z), 0.19f, 1e-4);
}

TEST_F(territoryFlags, TheModelFollowsTheShareCountThroughAJoin) {
    grid(2, 2);
    for (int i = 0; i < 4; ++i)
        territories[i]->currentFlag->updateModel();
    terrFlag* first = territories[0]->currentFlag;
    EXPECT_EQ(modelOf(first), 233);
    EXPECT_EQ(first->upgradeLevel, 1);
    // Taken after the first update, so it already holds the mark. The same value after the join
    // shows that the flag still stands in a marked cell and that no other bits of the cell were
    // disturbed.
    const uint32_t before = cellUnder(first);
    join({0, 1});
    first->updateModel();
    EXPECT_EQ(modelOf(first), 234);
    EXPECT_EQ(first->upgradeLevel, 2);
    EXPECT_EQ(cellUnder(first), before);
    EXPECT_EQ(modelOf(territories[1]->homeFlag), 163);
    // Brought up to date again with nothing changed: the same node stays.
    oxCNode* node = first->node;
    // The node's address is compared, not its model slot: a needless rebuild would give the same
    // slot but another node.
    first->updateModel();
    EXPECT_EQ(first->node, node);
}

TEST_F(territoryFlags, AFlagOfNoRectanglesIsHiddenAndAHiddenModelMarksNoCell) {
    // The two ways of being hidden differ. A share count of 0 hides the node but the cell is still
    // marked, while hideModel loads the model for the share count, hides it and leaves the cell
    // unmarked.
    const struct {
        int16_t share;
        int32_t hide;
        int model;
        bool hidden, marked;
    } cases[] = {{0, 0, 138, true, true},
                 {1, 1, 233, true, false},
                 {4, 0, 236, false, true},
                 // No model beyond five: the old one stays.
                 {6, 0, 138, false, true}};
    float x = 5.5f;
    for (const auto& c : cases) {
        auto* flag = new terrFlag(objpos(x, 0, 5.5f), human);
        // Each flag gets a cell of its own, at x 5, 15, 25 and 35, so a mark left by one case
        // cannot be taken for the mark of the next.
        x += 10.0f;
        flag->shareCount = c.share;
        flag->hideModel = c.hide;
        flag->updateModel();
        EXPECT_EQ(modelOf(flag), c.model) << c.share;
        EXPECT_EQ(flag->node->getOption(OX_NODE_HIDDEN), c.hidden) << c.share;
        EXPECT_EQ((cellUnder(flag) & kMarkedCell) == kMarkedCell, c.marked) << c.share;
    }
}

TEST_F(territoryFlags, MarkingACellSetsBothBitsAndSkipsCellsOffTheMap) {
    auto* flag = new terrFlag(objpos(12.5f, 0, 30.5f), human);
    // One of the two bits is set beforehand, to show that marking adds the missing one and keeps
    // both the first bit and the land value.
    cells[12 + kSide * 30] = attributeMap::kLand | 0x80000000u;
    markCellUnderObject(flag);
    EXPECT_EQ(cells[12 + kSide * 30], attributeMap::kLand | kMarkedCell);
    const std::vector<uint32_t> kept = cells;
    // Just over the edge on either side. A cast of -0.5 to int gives 0, so a check made after the
    // cast would wrongly mark column 0; 64.5 lies one row past the last.
    for (objpos off : {objpos(-0.5f, 0, 3), objpos(3, 0, float(kSide) + 0.5f)}) {
        // Only the node is moved, since marking takes the place from the node and not from the
        // flag's position.
        flag->node->setTranslation(oxCVector3d(off.x, off.y, off.z), OX_TRANSFORM_SET);
        markCellUnderObject(flag);
    }
    EXPECT_EQ(cells, kept);
    // No object is allowed and does nothing; the call just has to return.
    markCellUnderObject(nullptr);
}

// ---- damage ------------------------------------------------------------------------------------

TEST_F(territoryFlags, AShotThatUsesUpTheHealthLowersTheFlag) {
    // With a source the loss is the amount times the source's health, without one it is the amount
    // itself. So 2 x 10 takes 100 down to 80, 2 x 60 = 120 uses it up and stops at 0, and a plain
    // 30 leaves 70.
    const struct {
        const char* name;
        bool shot;
        float health, amount, damage;
        bool deadMark;
        float healthAfter;
        bool lowered;
    } cases[] = {
        {"shot, survives", true, 100, 2, 10, false, 80, false},
        {"shot, lowered", true, 100, 2, 60, false, 0, true},
        {"plain, survives", false, 100, 30, 0, false, 70, false},
        // Without a source the flag dies but stays raised.
        {"plain, used up", false, 100, 150, 0, false, 0, false},
        {"dead mark", true, 100, 2, 60, true, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* flag = new terrFlag(objpos(0, 0, 0), objpos(10, 0, 10), human);
        flag->maxHealth = 100;
        flag->health = c.health;
        flag->upgradeLevel = 2;
        if (c.deadMark)
            flag->flags |= game_object::kKilledFlag;
        // A new source for each case, because a shot that reaches a flag is marked dead and keeps
        // the flag as its target.
        bullet source(computer, c.damage);
        flag->takeDamage(c.shot ? &source : nullptr, c.amount);
        EXPECT_FLOAT_EQ(flag->health, c.healthAfter);
        EXPECT_EQ(flag->raised, c.lowered ? 0 : 1);
        EXPECT_EQ(flag->upgradeLevel, c.lowered ? 0 : 2);
        // Health used up gives the killed mark in both the shot and the plain case, but lowering,
        // the loss of the upgrade level and the destroyed state come with a shot alone.
        const bool killed = c.healthAfter == 0.0f;
        EXPECT_EQ((flag->flags & game_object::kKilledFlag) != 0, killed || c.deadMark);
        EXPECT_EQ(flag->pendingState, c.lowered ? GS_DESTROYED : 0);
        // A shot that reached a flag is spent and has it as its target.
        const bool reached = c.shot && !c.deadMark;
        EXPECT_EQ((source.flags & game_object::kDeadFlag) != 0, reached);
        EXPECT_EQ(source.target, reached ? flag->handleRecord.handle : 0);
        theObjectHandler->deleteObject(flag);
    }
}

TEST_F(territoryFlags, AboutAQuarterOfTheHitsWarnTheOwner) {
    auto* flag = new terrFlag(objpos(0, 0, 0), objpos(10, 0, 10), human);
    // 4000 hits of 1 x 1 cannot use up this health, so the flag is neither killed nor lowered,
    // which would stop the later hits from counting.
    flag->maxHealth = 1.0e9f;
    flag->health = 1.0e9f;
    // A fixed seed makes the run repeatable. With 4000 hits the share of warnings has a standard
    // deviation of about 0.007, so the tolerance of 0.03 is more than four of them.
    oxSRand(7);
    int warned = 0;
    const int hits = 4000;
    for (int i = 0; i < hits; ++i) {
        // The handle is shared by all command objects and stays set after a warning. Without the
        // reset one warning would be counted again for the hits after it.
        commandObj::lastAttackedHandle = 0;
        bullet source(computer, 1.0f);
        flag->takeDamage(&source, 1.0f);
        warned += commandObj::lastAttackedHandle == flag->handleRecord.handle ? 1 : 0;
    }
    // 8402 in 32768.
    EXPECT_NEAR(double(warned) / hits, 0.2564, 0.03);
}

// ---- orders and the upgrade test -------------------------------------------------------------

TEST_F(territoryFlags, StopGivesBackWhatARaisedFlagsUpgradePaidAndEndsARepair) {
    // Only an upgrade on a raised flag is paid back, 40 here, so 1000 credits become 1040. The
    // upgrade of a lowered flag, which is its raising, runs on despite the stop, and a stopped
    // repair returns nothing but puts the flag back to work.
    const struct {
        const char* name;
        int order;
        int kindBefore;
        bool raised;
        int kindAfter;
        float refund;
        uint16_t state;
    } cases[] = {
        {"stop upgrade, raised", ORDER_STOP, commandObjTimer::kUpgrade, true,
         commandObjTimer::kIdle, 40, 0},
        {"stop upgrade, lowered", ORDER_STOP, commandObjTimer::kUpgrade, false,
         commandObjTimer::kUpgrade, 0, 0},
        {"stop repair", ORDER_STOP, commandObjTimer::kRepair, true, commandObjTimer::kIdle, 0,
         GS_WORK},
        {"stop idle", ORDER_STOP, commandObjTimer::kIdle, true, commandObjTimer::kIdle, 0, 0},
        {"upgrade", ORDER_UPGRADE, commandObjTimer::kIdle, true, commandObjTimer::kUpgrade, 0, 0},
        {"repair", ORDER_REPAIR, commandObjTimer::kIdle, true, commandObjTimer::kRepair, 0, 0},
        {"other", ORDER_MOVE, commandObjTimer::kRepair, true, commandObjTimer::kRepair, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* flag = new terrFlag(objpos(0, 0, 0), objpos(10, 0, 10), human);
        flag->raised = c.raised ? 1 : 0;
        // The job is started first and its spent amount set afterwards, so that the start cannot
        // overwrite the 40 the refund is measured by.
        flag->timer->start(c.kindBefore, 0, 0, 0);
        flag->timer->spent = 40.0f;
        human->credits.amount = 1000.0f;
        flag->orders.add(orderPacket(c.order), 0);
        flag->executeOrder();
        EXPECT_EQ(flag->timer->kind, c.kindAfter);
        EXPECT_FLOAT_EQ(human->credits.amount, 1000.0f + c.refund);
        EXPECT_EQ(flag->pendingState, c.state);
        // Stop empties the queue; the others leave it to the queue's step.
        EXPECT_EQ(flag->orders.head == nullptr, c.order == ORDER_STOP);
        // The spent amount is cleared along with the refund, so a second stop has nothing to pay
        // out again.
        if (c.refund > 0)
            EXPECT_FLOAT_EQ(flag->timer->spent, 0.0f);
        theObjectHandler->deleteObject(flag);
    }
}

TEST_F(territoryFlags, AFlagCanBeUpgradedOnlyRaisedWholeIdleAndBelowItsShareCount) {
    // The first row meets all the conditions and each later row breaks one of them, so a wrong
    // answer names the condition at fault.
    const struct {
        const char* name;
        int kind;
        bool raised;
        float health;
        int level;
        bool answer;
    } cases[] = {
        {"idle, whole, below", commandObjTimer::kIdle, true, 100, 1, true},
        {"upgrading", commandObjTimer::kUpgrade, true, 100, 1, false},
        {"repairing", commandObjTimer::kRepair, true, 100, 1, false},
        {"selling", commandObjTimer::kSell, true, 100, 1, false},
        {"lowered", commandObjTimer::kIdle, false, 100, 1, false},
        {"damaged", commandObjTimer::kIdle, true, 99, 1, false},
        {"at the share count", commandObjTimer::kIdle, true, 100, 3, false},
    };
    auto* flag = new terrFlag(objpos(0, 0, 0), objpos(10, 0, 10), human);
    flag->shareCount = 3;
    flag->maxHealth = 100;
    for (const auto& c : cases) {
        // The one flag serves all the rows, so each field a row depends on is written again and
        // nothing carries over from the row before.
        flag->timer->kind = c.kind;
        flag->raised = c.raised ? 1 : 0;
        flag->health = c.health;
        flag->upgradeLevel = c.level;
        EXPECT_EQ(flag->canUpgrade(), c.answer) << c.name;
    }
}

TEST_F(territoryFlags, AShotDownFlagOfThreeIsRaisedByAnUpgradeAndTakesTwoMore) {
    grid(3, 1);
    join({0, 1, 2});
    terrFlag* flag = territories[0]->currentFlag;
    flag->setOwner(human);
    flag->updateModel();
    flag->maxHealth = 100.0f;
    flag->health = 100.0f;
    // The model update has just set the level to the share count of 3, and a flag at its share
    // count takes no upgrade.
    EXPECT_FALSE(flag->canUpgrade()) << "right after the level load";
    // One point more than the full health, times an amount of 1, is enough to lower the flag with
    // a single shot.
    bullet source(computer, flag->getMaxHealth() + 1.0f);
    flag->takeDamage(&source, 1.0f);
    ASSERT_EQ(flag->raised, 0);
    // The re-raising costs nothing.
    flag->orders.add(orderPacket(ORDER_UPGRADE), 0);
    flag->executeOrder();
    // Read after the order has been carried out, since the duration is that of the job the order
    // started. The extra 1 keeps the budget above zero, so the raising ends in one update.
    human->workBudget = float(flag->timer->getDuration(true) + 1);
    human->credits.amount = 500.0f;
    flag->update();
    EXPECT_EQ(flag->raised, 1);
    // The flag comes back at level 1, not at the 3 it had, so two upgrades are left to buy.
    EXPECT_EQ(flag->upgradeLevel, 1);
    EXPECT_FLOAT_EQ(human->credits.amount, 500.0f);
    EXPECT_EQ(flag->timer->kind, commandObjTimer::kIdle);
    EXPECT_FALSE(flag->canUpgrade()) << "still without health";
    // Raising does not restore health, and canUpgrade wants a whole flag, so the test heals it by
    // hand.
    flag->health = 100.0f;
    int upgrades = 0;
    // Goes from level 1 to 2 to 3 and then canUpgrade says no. The limit of 5 ends the loop if the
    // level ever fails to rise.
    while (flag->canUpgrade() && upgrades < 5) {
        flag->orders.add(orderPacket(ORDER_UPGRADE), 0);
        flag->executeOrder();
        runFrames(*flag, 2);
        ++upgrades;
    }
    EXPECT_EQ(upgrades, 2);
    EXPECT_EQ(flag->upgradeLevel, 3);
}

// ---- the frame step ----------------------------------------------------------------------------

TEST_F(territoryFlags, TheFrameStepTakesTheStateFollowsThePointerAndTellsTheComputerPlayer) {
    jxtest::testPointer pointer;
    auto* flag = new terrFlag(objpos(0, 0, 0), objpos(10, 0, 10), computer);
    flag->shareCount = 1;
    // setState only leaves the state pending. The next update moves it into state and stateCopy
    // and clears the pending one.
    flag->setState(GS_WORK, "test", 1);
    // The selection pass found the flag under the pointer.
    flag->nodeLink.inSelectionBox = 1;
    EXPECT_EQ(flag->update(), 0);
    EXPECT_EQ(flag->state, GS_WORK);
    EXPECT_EQ(flag->stateCopy, GS_WORK);
    EXPECT_EQ(flag->pendingState, 0);
    EXPECT_NE(flag->flags & game_object::kKeptFlag, 0u);
    EXPECT_EQ(terrFlag::hoveredFlag, flag);
    // The hovered flag is shared by all flags, so the flag that set it must give it up on its next
    // update once the pointer has left.
    flag->nodeLink.inSelectionBox = 0;
    flag->update();
    EXPECT_EQ(terrFlag::hoveredFlag, nullptr);

    // An upgrade the computer player ordered: it hears of the completion once.
    territory* land = new territory(objpos(20, 0, 20), objpos(30, 0, 30));
    flag->attachedTerritory = land;
    auto* manager = new aiResourceManager(computer);
    computer->setResourceManager(manager);
    manager->requestFlagUpgrade(flag);
    ASSERT_EQ(manager->getTerritoryUpgrades(flag), 1);
    EXPECT_EQ(flag->aiUpgrade, 1);
    flag->timer->start(commandObjTimer::kUpgrade, 0, 0, 0);
    // The upgrade ends on the first frame. The two frames after it would show a completion
    // reported again, as the count and the value total must both stay at 0.
    runFrames(*flag, 3);
    EXPECT_EQ(manager->getTerritoryUpgrades(flag), 0);
    EXPECT_EQ(manager->table(resourceTable::kUpgrades)->valueTotal, 0);
    EXPECT_EQ(flag->aiUpgrade, 0);
    flag->attachedTerritory = nullptr;
    // The player keeps only a pointer to the manager, so it is cleared right after the delete;
    // TearDown deletes the player later.
    delete computer->getResourceManager();
    computer->setResourceManager(nullptr);

    // A hidden home flag does nothing more than the base step.
    flag->shareCount = 0;
    flag->setState(GS_DESTROYED, "test", 2);
    flag->update();
    EXPECT_EQ(flag->pendingState, GS_DESTROYED);
    // The dead mark takes the flag out of the selectable objects.
    flag->shareCount = 1;
    flag->flags |= game_object::kKilledFlag;
    flag->update();
    EXPECT_EQ(flag->selection.flags & jxselect::kMarked, 0);
}

// ---- the flag list and the searches ------------------------------------------------------------

TEST_F(territoryFlags, TheListHoldsTheLiveFlagsWithoutTheDeadMarkAndFindsTheNearest) {
    auto* a = new terrFlag(objpos(10, 0, 10), human);
    auto* b = new terrFlag(objpos(30, 0, 10), computer);
    auto* hidden = new terrFlag(objpos(50, 0, 50), computer);
    auto* c = new terrFlag(objpos(20, 0, 40), computer);
    hidden->flags |= game_object::kKilledFlag;
    terrFlag::buildFlagList();
    // Live-object order: the last made first.
    ASSERT_EQ(terrFlag::flagList.size(), 4u);
    EXPECT_EQ(terrFlag::flagList[0], c);
    EXPECT_EQ(terrFlag::flagList[1], b);
    EXPECT_EQ(terrFlag::flagList[2], a);
    EXPECT_EQ(terrFlag::flagList[3], nullptr);
    EXPECT_EQ(b->listIndex, 1);
    EXPECT_EQ(hidden->listIndex, -1);

    jxtest::testSob unit(human, kTank);
    // From here b is 2 and 10 away, a root of 104, a is 18 and 10 away, a root of 424, and c is 8
    // and 20 away, a root of 464. Both b and c belong to the enemy, so c is the answer once b is
    // gone.
    unit.position = objpos(28, 0, 20);
    float distance = 0;
    // The flags searched are those of the player number passed in, not those of the unit's owner:
    // a human unit asks here for the computer's flags.
    EXPECT_EQ(terrFlag::findNearestOwnFlag(&unit, computer->getPlayerNumber(), distance), b);
    EXPECT_FLOAT_EQ(distance, std::sqrt(4.0f + 100.0f));
    EXPECT_EQ(terrFlag::findNearestEnemyFlag(&unit, distance), b);
    EXPECT_EQ(terrFlag::findNearestOwnFlag(&unit, human->getPlayerNumber(), distance), a);
    EXPECT_FLOAT_EQ(distance, std::sqrt(324.0f + 100.0f));
    EXPECT_EQ(terrFlag::findNearestOwnFlag(&unit, 7, distance), nullptr);
    // A destroyed flag leaves its place empty.
    theObjectHandler->deleteObject(b);
    EXPECT_EQ(terrFlag::flagList[1], nullptr);
    EXPECT_EQ(terrFlag::findNearestEnemyFlag(&unit, distance), c);
}

TEST_F(territoryFlags, AUnitStandsOnTheCircleRoundTheFlagStartingOnItsOwnSide) {
    const objpos at(20.5f, 0, 20.5f);
    auto* flag = new terrFlag(at, human);
    jxtest::testSob unit(computer, kTank);
    // East of the flag: the circle is walked from 90 degrees in steps of 15.
    unit.position = objpos(30, 0, 20.5f);
    // Turns degrees into radians. Headings count from the z axis towards the x axis, so x goes
    // with the sine and z with the cosine.
    auto degrees = [](float a) { return double(a) * 3.14159265358979323846 / 180.0; };
    struct Cell {
        int x, z;
    };
    // The circle has a radius of 1. With cell 21, 20 blocked, 135 degrees is the first free place,
    // at about 21.21, 19.79. Blocking cell 21, 19 as well rules out 135 and 150, and 165 falls in
    // cell 20, 19.
    const struct {
        std::vector<Cell> blocked; // {-1, -1}: every cell
        bool found;
        float heading;
    } cases[] = {{{}, true, 90},
                 // 90, 105 and 120 degrees fall in one cell.
                 {{{21, 20}}, true, 135},
                 {{{21, 20}, {21, 19}}, true, 165},
                 {{{-1, -1}}, false, 0}};
    for (const auto& c : cases) {
        // Clears the blocks of the case before. The size does not change, so the storage stays and
        // the map goes on reading it.
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        for (const Cell& b : c.blocked) {
            if (b.x < 0)
                cells.assign(cells.size(), attributeMap::kLand | 0x80000000u);
            else
                cells[size_t(b.x + kSide * b.z)] |= 0x80000000u;
        }
        objpos out;
        EXPECT_EQ(flag->findStandPosition(out, &unit), c.found) << c.heading;
        if (c.found) {
            EXPECT_NEAR(out.x, at.x + std::sin(degrees(c.heading)), 1e-4) << c.heading;
            EXPECT_NEAR(out.z, at.z + std::cos(degrees(c.heading)), 1e-4) << c.heading;
        } else {
            // With no free place the search returns false but still fills in the point at heading
            // 0, one unit along z, and the approach position below is that same point.
            EXPECT_FLOAT_EQ(out.x, at.x);
            EXPECT_FLOAT_EQ(out.z, at.z + 1.0f);
        }
        const objpos approach = flag->getApproachPosition(&unit);
        EXPECT_FLOAT_EQ(approach.x, out.x);
        EXPECT_FLOAT_EQ(approach.z, out.z);
    }
    // Taken by another unit: busy.
    EXPECT_FALSE(flag->isBusy());
    flag->takerHandle = unit.handleRecord.handle;
    EXPECT_TRUE(flag->isBusy());
}

// ---- the saved form ----------------------------------------------------------------------------

// A saved game's world (players, then the live objects with the flags and, through them, the
// territories) read back into an emptied game.
bool reloadFlags(const std::vector<unsigned char>& bytes, std::string& error) {
    // The territories are not cleared by the reload itself, so the old ones go first.
    resetTerritories();
    return jxtest::reloadWorld(bytes, &error);
}

// Flags whose models the ground seated after their places were read, one with a model refresh
// pending, one hidden and one see-through: read back, they write the very bytes they were read
// from.
TEST_F(territoryFlags, ReadBackFlagsWriteTheBytesTheyWereReadFrom) {
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    grid(3, 1);
    terrFlag::buildFlagList();
    for (int i = 0; i < 3; ++i) {
        terrFlag* flag = territories[i]->currentFlag;
        flag->updateModel();
        ASSERT_NE(flag->getNode(), nullptr);
        // Raises the node alone and leaves the flag's position as it was, so the saved form has to
        // carry the node's height separately.
        flag->getNode()->setTranslation(OX_AXIS_Y, 9.78f, OX_TRANSFORM_SET);
    }
    territories[0]->currentFlag->refreshModel = 1;
    territories[1]->currentFlag->getNode()->setOption(OX_NODE_HIDDEN);
    territories[2]->currentFlag->setOpacity(0.3f);
    const std::vector<unsigned char> bytes = jxtest::saveWorld();
    std::string error;
    ASSERT_TRUE(reloadFlags(bytes, error)) << error;
    EXPECT_TRUE(jxtest::saveWorld() == bytes) << "the read flags write other bytes";
}

TEST_F(territoryFlags, AnArchiveRoundTripRemakesTheModelAndABadValueFailsTheRead) {
    // The players are read anew: no team may point at the old ones.
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    grid(3, 1);
    join({0, 1});
    terrFlag::buildFlagList();
    for (int i = 0; i < 3; ++i)
        territories[i]->currentFlag->updateModel();
    territories[2]->currentFlag->raised = 0;
    territories[2]->currentFlag->takerHandle = 77;
    // The flags stand where the ground seated them; the remade models stand there too.
    const float heights[3] = {9.78f, 9.78f, 2.5f};
    for (int i = 0; i < 3; ++i) {
        oxCNode* n = territories[i]->currentFlag->getNode();
        ASSERT_NE(n, nullptr);
        n->setTranslation(OX_AXIS_Y, heights[i], OX_TRANSFORM_SET);
    }
    // Copied by value, because the reload destroys the nodes these come from.
    const oxCVector3d jointAt = territories[0]->currentFlag->getNode()->getTranslation();
    const oxCVector3d loneAt = territories[2]->currentFlag->getNode()->getTranslation();
    const std::vector<unsigned char> bytes = jxtest::saveWorld();

    std::string error;
    ASSERT_TRUE(reloadFlags(bytes, error)) << error;
    // The joined pair counts as one territory, so three entries give 2, although the table is
    // still indexed by 0 to 2.
    EXPECT_EQ(numTerritories, 2);
    EXPECT_EQ(numJoinedTerritories, 1);
    ASSERT_NE(territories[0], nullptr);
    terrFlag* joined = territories[0]->currentFlag;
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(territories[1]->currentFlag, joined);
    EXPECT_EQ(joined->shareCount, 2);
    EXPECT_EQ(modelOf(joined), 234);
    terrFlag* lone = territories[2]->currentFlag;
    EXPECT_EQ(modelOf(lone), 233);
    EXPECT_EQ(joined->getNode()->getTranslation(), jointAt);
    EXPECT_EQ(lone->getNode()->getTranslation(), loneAt);
    EXPECT_EQ(lone->raised, 0);
    EXPECT_EQ(lone->takerHandle, 77);
    EXPECT_EQ(lone->attachedTerritory, territories[2]);
    EXPECT_EQ(terrFlag::flagList.size(), 3u);
    EXPECT_EQ(terrFlag::flagList[size_t(lone->listIndex)], lone);

    // Values that index tables are checked.
    const struct {
        const char* name;
        int16_t share;
        int32_t index;
        uint8_t raised;
    } bad[] = {{"share count", 300, 0, 1},
               {"negative share", -2, 0, 1},
               {"list index", 1, 9, 1},
               {"raised", 1, 0, 5}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        resetTerritories();
        grid(1, 1);
        terrFlag::buildFlagList();
        terrFlag* flag = territories[0]->currentFlag;
        flag->shareCount = c.share;
        flag->listIndex = c.index;
        flag->raised = c.raised;
        const std::vector<unsigned char> badBytes = jxtest::saveWorld();
        // Saving writes the bad value without complaint. The live flag gets a valid count back
        // before reloadFlags takes the territories down, so only the bytes are bad.
        flag->shareCount = 1;
        EXPECT_FALSE(reloadFlags(badBytes, error));
        EXPECT_NE(error.find("terrFlag"), std::string::npos) << error;
        // The territories read before the failure keep no flag the read deleted.
        for (territory* t : territories)
            if (t)
                EXPECT_EQ(t->currentFlag, nullptr);
    }
}

} // namespace
