// The plays that belong to game objects. Voice lines and the advisor's announcements are speech
// rows: which row a line asked for shows as the row's rate-limit stamp, whether or not a sound
// device is open (the loader thread plays it). Effects for objects and the type responses are
// played on the sound system in manual mode: which sample, at which volume, where, and which
// rate limit refuses them.
#include "ai/effectiveness.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "audio/voicelines.h"
#include "catalogue/objinfo.h"
#include "gui/gameoptions.h"
#include "neterror.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/teams.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/silentsfx.h"
#include "tests/support/testsob.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include "helpers/testutil.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

class testBuilding : public commandObj {
  public:
    using commandObj::commandObj;
    int executeOrder() override { return 0; }
};

// The world object that stands for a player's advisor; the test says whether it is infected.
class advisorObject : public commandObj {
  public:
    using commandObj::commandObj;
    int executeOrder() override { return 0; }
    bool isInfected() override { return infected; }
    bool infected = false;
};

// Game objects of the local player ("us"), its ally and an enemy, on the fixed 66 ms clock step
// (as a recorded game runs), with no sound device unless a test opens one.
class objectSounds : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The working folder is <dir>/bin, so that the game's "..\" folders land in the test's.
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::current_path(dir / "bin");
        // The table files this machine's player without owning it.
        cJxGamePlayers::setPlayer(&us, 1);
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        gameClock.update(true);
    }
    void TearDown() override {
        us.setAdvisorHandle(0);
        advisorMade.reset();
        cJxGamePlayers::removePlayer(&us);
        theSoundSystem.shutdown();
        sndSetOptions(sndOptions());
        TempDirTest::TearDown();
    }

    // The type answers with these sounds (ids by response kind) in the voice class.
    void giveSounds(int type, int32_t voiceClass, std::vector<uint32_t> ids = {}) {
        responseSounds& s = sounds.emplace_back();
        for (size_t kind = 0; kind < 7; ++kind)
            s.ids[kind] = kind < ids.size() ? ids[kind] : 0;
        s.voiceSet = voiceClass;
        objectInfoTable[type]->sounds = &s;
    }

    // A unit of the type and voice class (a hero with a hero index); it has a handle (made
    // with it).
    std::unique_ptr<sob> unit(int type, int32_t voiceClass, int32_t heroIndex = -1,
                              player* owner = nullptr) {
        giveSounds(type, voiceClass);
        auto made = std::make_unique<jxtest::testSob>(owner ? owner : &us, type);
        made->heroIndex = heroIndex;
        return made;
    }
    std::unique_ptr<testBuilding> building(int type, player* owner) {
        auto made = std::make_unique<testBuilding>(owner, type);
        return made;
    }

    static void advanceTo(int64_t ms) {
        while (gameClock.getTime() < ms)
            gameClock.update(true);
    }

    // Forgets which rows were asked for and every shared stamp.
    static void forget() {
        resetSpeechStamps();
        for (int64_t& stamp : sfxAnnouncementStamps)
            stamp = 0;
    }
    static std::vector<int32_t> askedRows() {
        std::vector<int32_t> rows;
        for (int32_t row = 1; row < kSfxRows; ++row)
            if (sfxTable[row].nextTime != 0)
                rows.push_back(row);
        return rows;
    }
    // Since the last forget exactly one row of the id (a row, or a member of a group) was asked
    // for; nothing at all for 0 or a group that holds only row 0.
    static testing::AssertionResult asked(int32_t id) {
        const std::vector<int32_t> rows = askedRows();
        std::vector<int32_t> members = {id};
        if (id & kSfxGroupBit) {
            int n = 0;
            const int32_t* group = sfxGroupMembers(id, &n);
            members.assign(group, group + n);
        }
        members.erase(std::remove(members.begin(), members.end(), 0), members.end());
        if (members.empty() && rows.empty())
            return testing::AssertionSuccess();
        if (rows.size() == 1 && std::find(members.begin(), members.end(), rows[0]) != members.end())
            return testing::AssertionSuccess();
        testing::AssertionResult fault = testing::AssertionFailure();
        fault << "asked for rows {";
        for (int32_t row : rows)
            fault << " " << row;
        char wanted[16];
        std::snprintf(wanted, sizeof wanted, "%#x", unsigned(id));
        return fault << " } instead of one of " << wanted;
    }

    CTeam ours, theirs;
    player us{1, &ours, 1}, ally{2, &ours, 2}, enemy{3, &theirs, 3};
    // The local player's advisor object, made when a test first asks for it.
    advisorObject& advisor() {
        if (!advisorMade) {
            advisorMade = std::make_unique<advisorObject>(&us, 36);
            us.setAdvisorHandle(advisorMade->handleRecord.handle);
        }
        return *advisorMade;
    }
    std::unique_ptr<advisorObject> advisorMade;
    std::deque<responseSounds> sounds;
};

using voiceLines = objectSounds;

TEST_F(voiceLines, OrdinaryUnitsSpeakByTheirVoiceClass) {
    enum Line { Select, Attacked, Acknowledge, UnderAttack, Kill, Victory, Defeat };
    const struct {
        Line line;
        int32_t voiceClass;
        int32_t id;
    } cases[] = {
        {Attacked, 1, 0x8014},    {Attacked, 6, 0x8015},    {Attacked, 9, 0x8013},
        {Attacked, 11, 0x8013},   {Attacked, 12, 0x8016},   {Attacked, 0, 0},
        {Attacked, 13, 0},        {Acknowledge, 4, 0x8020}, {Acknowledge, 5, 0x8021},
        {UnderAttack, 1, 0x8026}, {UnderAttack, 7, 0x8027}, {Kill, 1, 0x8029},
        {Kill, 2, 0x8032},        {Kill, 4, 0x802d},        {Kill, 6, 0x8031},
        {Kill, 8, 0x8033},        {Kill, 10, 0x8030},       {Kill, 11, 0x802c},
        {Kill, 5, 0x802a},        {Victory, 5, 0x8038},     {Victory, 1, 0x8037},
        {Defeat, 8, 0x803b},      {Defeat, 12, 0x803c},     {Select, 3, 0x8003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ", class " << c.voiceClass);
        forget();
        auto speaker = unit(12, c.voiceClass);
        // The selection is the type's own response of kind 2.
        giveSounds(12, c.voiceClass, {0, 0, 0x8003});
        auto victim = unit(1, 1, -1, &enemy);
        switch (c.line) {
        case Select:
            speaker->playSelectResponse();
            break;
        case Attacked:
            speaker->sayAttacked();
            break;
        case Acknowledge:
            playAcknowledge(speaker.get(), nullptr);
            break;
        case UnderAttack:
            speaker->sayUnderAttack();
            break;
        case Kill:
            announceKill(speaker.get(), victim.get());
            break;
        case Victory:
            speaker->sayVictoryRemark();
            break;
        case Defeat:
            speaker->sayDefeatRemark();
            break;
        }
        EXPECT_TRUE(asked(c.id));
    }
}

TEST_F(voiceLines, HeroesSpeakFromTheirOwnBank) {
    enum Line { Select, Attacked, Acknowledge, UnderAttack, Kill, Idle, Victory, Defeat };
    const struct {
        int32_t voiceSet;
        Line line;
        int32_t id;
    } cases[] = {
        {9, Select, 0x8053},
        {9, Attacked, 0x8054},
        {9, Acknowledge, 0x8055},
        {9, UnderAttack, 0x8056},
        {9, Kill, 0x8058},
        {9, Idle, 0x8059},
        {9, Victory, 0x805a},
        {9, Defeat, 0x805b},
        {0, Select, 0x804a},
        {0, Defeat, 0x8052},
        {7, Kill, 0x8061},
        {2, Attacked, 0x8066},
        {8, Victory, 0x8075},
        {4, Acknowledge, 0x8079},
        // A hero without a bank says nothing.
        {1, Select, 0},
        {3, Attacked, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "voice set " << c.voiceSet << ", line " << c.line);
        forget();
        auto hero = unit(2, 2, c.voiceSet);
        auto victim = unit(1, 1, -1, &enemy);
        switch (c.line) {
        case Select:
            hero->playSelectResponse();
            break;
        case Attacked:
            hero->sayAttacked();
            break;
        case Acknowledge:
            // A target does not change a hero's words.
            playAcknowledge(hero.get(), victim.get());
            break;
        case UnderAttack:
            hero->sayUnderAttack();
            break;
        case Kill:
            announceKill(hero.get(), victim.get());
            break;
        case Idle:
            hero->sayIdle();
            break;
        case Victory:
            hero->sayVictoryRemark();
            break;
        case Defeat:
            hero->sayDefeatRemark();
            break;
        }
        EXPECT_TRUE(asked(c.id));
    }
}

// The threat is the strength of the enemies within 10 of the target over the selection's, each
// by its type's average effectiveness and its share of health: here the selection is one healthy
// robot and the only enemy near the target is the target, a robot of the same type, so the
// threat is the target's share of health (powers of two keep the shares exact).
TEST_F(voiceLines, AnAcknowledgementOnATargetWeighsTheThreatThere) {
    ObjectMap grid(16, 256.0f);
    theObjectMap = &grid;
    struct unset {
        ~unset() { theObjectMap = nullptr; }
    } gridGoesLast;
    buildEffectivenessMatrix();
    ASSERT_GT(getTypeEffectivenessAverage(1), 0.0f);
    auto chosen = unit(1, 1);
    chosen->maxHealth = chosen->health = 128.0f;
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(uint32_t(chosen->handleRecord.handle));
    const struct {
        int32_t voiceClass;
        float targetHealth; // of 128
        int32_t id;
    } cases[] = {
        {1, 128.0f / 3, 0x801d},
        {1, 128.0f / 5, 0x8020},
        {1, 32.0f, 0x8020}, // a quarter is not above a quarter
        {4, 128.0f / 3, 0x801d},
        {5, 128.0f / 3, 0x801e},
        {9, 0.0f, 0x8022},
        // Some classes have their own line whatever the threat.
        {2, 128.0f, 0x8017},
        {3, 128.0f, 0x8018},
        {6, 128.0f, 0x8019},
        {8, 128.0f, 0x801a},
        {10, 128.0f, 0x801b},
        {11, 128.0f, 0x801c},
        // Without a voice class nothing is said.
        {0, 128.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "class " << c.voiceClass << ", health " << c.targetHealth);
        forget();
        auto speaker = unit(12, c.voiceClass);
        auto target = unit(1, 1, -1, &enemy);
        target->position = objpos(40.0f, 0.0f, 70.0f);
        target->maxHealth = 128.0f;
        target->health = c.targetHealth;
        grid.move(target.get());
        EXPECT_NEAR(getSelectionThreatRatio(target->position), c.targetHealth / 128.0f, 1e-6);
        playAcknowledge(speaker.get(), target.get());
        EXPECT_TRUE(asked(c.id));
    }
    // An empty selection weighs nothing.
    commandObj::selectionList.count = 0;
    EXPECT_EQ(getSelectionThreatRatio(objpos(40.0f, 0.0f, 70.0f)), 0.0f);
}

TEST_F(voiceLines, UnderAttackTheAdvisorNamesCentresAndNumberedGroups) {
    const struct {
        int type;
        int32_t group;
        bool advisorInfected;
        int32_t id;
    } cases[] = {
        {36, -1, false, 563},   {36, 4, false, 563},  {1, 3, false, 452},
        {1, 9, false, 458},     {1, 1, false, 450},   {1, 0, false, 0x8026},
        {1, -1, false, 0x8026}, {1, 3, true, 0x8026}, {36, -1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", group " << c.group
                                        << (c.advisorInfected ? ", infected" : ""));
        forget();
        advisor().infected = c.advisorInfected;
        std::unique_ptr<commandObj> attacked;
        if (c.type == 36)
            attacked = building(36, &us);
        else
            attacked = unit(c.type, 1);
        for (oxCList<uint32_t>& group : commandObj::controlGroups)
            group.count = 0;
        attacked->groupNumber = c.group;
        if (c.group >= 0)
            commandObj::controlGroups[c.group].add(uint32_t(attacked->handleRecord.handle));
        attacked->sayUnderAttack();
        EXPECT_TRUE(asked(c.id));
        EXPECT_EQ(sfxAnnouncementStamps[0], gameClock.getTime() + 15000);
    }
}

TEST_F(voiceLines, FrequentLinesKeepTheirDistance) {
    auto light = unit(11, 1);
    auto hero = unit(2, 2, 9);
    auto victim = unit(1, 1, -1, &enemy);
    const struct {
        const char* what;
        std::function<void()> say;
        int stamp;
        int64_t spacing; // -1: none
        int32_t id;
    } cases[] = {
        {"under attack", [&] { light->sayUnderAttack(); }, 0, 15000, 0x8026},
        {"an ordinary kill", [&] { announceKill(light.get(), victim.get()); }, 1, 15000, 0x8029},
        {"a hero's kill", [&] { announceKill(hero.get(), victim.get()); }, 1, -1, 0x8058},
        {"a hero idles", [&] { hero->sayIdle(); }, 2, -1, 0x8059},
        {"a remark", [&] { hero->sayVictoryRemark(); }, 3, 500, 0x805a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forget();
        c.say();
        ASSERT_TRUE(asked(c.id));
        const int64_t said = gameClock.getTime();
        if (c.spacing >= 0)
            EXPECT_EQ(sfxAnnouncementStamps[c.stamp], said + c.spacing);
        else
            EXPECT_EQ(sfxAnnouncementStamps[c.stamp], 0);
        // Asked again just before the stamp, and at it.
        const int64_t spacing = c.spacing >= 0 ? c.spacing : 66;
        while (gameClock.getTime() + 66 < said + spacing)
            gameClock.update(true);
        resetSpeechStamps();
        c.say();
        EXPECT_TRUE(asked(c.spacing >= 0 ? 0 : c.id)) << "early";
        advanceTo(said + spacing);
        resetSpeechStamps();
        c.say();
        EXPECT_TRUE(asked(c.id)) << "on time";
    }
}

TEST_F(voiceLines, TheAdvisorNamesTheEnemyBuildingsAShooterDestroyed) {
    const struct {
        int victimType;
        player* victimOwner;
        int32_t id;
    } cases[] = {
        {32, &enemy, 513},
        {33, &enemy, 517},
        {34, &enemy, 519},
        {35, &enemy, 515},
        {36, &enemy, 511},
        {37, &enemy, 523},
        {38, &enemy, 525},
        {44, &enemy, 527},
        {47, &enemy, 521},
        {49, &enemy, 529},
        {51, &enemy, 533},
        // Other enemy buildings and flags, and buildings that are not an enemy's: the shooter.
        {39, &enemy, 0x8029},
        {138, &enemy, 0x8029},
        {36, &ally, 0x8029},
        {36, &us, 0x8029},
        {36, nullptr, 0x8029},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "victim " << c.victimType);
        forget();
        auto shooter = unit(11, 1);
        testBuilding victim(c.victimOwner, c.victimType);
        announceKill(shooter.get(), &victim);
        EXPECT_TRUE(asked(c.id));
        // Only the shooter's own line starts the kill stamp.
        EXPECT_EQ(sfxAnnouncementStamps[1] != 0, c.id == 0x8029);
    }
    // While the advisor keeps quiet, the building's row is not replaced by the shooter's line.
    forget();
    advisor().infected = true;
    auto shooter = unit(11, 1);
    testBuilding centre(&enemy, 36);
    announceKill(shooter.get(), &centre);
    EXPECT_TRUE(asked(0));
    announceKill(nullptr, &centre);
    announceKill(shooter.get(), nullptr);
    EXPECT_TRUE(asked(0));
}

TEST_F(voiceLines, TheAdvisorAnnouncesWhatTheLocalPlayerCompleted) {
    const struct {
        int type;
        int32_t id;
    } cases[] = {
        {1, 347},  {9, 347},  {10, 346}, {19, 346}, {20, 384}, {26, 384}, {27, 387}, {28, 385},
        {29, 385}, {30, 386}, {31, 386}, {33, 376}, {38, 376}, {39, 361}, {42, 361}, {43, 376},
        {51, 376}, {52, 348}, {56, 348}, {57, 376}, {70, 376}, {0, 373},  {76, 373}, {138, 373},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        forget();
        announceUnitComplete(c.type, &us, nullptr);
        EXPECT_TRUE(asked(c.id));
        // Another player's is not announced.
        forget();
        announceUnitComplete(c.type, &enemy, nullptr);
        EXPECT_TRUE(asked(0));
    }
    // A radar: the advisor's radar group (its effect row needs a sound device to load).
    forget();
    testBuilding radar(&us, 32);
    announceUnitComplete(32, &us, &radar);
    EXPECT_TRUE(asked(0x8046));
}

TEST_F(voiceLines, TheAdvisorAnnouncesWhatTheLocalPlayerGained) {
    const struct {
        int type;
        player* oldOwner;
        int32_t id;
    } cases[] = {
        // Taken from an enemy.
        {32, &enemy, 539},
        {33, &enemy, 543},
        {34, &enemy, 545},
        {35, &enemy, 541},
        {36, &enemy, 537},
        {37, &enemy, 549},
        {38, &enemy, 551},
        {44, &enemy, 553},
        {47, &enemy, 547},
        {49, &enemy, 555},
        {51, &enemy, 559},
        {39, &enemy, 415},
        {138, &enemy, 415},
        {60, &enemy, 415},
        // Vehicles whoever had them, and buildings from the neutral player or an ally.
        {10, &enemy, 412},
        {19, nullptr, 412},
        {20, &ally, 416},
        {26, &enemy, 416},
        {27, &enemy, 418},
        {28, &enemy, 420},
        {29, nullptr, 420},
        {30, &enemy, 417},
        {31, &enemy, 417},
        {32, nullptr, 0x8046},
        {52, &ally, 411},
        {56, nullptr, 411},
        {36, &ally, 415},
        {138, nullptr, 415},
        {1, &enemy, 0},
        {9, nullptr, 0},
        {76, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        forget();
        testBuilding object(&us, c.type);
        announceStructureEvent(c.type, &us, &object, c.oldOwner);
        EXPECT_TRUE(asked(c.id));
        // What another player gains is not announced.
        forget();
        announceStructureEvent(c.type, &ally, &object, c.oldOwner);
        EXPECT_TRUE(asked(0));
    }
    cJxGamePlayers::setLocalPlayer(0);
    forget();
    announceStructureEvent(36, &us, nullptr, &enemy);
    announceUnitComplete(36, &us, nullptr);
    EXPECT_TRUE(asked(0));
}

TEST_F(voiceLines, ResultRemarksGoRoundTheObjectsOneAtATime) {
    auto medium = unit(12, 6); // victory 0x8038, defeat 0x803b
    auto hero = unit(2, 2, 9); // victory 0x805a, defeat 0x805b
    auto quiet = unit(11, 1);  // light voices have no remarks
    ASSERT_LT(medium->handleRecord.handle & 0xFFF, hero->handleRecord.handle & 0xFFF);
    // No result, no remark.
    playResultRemarks();
    EXPECT_TRUE(asked(0));
    for (int32_t result : {1, 2}) {
        SCOPED_TRACE(result == 1 ? "won" : "lost");
        cJx::setResultShown(result);
        const int32_t mediumLine = result == 1 ? 0x8038 : 0x803b;
        const int32_t heroLine = result == 1 ? 0x805a : 0x805b;
        // Three frames in which the stamp allows a remark: each object in turn, round again.
        std::vector<int32_t> heard;
        for (int frame = 0; frame < 6; ++frame) {
            forget();
            playResultRemarks();
            if (asked(mediumLine) && !askedRows().empty())
                heard.push_back(mediumLine);
            else if (asked(heroLine) && !askedRows().empty())
                heard.push_back(heroLine);
            else
                heard.push_back(0);
        }
        ASSERT_EQ(heard.size(), 6u);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), mediumLine), 2);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), heroLine), 2);
        for (size_t i = 3; i < heard.size(); ++i)
            EXPECT_EQ(heard[i], heard[i - 3]) << i;
        // A remark holds the next one back for 500 ms.
        forget();
        playResultRemarks();
        EXPECT_EQ(sfxAnnouncementStamps[3], gameClock.getTime() + 500);
        resetSpeechStamps();
        for (int frame = 0; frame < 3; ++frame)
            playResultRemarks();
        EXPECT_TRUE(asked(0));
    }
}

TEST_F(voiceLines, AnAcknowledgedMoveAnswersOnceAndLosesItsFlagWithOrWithoutSound) {
    const struct {
        int32_t orderType;
        bool flag;
        bool local;
        bool device;
        bool cleared;
        bool answers;
    } cases[] = {
        {ORDER_MOVE, true, true, false, true, true},
        {ORDER_GRAB_FLAG, true, true, false, true, true},
        {ORDER_MOVE, true, true, true, true, true},
        {ORDER_MOVE, true, false, false, true, false},
        {ORDER_MOVE, true, false, true, true, false},
        {ORDER_MOVE, false, true, false, false, false},
        {ORDER_ATTACK, true, true, false, false, false},
        {ORDER_BUILD, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "order " << c.orderType << (c.flag ? " flagged" : "")
                     << (c.local ? " local" : "") << (c.device ? " with sound" : ""));
        forget();
        if (c.device) {
            sndOptions options;
            options.manual = true;
            sndSetOptions(options);
            ASSERT_TRUE(theSoundSystem.init(nullptr));
        }
        auto mover = unit(11, 1, -1, c.local ? &us : &enemy);
        order* current = mover->orders.add(orderPacket(c.orderType), c.flag ? ORDER_ADD_MARK80 : 0);
        ASSERT_NE(current, nullptr);
        ASSERT_EQ((current->flags & order::kMark20) != 0, c.flag);
        mover->announceAttacked();
        EXPECT_EQ((current->flags & order::kMark20) == 0, c.cleared || !c.flag);
        EXPECT_TRUE(asked(c.answers ? 0x8014 : 0));
        // Once only.
        resetSpeechStamps();
        mover->announceAttacked();
        EXPECT_TRUE(asked(0));
        theSoundSystem.shutdown();
        sndSetOptions(sndOptions());
    }
    // An object without an order has nothing to clear.
    auto idle = unit(11, 1);
    idle->announceAttacked();
    EXPECT_TRUE(asked(0));
}

// The same with the sound system open in manual mode: the rows' files are short silent WAVs.
class objectPlays : public objectSounds {
  protected:
    void SetUp() override {
        objectSounds::SetUp();
        sndOptions options;
        options.manual = true;
        sndSetOptions(options);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
        settings.setSfxVolume(63.5f);
        theJx.settings = &settings;
    }

    void placeRow(int32_t row, int ms = 50) { jxtest::placeSilentSfxRow(dir, row, ms); }

    gameOptions settings;
};

TEST_F(objectPlays, EffectsPlayAtTheObjectOrPlainly) {
    for (int32_t row : {1, 322, 324, 325, 326})
        placeRow(row);
    const struct {
        const char* what;
        int32_t id;
        bool withObject;
        bool positional;
        float x;
        int length;
        int oneShots;
        bool plain;
    } cases[] = {
        {"at a near object", 1, true, true, 5.0f, 50, 1, false},
        {"at an object out of hearing", 1, true, true, 1000.0f, 50, 0, false},
        {"for an object, not positional", 1, true, false, 1000.0f, 50, 0, true},
        {"positional without an object", 1, false, true, 5.0f, 50, 0, true},
        {"a splash picked from its group", 0x8002, true, true, 5.0f, 50, 1, false},
        {"row 0", 0, true, true, 5.0f, 0, 0, false},
        {"a group that plays nothing", 0x8010, true, false, 5.0f, 0, 0, false},
        {"beyond the groups", 0x8100, true, false, 5.0f, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theSoundSystem.releaseAll();
        auto object = unit(11, 1);
        object->position = objpos(c.x, 0.0f, 0.0f);
        const int before = theSoundSystem.getOneShotCount();
        EXPECT_EQ(playSfxForObject(c.id, c.withObject ? object.get() : nullptr, c.positional),
                  c.length);
        EXPECT_EQ(theSoundSystem.getOneShotCount() - before, c.oneShots);
        soundSample* sample = nullptr;
        for (int32_t row : {1, 322, 324, 325, 326})
            if (sfxTable[row].sample)
                sample = sfxTable[row].sample;
        ASSERT_EQ(sample != nullptr, c.length != 0);
        if (!sample)
            continue;
        // Played at the settings' effects volume times the row's.
        EXPECT_EQ(sample->isPositional(), !c.plain);
        EXPECT_EQ(!sample->isFinished(), c.plain);
        EXPECT_FLOAT_EQ(sample->getVolume(), 0.5f);
    }
}

TEST_F(objectPlays, ResponsesKeepTheirSpacing) {
    placeRow(109, 300);
    placeRow(82, 300);
    for (int32_t row : {113, 114, 115})
        placeRow(row, 300);
    // Kind 4 fires row 109, kind 5 answers with row 82; another type fires a group.
    giveSounds(1, 8, {0, 0, 0, 0, 109, 82});
    giveSounds(2, 2, {0, 0, 0, 0, 0x8040});
    jxtest::testSob first(&us, 1), second(&us, 1), grouped(&us, 2);
    for (sob* o : {&first, &second, &grouped})
        o->position = objpos(5.0f, 0.0f, 0.0f);
    const int64_t start = gameClock.getTime();
    // The kind, who answers and when (ms after the start); whether it plays.
    const struct {
        int kind;
        sob* who;
        int64_t at;
        bool plays;
    } steps[] = {
        {4, &first, 0, true},
        {4, &first, 66, false},  // its own response still plays
        {4, &second, 66, false}, // the row was fired less than 200 ms ago
        {4, &second, 264, true}, // 200 ms on
        {4, &first, 330, false}, // its own time is up, the row's is not
        {4, &first, 528, true},
        {4, &grouped, 528, true}, // a group: only the object's own
                                  // spacing
        {4, &grouped, 594, false},
        {4, &grouped, 858, true},
        {5, &first, 924, true},
        {5, &second, 990, false}, // the row plays on
        {5, &second, 1254, true},
        {2, &first, 1254, false}, // no selection response: nothing
    };
    for (const auto& s : steps) {
        advanceTo(start + s.at);
        ASSERT_EQ(gameClock.getTime(), start + s.at);
        SCOPED_TRACE(testing::Message() << "kind " << s.kind << " at " << s.at);
        const int before = theSoundSystem.getOneShotCount();
        playUnitResponse(s.kind, s.who, true);
        EXPECT_EQ(theSoundSystem.getOneShotCount() - before, s.plays ? 1 : 0);
    }
    EXPECT_EQ(first.nextResponseTime, start + 528 + 300);
    EXPECT_EQ(sfxTable[109].nextTime, start + 528 + 200);
    EXPECT_EQ(sfxTable[82].nextTime, start + 1254 + 300);
    // Without a type's sounds, or with a kind outside the record, nothing.
    playUnitResponse(7, &first, true);
    playUnitResponse(-1, &first, true);
    playUnitResponse(4, nullptr, true);
    first.info = nullptr;
    playUnitResponse(4, &first, true);
}

TEST_F(objectPlays, TheRadarAndAnAttackedUnitAreHeardWhereTheyStand) {
    for (int32_t row : {149, 150, 82})
        placeRow(row);
    const struct {
        const char* what;
        float x;
        int32_t row;
        std::function<void(game_object*)> play;
    } cases[] = {
        {"a radar built", 5, 150, [&](game_object* o) { announceUnitComplete(32, &us, o); }},
        {"a radar built far off", 1000, 150,
         [&](game_object* o) { announceUnitComplete(32, &us, o); }},
        {"a radar gained", 5, 150,
         [&](game_object* o) { announceStructureEvent(32, &us, o, nullptr); }},
        {"a radar lost", 5, 149,
         [&](game_object* o) { announceStructureEvent(32, &enemy, o, &us); }},
        {"an acknowledged move", 5, 82,
         [&](game_object* o) {
             o->orders.add(orderPacket(ORDER_MOVE), ORDER_ADD_MARK80);
             o->announceAttacked();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theSoundSystem.releaseAll();
        auto object = unit(11, 1);
        // It answers an attack with row 82.
        giveSounds(11, 1, {0, 0, 0, 0, 0, 82});
        object->position = objpos(c.x, 0.0f, 0.0f);
        const int before = theSoundSystem.getOneShotCount();
        c.play(object.get());
        ASSERT_NE(sfxTable[c.row].sample, nullptr);
        EXPECT_TRUE(sfxTable[c.row].sample->isPositional());
        EXPECT_EQ(theSoundSystem.getOneShotCount() - before, c.x < 100 ? 1 : 0);
    }
}

TEST_F(objectPlays, ResultRemarksWaitWhileAVoiceSpeaks) {
    cJx::setResultShown(1);
    auto medium = unit(12, 6); // its victory remark is group 0x8038
    for (int32_t busyRow : {400, 700, 1200, 0}) {
        SCOPED_TRACE(testing::Message() << "row " << busyRow << " speaks");
        // The loader is done with the remark queued before (its file is missing).
        for (int i = 0; i < 400 && !(theSoundSystem.isSpeechQueueEmpty() &&
                                     !theSoundSystem.isQueuedSpeechInFlight());
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        forget();
        theSoundSystem.releaseAll();
        if (busyRow) {
            // A resident voice on the advisor's, the units' or the heroes' channel.
            placeRow(busyRow);
            char path[260];
            ASSERT_TRUE(sfxEntryPath(sfxTable[busyRow], path, sizeof path));
            ASSERT_TRUE(
                theSoundSystem.requireSample(&sfxTable[busyRow].sample, path, 2, false, 1.0f));
            ASSERT_GT(playSfxEntry(&sfxTable[busyRow]), 0);
            ASSERT_TRUE(isSpeechChannelBusy());
        }
        playResultRemarks();
        EXPECT_TRUE(asked(busyRow ? 0 : 0x8038));
        if (!busyRow)
            continue;
        // Once the voice has ended the remark comes.
        std::vector<int16_t> out(2 * 1103);
        theSoundSystem.getDevice()->render(out.data(), 1103);
        forget();
        playResultRemarks();
        EXPECT_TRUE(asked(0x8038));
    }
}

} // namespace
