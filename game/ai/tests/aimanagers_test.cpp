// The bolt-on manager framework: which ids make a manager, the periods and keys, the walk of a
// frame (at most one run per manager, managers added and removed while it runs), finding and
// removing, suspension, and the manager list through an archive.
#include "ai/aimanagers.h"

#include "ai/tests/aiworld.h"
#include "ai/upgrademanagers.h"

#include "poArchive.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

using aitest::world;

// Drives a bolt-on manager list in a fresh world, mostly with test managers that write each run to
// a journal. A case adds managers by type id, moves the game clock, lets the list process one
// frame for red, and compares the journal or the remaining type ids with what it expects. The
// clock has to move before the list is processed, because each manager's timer decides from the
// game time whether it runs. The archive cases write the list to bytes in memory with saveList and
// rebuild it with loadList.
class framework : public world {
  protected:
    // The framework's own behaviour, whatever the managers' classes do: the test manager stands
    // in for every id but the upgrade and recon managers'.
    jxtest::testManagersFor standIns{4, 7, 8, 10, 11, 15, 17, 22, 23};
    // The base set-up has to come first, since it creates red, which is then given the list.
    void SetUp() override {
        aitest::world::SetUp();
        managers = new aiBoltOnManagerManager();
        red->setBoltOns(managers);
    }
    // The test manager of a type added with period 0 and the key.
    jxtest::testManager* addTest(int32_t type, int32_t key = 0) {
        return dynamic_cast<jxtest::testManager*>(managers->addBoltOn(type, 0, key));
    }
    // Follows the links from the first manager, so a comparison with it checks the order and the
    // linking, not just which managers exist.
    std::vector<int32_t> types() const {
        std::vector<int32_t> out;
        for (aiBoltOnManager* m = managers->first(); m; m = m->next)
            out.push_back(m->typeId);
        return out;
    }
    // The frames up to the game time, then one frame of the list.
    void frameAt(int64_t now) {
        // The clock moves in steps of 66 ms and stops at the first one at or past the time: from
        // 0, a target of 1000 is reached at 1056. A time already passed adds no step, but the list
        // is still processed once.
        runTo(now);
        managers->process(red);
    }
    aiBoltOnManagerManager* managers = nullptr;
};

TEST_F(framework, OnlyTheTwelveIdsMakeAManagerEachAtTheEndOfTheList) {
    const struct {
        int32_t type;
        const char* name; // null: nothing is made
    } cases[] = {
        {18, "Upgrade Manager"},
        {19, "Upgrade To Level Manager"},
        {4, "Test Manager"},
        {7, "Test Manager"},
        {21, "Recon Manager"},
        {23, "Test Manager"},
        {0, nullptr},
        {5, nullptr},
        {20, nullptr},
        {24, nullptr},
        {-1, nullptr},
        {INT32_MAX, nullptr},
    };
    std::vector<int32_t> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        aiBoltOnManager* m = managers->addBoltOn(c.type, 0, 0);
        // Compares whether a manager came back with whether a name is expected; a mismatch ends
        // the test before a null is used.
        ASSERT_EQ(m != nullptr, c.name != nullptr);
        if (!m)
            continue;
        made.push_back(c.type);
        EXPECT_STREQ(m->getName(), c.name);
        EXPECT_EQ(m->typeId, c.type);
        EXPECT_EQ(m->owner, managers);
        EXPECT_FALSE(m->suspended);
    }
    // The ids were collected in the order of adding, so equality shows that each new manager went
    // to the end and that a refused id left no entry.
    EXPECT_EQ(types(), made);
}

TEST_F(framework, APeriodInSecondsOrTheClassDefaultStartsTheTimer) {
    // A period above 0 is taken as seconds, so 3 gives 3000 ms; 0 and -5 give the class default.
    // INT32_MAX seconds would overflow 32 bits as milliseconds, so the timer stops at 2147483000,
    // the largest whole number of seconds that fits.
    const struct {
        int32_t type, period, key;
        int64_t ms;
    } cases[] = {
        {18, 0, 0, 1000},              // the class default
        {23, 0, 0, 4369},              // the skirmish manager's default
        {18, 3, 2, 3000},              // seconds
        {19, -5, 0, 1000},             // not above 0
        {4, INT32_MAX, 9, 2147483000}, // kept within 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        aiBoltOnManager* m = managers->addBoltOn(c.type, c.period, c.key);
        ASSERT_NE(m, nullptr);
        // The period is kept as it was asked for, even 0 or -5; the milliseconds that result are
        // in the timer alone.
        EXPECT_EQ(m->period, c.period);
        EXPECT_EQ(m->key, c.key);
        EXPECT_EQ(m->timer.getPeriod(), c.ms);
        EXPECT_TRUE(m->timer.isRunning());
    }
}

TEST_F(framework, AManagerRunsAtMostOncePerFrameHoweverManyPeriodsPassed) {
    // Type 4 has a period of 1000 ms. The frame at 1056 passes 1000 and runs it. The one at 5016
    // passes 2000 to 5000 and still runs it once, with nothing caught up at 5082. The next run
    // comes at 6006, 990 ms later, so due times stay on whole periods and do not start again from
    // the last run.
    jxtest::testManager* m = addTest(4);
    ASSERT_NE(m, nullptr);
    // The list runs at the frames given (66 ms each); several seconds pass in one long gap.
    const struct {
        int64_t now;
        size_t runs;
    } frames[] = {{924, 0}, {990, 0}, {1056, 1}, {1122, 1}, {5016, 2}, {5082, 2}, {6006, 3}};
    for (const auto& f : frames) {
        frameAt(f.now);
        EXPECT_EQ(jxtest::journalOf("testManager::process").size(), f.runs) << f.now;
        // The list as the program prints it: each manager's type and runs.
        EXPECT_EQ(managers->describe(), "4/" + std::to_string(f.runs) + " ") << f.now;
    }
    // Added at 6006, type 17 has had its one period by 7062. Type 4 would be due at 7000 but is
    // suspended, so its count stays at 3 and the text marks it with an s.
    addTest(17);
    m->suspend();
    frameAt(7062);
    EXPECT_EQ(managers->describe(), "4/3s 17/1 ");
}

TEST_F(framework, AScriptStartedTwiceWithOneKeyReusesItsManager) {
    // As "XSCR" does: reuse find (type, key), else add.
    auto script = [&](int32_t type, int32_t key) {
        aiBoltOnManager* m = managers->find(type, key);
        return m ? m : managers->addBoltOn(type, 0, key);
    };
    aiBoltOnManager* first = script(15, 3);
    EXPECT_EQ(script(15, 3), first);
    aiBoltOnManager* other = script(15, 4);
    EXPECT_NE(other, first);
    EXPECT_EQ(managers->count(), 2);
    EXPECT_EQ(managers->find(15, 4), other);
    // Key 0 is a key like the others, not a wildcard: with keys 3 and 4 in the list it finds
    // nothing.
    EXPECT_EQ(managers->find(15, 0), nullptr);
}

TEST_F(framework, RemovingFindsTheFirstOfATypeOrEveryScriptOfATypeAndKey) {
    // Type 7 is added twice, so that removing it once shows which of the two goes: the one before
    // 18.
    for (int32_t type : {10, 7, 18, 7, 11, 17, 8, 4})
        managers->addBoltOn(type, 0, 0);
    EXPECT_TRUE(managers->removeBoltOn(7));
    EXPECT_EQ(types(), (std::vector<int32_t>{10, 18, 7, 11, 17, 8, 4}));
    EXPECT_FALSE(managers->removeBoltOn(21));
    // Takes out 10, 7, 11, 17 and 8 in one call, wherever they stand in the list, and leaves 18
    // and 4.
    managers->removeTerritoryManagers();
    EXPECT_EQ(types(), (std::vector<int32_t>{18, 4}));

    // A script in the middle: the managers behind it stay and run.
    addTest(10, 1);
    addTest(15, 5);
    addTest(17, 1);
    managers->removeScript(15, 5);
    // No manager has key 6, so this call must change nothing.
    managers->removeScript(15, 6);
    EXPECT_EQ(types(), (std::vector<int32_t>{18, 4, 10, 17}));
    frameAt(1000);
    // The upgrade manager (18) is still in the list but is no test manager, so it adds no line
    // here.
    EXPECT_EQ(jxtest::journalOf("testManager::process"),
              (std::vector<std::string>{"testManager::process 4 0", "testManager::process 10 1",
                                        "testManager::process 17 1"}));
}

TEST_F(framework, TheTerritoryOfAManagerFindsIt) {
    jxtest::testManager* north = addTest(7);
    jxtest::testManager* south = addTest(7);
    // Shares its territory with the south manager, so a search that looked at the territory
    // without the type could return the wrong one.
    addTest(10)->setTerritory(territories[1]);
    north->setTerritory(territories[0]);
    south->setTerritory(territories[1]);
    EXPECT_EQ(managers->findByTerritory(7, territories[1]), south);
    EXPECT_EQ(managers->findByTerritory(7, territories[0]), north);
    EXPECT_EQ(managers->findByTerritory(7, territories[2]), nullptr);
    EXPECT_EQ(managers->findByTerritory(8, territories[1]), nullptr);
}

TEST_F(framework, AParameterGoesToTheManagerOfTheTypeWithKeyZero) {
    addTest(17, 3);
    // The one manager of type 17 has key 3, so the parameter reaches nobody.
    managers->setParameter(17, 0, 1);
    EXPECT_TRUE(jxtest::journalOf("testManager::setParameter").empty());
    addTest(17, 0);
    managers->setParameter(17, 1, 7);
    // There is no manager of type 22; the call must pass without effect and without a journal
    // line.
    managers->setParameter(22, 0, 1);
    EXPECT_EQ(jxtest::journalOf("testManager::setParameter"),
              std::vector<std::string>{"testManager::setParameter 17 1 7"});
}

// What the second of four managers does in its run, and the runs of the frame that follow.
TEST_F(framework, ManagersAddedOrRemovedDuringTheWalkAreReachedOrSkippedAtOnce) {
    // Each case starts from the list 4, 10, 11, 15 and acts while 10 runs. The walk must go on
    // from a manager that still exists, even when 10 and its successor 11 are both gone: then 15
    // comes next. A manager added here is in the list at once, but its timer has only just
    // started, so it has no run in this frame.
    const struct {
        const char* what;
        std::function<void(aiBoltOnManagerManager&, jxtest::testManager&)> run;
        std::vector<std::string> runs;
        std::vector<int32_t> after;
    } cases[] = {
        {"removes itself",
         [](aiBoltOnManagerManager& list, jxtest::testManager& self) {
             list.removeScript(self.typeId, self.key);
         },
         {"4 0", "10 0", "11 0", "15 0"},
         {4, 11, 15}},
        {"removes the next one",
         [](aiBoltOnManagerManager& list, jxtest::testManager&) { list.removeBoltOn(11); },
         {"4 0", "10 0", "15 0"},
         {4, 10, 15}},
        {"removes the one before",
         [](aiBoltOnManagerManager& list, jxtest::testManager&) { list.removeBoltOn(4); },
         {"4 0", "10 0", "11 0", "15 0"},
         {10, 11, 15}},
        {"removes itself and the next, then adds one",
         [](aiBoltOnManagerManager& list, jxtest::testManager& self) {
             list.removeBoltOn(11);
             list.removeScript(self.typeId, self.key);
             list.addBoltOn(17, 0, 0);
         },
         {"4 0", "10 0", "15 0"},
         {4, 15, 17}},
        {"adds one",
         [](aiBoltOnManagerManager& list, jxtest::testManager&) { list.addBoltOn(8, 0, 1); },
         {"4 0", "10 0", "11 0", "15 0"},
         {4, 10, 11, 15, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Red lets go of the old list before it is deleted, so that it does not keep a pointer to
        // it.
        red->setBoltOns(nullptr);
        delete managers;
        managers = new aiBoltOnManagerManager();
        red->setBoltOns(managers);
        // Without a new start the clock would still stand at 1056 from the case before,
        // frameAt(1000) would add no step, and the new managers would not be due.
        gameClock.init();
        for (int32_t type : {4, 10, 11, 15})
            addTest(type);
        dynamic_cast<jxtest::testManager*>(managers->find(10, 0))->onRun =
            [&, run = c.run](jxtest::testManager& self, player*) { run(*managers, self); };
        jxtest::clearJournal();
        frameAt(1000);
        std::vector<std::string> runs;
        // Cuts the common prefix off, leaving the type and the key, as in "10 0".
        for (const std::string& line : jxtest::journalOf("testManager::process"))
            runs.push_back(line.substr(std::strlen("testManager::process ")));
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(types(), c.after);
    }
}

TEST_F(framework, AManagerAddedDuringTheWalkRunsInItOnceItsPeriodCame) {
    jxtest::testManager* first = addTest(4);
    first->onRun = [&](jxtest::testManager&, player*) {
        // The first manager runs again in the later frame; the count keeps it from adding a second
        // manager then.
        if (managers->count() == 1)
            managers->addBoltOn(7, 0, 0);
    };
    frameAt(1000);
    // The new manager's timer started now: its first period is still to come.
    EXPECT_EQ(jxtest::journalOf("testManager::process 7").size(), 0u);
    // The new timer started at 1056 and is due at 2056; this frame is at 2112.
    frameAt(2100);
    EXPECT_EQ(jxtest::journalOf("testManager::process 7").size(), 1u);
}

// ---- suspension and the archive ----------------------------------------------------------------

std::vector<unsigned char> saveList(aiBoltOnManagerManager* list) {
    poCArchive out;
    out.openMemory();
    out.serialize(list, false);
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}

// Reads a list back (null, with the archive's error, when the read fails).
std::unique_ptr<aiBoltOnManagerManager> loadList(const std::vector<unsigned char>& bytes,
                                                 std::string* error = nullptr) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size()))
        return nullptr;
    aiBoltOnManagerManager* read = nullptr;
    in.serialize(read, true);
    // Once claimed, the object belongs to this function, which must delete it if closing then
    // fails. The condition below calls close first, so the archive is closed even when the claim
    // failed.
    const bool claimed = in.claim(read);
    if (!in.close() || !claimed) {
        if (error)
            *error = in.getError();
        if (claimed)
            delete read;
        return nullptr;
    }
    return std::unique_ptr<aiBoltOnManagerManager>(read);
}

TEST_F(framework, TheListComesBackFromAnArchiveWithItsSuspendedManagerStillAsleep) {
    auto* upgrade = dynamic_cast<aiUpgradeManager*>(managers->addBoltOn(18, 0, 0));
    ASSERT_NE(upgrade, nullptr);
    // Parameter 2 sets the delay at index 1, given in seconds and kept in milliseconds: 45 becomes
    // 45000.
    upgrade->setParameter(2, 45);
    upgrade->suspend();
    managers->addBoltOn(19, 5, 0)->setParameter(1, 4);
    addTest(4, 6);
    // Processed at 1518, in the middle of a period, so the archive has to carry a timer that is
    // partly run down.
    frameAt(1500);
    const std::vector<unsigned char> bytes = saveList(managers);
    std::unique_ptr<aiBoltOnManagerManager> read = loadList(bytes);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->count(), 3);
    auto* upgradeRead = dynamic_cast<aiUpgradeManager*>(read->first());
    ASSERT_NE(upgradeRead, nullptr);
    EXPECT_TRUE(upgradeRead->suspended);
    EXPECT_EQ(upgradeRead->levelDelay[1], 45000);
    auto* toLevel = dynamic_cast<aiUpgradeToLevelManager*>(upgradeRead->next);
    ASSERT_NE(toLevel, nullptr);
    EXPECT_EQ(toLevel->targetLevel, 4u);
    EXPECT_EQ(toLevel->period, 5);
    EXPECT_EQ(toLevel->timer.getPeriod(), 5000);
    aiBoltOnManager* test = toLevel->next;
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->typeId, 4);
    EXPECT_EQ(test->key, 6);
    for (aiBoltOnManager* m = read->first(); m; m = m->next)
        EXPECT_EQ(m->owner, read.get());
    // Both lists run the same managers at the same frames; the suspended one never.
    jxtest::clearJournal();
    // These frames are at 2112 and 3102. The test manager runs in both lists at each, so the read
    // timer kept its due time of 2000; started afresh at 1518 it would not be due before 2518.
    for (int64_t now : {2100, 3100}) {
        runTo(now);
        for (aiBoltOnManagerManager* list : {managers, read.get()}) {
            list->process(red);
            jxtest::note("frame");
        }
    }
    EXPECT_EQ(jxtest::journal(), (std::vector<std::string>{"testManager::process 4 6", "frame",
                                                           "testManager::process 4 6", "frame",
                                                           "testManager::process 4 6", "frame",
                                                           "testManager::process 4 6", "frame"}));
}

TEST_F(framework, HostileListsFailTheReadAndLeaveNothing) {
    // Two managers make the count 2, which is the value the first three cases look for after the
    // list's class name.
    managers->addBoltOn(18, 0, 0);
    managers->addBoltOn(19, 0, 0);
    const std::vector<unsigned char> sound = saveList(managers);
    const struct {
        const char* what;
        std::function<bool(std::vector<unsigned char>&)> spoil;
    } cases[] = {
        {"a negative count",
         [](auto& b) { return aitest::patchAfter(b, "aiBoltOnManagerManager", 2, -1); }},
        {"a count beyond the archive",
         [](auto& b) { return aitest::patchAfter(b, "aiBoltOnManagerManager", 2, 1 << 28); }},
        {"a count of one: the first manager links one not listed",
         [](auto& b) { return aitest::patchAfter(b, "aiBoltOnManagerManager", 2, 1); }},
        {"a type id of none of the managers",
         [](auto& b) { return aitest::patchAfter(b, "aiUpgradeManager", 18, 20); }},
        {"an upgrade manager with the other's id",
         [](auto& b) { return aitest::patchAfter(b, "aiUpgradeManager", 18, 19); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = sound;
        // If the value were not found, the bytes would still be sound and the case would test
        // nothing.
        ASSERT_TRUE(c.spoil(bytes));
        std::string error;
        EXPECT_EQ(loadList(bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    // The unchanged bytes still load, so the failures above come from the changed words.
    EXPECT_NE(loadList(sound), nullptr);
}

} // namespace
