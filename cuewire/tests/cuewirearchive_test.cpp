// The event system through archives: saved while a block waits (and before the level was read)
// it goes on as one never saved does; hostile archives, forged field by field, and every prefix
// of a sound one fail cleanly.
#include "capturesink.h"
#include "cuewiretest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using cwtest::Ev;
using cwtest::world;
using Lines = std::vector<std::string>;

// Checks that a system saved at some step and loaded again logs the same calls as one that ran
// through, and that cut or forged archives are refused. The fixture builds a root with a system
// over three slots, and step drives this script: slots 1 and 2 each wait on a block, slot 1
// repeats an action while slot 3 is its enemy, and slot 2 acts once. Teams and released blocks
// live in the shared test world, so a loaded root has to go on in the world that the steps before
// the save left behind.
const std::vector<Ev> kScenario = {
    {"wait", {"players"}, {{"SOLO", "a"}}, {{"HOLD", "", "h"}, {"DOIT", "allied players", "x"}}},
    {"again", {"player 1"}, {{"TEST", "enemy players", "b"}}, {{"DOIT", "", "y"}}, false, false},
    {"start", {"player 2"}, {}, {{"DOIT", "", "z"}}},
};

class cuewireArchive : public testing::Test {
  protected:
    // Tests also call this in the middle of their body to start a second run from the same world;
    // without that, blocks released and teams changed by the first run would carry over.
    void SetUp() override {
        cwtest::addSearchPaths();
        world() = cwtest::World();
        cwtest::writeFile("jx.grm", cwtest::kGrammar);
        cwtest::writeFile("level.qlv", cwtest::levelText(kScenario));
        world().passing["a"] = {1, 2};
        world().passing["b"] = {3};
        world().team[1] = world().team[2] = 1;
        world().team[3] = 2;
    }
    void TearDown() override { cwtest::deleteMade(); }

    // A root holding a new system over slots 1..3 (human, computer, computer).
    static std::unique_ptr<cwtest::TestRoot> newRoot() {
        auto root = std::make_unique<cwtest::TestRoot>();
        // Three kinds are given but the whole table goes to the system, so the slots from 4 on are
        // inactive records.
        cwtest::fillRecords(root->records, {1, 2, 2});
        root->system = new eaCCuewire(cwtest::makeCondition, cwtest::makeAction,
                                      cwtest::userPath("level.qlv").c_str(), root->records,
                                      eaCCuewire::kMaxPlayers);
        return root;
    }
    // The root takes over what the factories made so far.
    static void adopt(cwtest::TestRoot& root) {
        cwtest::Made& made = cwtest::made();
        root.conditions.insert(root.conditions.end(), made.conditions.begin(),
                               made.conditions.end());
        root.actions.insert(root.actions.end(), made.actions.begin(), made.actions.end());
        // Emptied because step adopts after each update: pointers left here would be appended to
        // the root again the next time.
        cwtest::made() = cwtest::Made();
    }
    // One update of the root's system at step i of the scenario, logged with the step.
    static void step(cwtest::TestRoot& root, int i, Lines& out) {
        // Lets slot 2 go on to its second action, for its ally slot 1. The block of slot 1 is not
        // released in this scenario, so it still waits at the last step.
        if (i == 6)
            world().released.insert("h@2");
        // From here slot 1 has no enemy, so the event "again" finds nobody to test and stops
        // firing. Both this change and the release go by the step number, which is why a loaded
        // run has to continue with the same numbering.
        if (i == 9)
            world().team[3] = 1; // slot 3 becomes an ally
        root.system->update();
        // The factories make conditions and actions during the update that reads the level, so
        // they can be handed over only afterwards. For a system loaded after its level was read
        // there is nothing new to adopt.
        adopt(root);
        for (const std::string& l : world().log)
            out.push_back(std::to_string(i) + ": " + l);
        world().log.clear();
    }
    static std::vector<unsigned char> save(cwtest::TestRoot* root) {
        poCArchive ar;
        ar.openMemory();
        ar.serialize(root, false);
        EXPECT_TRUE(ar.close()) << ar.getError();
        return ar.getBytes();
    }
    static std::unique_ptr<cwtest::TestRoot> load(const std::vector<unsigned char>& bytes,
                                                  std::string* error = nullptr) {
        poCArchive ar;
        cwtest::TestRoot* root = nullptr;
        if (ar.openMemory(bytes.data(), bytes.size())) {
            ar.serialize(root, true);
            // A root that could not be claimed does not belong to this function, so the pointer is
            // dropped and neither deleted nor returned.
            if (!ar.claim(root))
                root = nullptr;
        }
        // The verdict on the whole read comes from closing, so the error text is fetched after it
        // and the root is handed out only if it holds. The result is null for a fault and also for
        // a sound archive that gave no root.
        const bool sound = ar.close();
        if (error)
            *error = ar.getError();
        if (!sound) {
            delete root;
            return nullptr;
        }
        return std::unique_ptr<cwtest::TestRoot>(root);
    }
};

TEST_F(cuewireArchive, SavedMidWaitItPerformsWhatAnUnsavedOneDoes) {
    constexpr int kSteps = 14;
    // The save points are before the level is read (0), while both slots wait (1 and 3), and after
    // slot 2 was released at step 6 while slot 1 still waits (7).
    for (int saveAt : {0, 1, 3, 7}) {
        SetUp();
        Lines unsaved;
        {
            auto root = newRoot();
            for (int i = 0; i < kSteps; ++i)
                step(*root, i, unsaved);
        }
        SetUp();
        Lines saved;
        {
            auto root = newRoot();
            for (int i = 0; i < saveAt; ++i)
                step(*root, i, saved);
            const std::vector<unsigned char> bytes = save(root.get());
            // The saved root is gone before the load, so the loaded one cannot lean on any object
            // of the first.
            root.reset();
            // The saved root's blocks end with it, outside the steps.
            world().log.clear();
            auto loaded = load(bytes);
            ASSERT_TRUE(loaded) << saveAt;
            ASSERT_EQ(loaded->system->isRead(), saveAt > 0);
            for (int i = saveAt; i < kSteps; ++i)
                step(*loaded, i, saved);
        }
        // A block still waiting at the end is deleted with its system in both runs.
        EXPECT_EQ(saved, unsaved) << "saved at " << saveAt;
        // Two empty logs would also be equal; this makes sure that the scenario really ran.
        EXPECT_GT(unsaved.size(), 20u);
    }
}

// Four steps leave both blocks of the event "wait" pending, so the comparison covers waiting
// queues as well as the events. It holds only if saving writes nothing that differs between two
// equal systems, such as an address.
TEST_F(cuewireArchive, ALoadedSystemSavesTheSameBytes) {
    auto root = newRoot();
    Lines out;
    for (int i = 0; i < 4; ++i)
        step(*root, i, out);
    const std::vector<unsigned char> bytes = save(root.get());
    auto loaded = load(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(save(loaded.get()), bytes);
    EXPECT_EQ(loaded->system->getNumEvents(), 3);
}

TEST_F(cuewireArchive, EveryPrefixOfASoundArchiveFailsCleanly) {
    auto root = newRoot();
    Lines out;
    for (int i = 0; i < 3; ++i)
        step(*root, i, out);
    const std::vector<unsigned char> bytes = save(root.get());
    root.reset();
    world().log.clear();
    // Stops one byte short of the full length, which would be sound. Since blocks are waiting when
    // the root is saved, the cuts also fall inside the records of the queues and blocks.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_EQ(load(cut), nullptr) << n;
    }
}

// ---- forged archives ----------------------------------------------------------------------

// Writes the system's record field by field with chosen values, under a class name of the same
// length that the test then replaces by "eaCCuewire" in the bytes.
struct Forged {
    // The defaults describe an idle queue that has not fired, which the reader accepts, so a case
    // sets only the queues it wants to forge.
    struct Queue {
        bool fired = false;
        bool running = false;
        uint32_t action = 0;
        uint32_t member = 0;
        std::vector<eaCActionBlock*> blocks;
    };
    struct Event {
        uint32_t owners = 1;
        std::vector<poCPersistence*> conditions;
        std::vector<poCPersistence*> actions;
        uint32_t conditionCount = uint32_t(-1); // -1: the list's size
        Queue queues[eaCCuewire::kMaxPlayers];
    };
    // A case can claim more events than it supplies: 256 with an empty list writes the count and
    // nothing after it, so the reader has to refuse the number itself.
    uint32_t eventCount = uint32_t(-1);
    std::vector<Event> events;
};

class ForgedCuewire : public poCPersistence {
  public:
    // Ignores the loading flag and always writes. The order of the fields has to match what the
    // system reads, or a case would fail for a shifted field instead of the value it forges.
    void serialize(poCArchive& archive, bool) override {
        bool read = true;
        archive.serialize(read, false);
        uint32_t n = forged->eventCount == uint32_t(-1) ? uint32_t(forged->events.size())
                                                        : forged->eventCount;
        archive.serialize(n, false);
        for (Forged::Event& e : forged->events) {
            char* name = const_cast<char*>("forged");
            archive.serialize(name, false);
            bool flag = false;
            archive.serialize(flag, false);
            archive.serialize(flag, false);
            archive.serialize(flag, false);
            archive.serialize(e.owners, false);
            // With 256 owners all 256 texts are written, so the refusal comes from the limit and
            // not from missing data; the bound of 300 keeps a huge count from writing without end.
            for (uint32_t i = 0; i < e.owners && i < 300; ++i) {
                char* group = const_cast<char*>("players");
                archive.serialize(group, false);
            }
            uint32_t c =
                e.conditionCount == uint32_t(-1) ? uint32_t(e.conditions.size()) : e.conditionCount;
            archive.serialize(c, false);
            for (poCPersistence* p : e.conditions)
                archive.serialize(p, false);
            uint32_t a = uint32_t(e.actions.size());
            archive.serialize(a, false);
            for (poCPersistence* p : e.actions)
                archive.serialize(p, false);
            for (Forged::Queue& q : e.queues) {
                archive.serialize(q.fired, false);
                archive.serialize(q.running, false);
                archive.serialize(q.action, false);
                archive.serialize(q.member, false);
                uint32_t b = uint32_t(q.blocks.size());
                archive.serialize(b, false);
                for (eaCActionBlock* block : q.blocks)
                    archive.serialize(block, false);
            }
        }
    }
    // Has to be set before the object is written, as forge does; the object does not own it.
    Forged* forged = nullptr;
};

poNDynCreate::factory<ForgedCuewire> forgedFactory("zzForgedCw");

std::vector<unsigned char> forge(Forged& f) {
    ForgedCuewire object;
    object.forged = &f;
    poCArchive ar;
    ar.openMemory();
    poCPersistence* root = &object;
    ar.serialize(root, false);
    EXPECT_TRUE(ar.close()) << ar.getError();
    std::vector<unsigned char> bytes = ar.getBytes();
    static const char kFrom[] = "zzForgedCw";
    static const char kTo[] = "eaCCuewire";
    // Equal lengths let the name be overwritten in place, with every byte behind it staying where
    // it was.
    static_assert(sizeof kFrom == sizeof kTo);
    // The terminating zero is left out of the search and of the copy, so only the ten letters are
    // matched and replaced.
    auto at = std::search(bytes.begin(), bytes.end(), kFrom, kFrom + sizeof kFrom - 1);
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end())
        std::copy(kTo, kTo + sizeof kTo - 1, at);
    return bytes;
}

TEST_F(cuewireArchive, HostileArchivesFailCleanly) {
    struct Case {
        const char* name;
        void (*shape)(Forged&);
        const char* error; // part of the archive's fault text; null: sound
    };
    // Objects the forged records refer to; each case that writes one makes it new.
    static cwtest::TestCondition* condition;
    // These are static because the cases are plain function pointers: their lambdas capture
    // nothing and can reach only static locals.
    static cwtest::TestAction* action;
    static cwtest::TestBlock* block;
    const Case cases[] = {
        {"sound", [](Forged& f) { f.events.resize(1); }, nullptr},
        {"256 events", [](Forged& f) { f.eventCount = 256; }, "256 entries, at most 255"},
        {"256 owners", [](Forged& f) { f.events.resize(1), f.events[0].owners = 256; },
         "at most 255"},
        {"a null condition",
         [](Forged& f) {
             f.events.resize(1);
             f.events[0].conditions.push_back(nullptr);
         },
         "a null condition"},
        {"a block as a condition",
         [](Forged& f) {
             // The object is of a real class but the wrong kind for this place. The empty error
             // text is found in any message, so only the refusal is checked.
             f.events.resize(1);
             f.events[0].conditions.push_back(block);
         },
         ""},
        {"a running queue past its actions",
         [](Forged& f) {
             f.events.resize(1);
             f.events[0].actions.push_back(action);
             // Place 1 is one past the end, as a single action has only index 0; the block is
             // supplied so that nothing else is wrong.
             f.events[0].queues[0] = {true, true, 1, 0, {block}};
         },
         "eaCActionQueue: place 1/0 of 1 actions with 1 blocks"},
        {"a running queue without a block",
         [](Forged& f) {
             f.events.resize(1);
             f.events[0].actions.push_back(action);
             // The reverse of the case before: the place is within the actions, but a running
             // queue has to wait on at least one block.
             f.events[0].queues[0] = {true, true, 0, 2, {}};
         },
         "eaCActionQueue"},
        {"an idle queue with a block",
         [](Forged& f) {
             f.events.resize(1);
             f.events[0].queues[0] = {true, false, 0, 0, {block}};
         },
         "eaCActionQueue"},
        {"a member past slot 9",
         [](Forged& f) {
             f.events.resize(1);
             f.events[0].actions.push_back(action);
             f.events[0].queues[0] = {true, true, 0, 10, {block}};
         },
         "eaCActionQueue"},
        {"one block in two queues",
         [](Forged& f) {
             f.events.resize(1);
             f.events[0].actions.push_back(action);
             f.events[0].queues[0] = {true, true, 0, 2, {block}};
             // Both queues point to the same block, which each would delete; the archive notices
             // when the second one claims it.
             f.events[0].queues[1] = {true, true, 0, 3, {block}};
         },
         "has two owners"},
        {"a waiting queue with its condition and action",
         [](Forged& f) {
             f.events.resize(2);
             f.events[1].conditions.push_back(condition);
             f.events[1].actions.push_back(action);
             // The counterpart of the faulty queues: action 0 of 1, member 4 and one block agree,
             // so the checks must let it through, here in the second event and third queue.
             f.events[1].queues[2] = {true, true, 0, 4, {block}};
         },
         nullptr},
    };
    for (const Case& c : cases) {
        condition = new cwtest::TestCondition("c");
        action = new cwtest::TestAction("a", 0);
        block = new cwtest::TestBlock("b");
        Forged f;
        c.shape(f);
        const std::vector<unsigned char> bytes = forge(f);
        // The bytes already hold all that was written, and the forged record only pointed to these
        // objects, so they end before the read makes its own.
        delete condition;
        delete action;
        delete block;
        poCArchive ar;
        ASSERT_TRUE(ar.openMemory(bytes.data(), bytes.size())) << c.name;
        eaCCuewire* system = nullptr;
        ar.serialize(system, true);
        const bool claimed = ar.claim(system);
        // Objects a sound read made beside the system belong to the caller.
        std::vector<poCPersistence*> others;
        // Gathered while the archive is still open and can tell who was claimed; the condition and
        // action of the last case end up here, since the system only refers to them.
        for (size_t i = 0; i < ar.getNumObjects(); ++i)
            if (ar.getObject(i) != system && !ar.isClaimed(ar.getObject(i)))
                others.push_back(ar.getObject(i));
        const bool sound = ar.close();
        if (!c.error) {
            EXPECT_TRUE(sound) << c.name << ": " << ar.getError();
            for (poCPersistence* p : others)
                delete p;
        } else {
            EXPECT_FALSE(sound) << c.name;
            EXPECT_NE(std::string(ar.getError()).find(c.error), std::string::npos)
                << c.name << ": " << ar.getError();
        }
        // Depends on the claim and not on the verdict: a claimed system is the test's to delete
        // even when the archive turned out faulty.
        if (claimed)
            delete system;
    }
}

} // namespace
