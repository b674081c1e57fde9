// Object handles: handles per colour with the stride of 9, release and generations, the shared
// walk, the warnings, a brute-force model of the table over long random runs, and the archive.
#include "mission/errorsinks.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "tests/support/capturesink.h"
#include "tests/support/handles.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A command object with nothing but its handle record; its serialize carries only the record.
class handleHolder : public commandObj {
  public:
    void serialize(poCArchive& archive, bool loading) override {
        archive.serialize(handleRecord, loading);
    }
    int executeOrder() override { return 0; }
};

// Registers the class under its name before main runs, so that roundTrip can read handleHolder
// pointers back as new objects.
poNDynCreate::factory<handleHolder> holderFactory("handleHolder");

// The live handles from head to tail.
std::vector<int32_t> liveOrder() {
    std::vector<int32_t> order;
    // The low 12 bits of a handle are its index in the table and the rest is its generation, so
    // the mask finds the entry. Zero ends the chain. The size bound stops a looping chain after
    // 4097 handles, one more than there are indices, so that a broken list fails a comparison
    // instead of hanging the test.
    for (int32_t h = obj_index_list::liveHead; h != 0 && order.size() <= 4096;
         h = obj_index_list::table[h & 0xFFF].next)
        order.push_back(h);
    return order;
}

// The players the tests made; their objects go before them.
std::vector<std::unique_ptr<player>>& madePlayers() {
    // The list is shared by the fixture and by randomRun, which is no member of it. Both hand out
    // raw player pointers that stay good until TearDown clears the list.
    static std::vector<std::unique_ptr<player>> made;
    return made;
}

// A player with the colour index (kept by madePlayers).
player* addPlayer(int colour) {
    auto& made = madePlayers();
    // The first argument runs through 0..8 and starts over, so the tenth player made in a test
    // gets 0 again. The colour is independent of it.
    made.push_back(std::make_unique<player>(int32_t(made.size() % 9), nullptr, colour));
    return made.back().get();
}

// Nine players with the colour indices 0..8.
class objectHandles : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int c = 0; c < 9; ++c)
            players[c] = addPlayer(c);
    }
    // The objects go first: they tell their owners as they go.
    void TearDown() override {
        objects.clear();
        madePlayers().clear();
    }

    // A new object of the colour, given its handle.
    handleHolder* make(int colour) {
        auto object = std::make_unique<handleHolder>();
        // The owner has to be set before giveHandle, because the colour that picks the entries
        // comes from the owner. The object is kept even if it got handle 0, so positions in
        // objects count the calls to make.
        object->owner = players[colour];
        object->handleRecord.giveHandle(object.get());
        objects.push_back(std::move(object));
        return objects.back().get();
    }

    // Indexed by colour; madePlayers owns the players.
    player* players[9] = {};
    std::vector<std::unique_ptr<handleHolder>> objects;
};

// The last handle of a colour starts out as its base index, and the search begins nine above the
// last handle. Colour 1 has base 1 and so gets 10 and then 19; colour 0 has base 8 and gets 17;
// colour 8 has base 9 and gets 18. The base index itself is left for a later pass.
TEST_F(objectHandles, EachColourStartsAtItsBaseIndexAndStepsByNine) {
    const struct {
        int colour;
        int32_t first, second;
    } cases[] = {{1, 10, 19}, {0, 17, 26}, {8, 18, 27}, {7, 16, 25}, {2, 11, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(make(c.colour)->handleRecord.handle, c.first) << c.colour;
        EXPECT_EQ(make(c.colour)->handleRecord.handle, c.second) << c.colour;
    }
    EXPECT_EQ(obj_index_list::liveCount, 10u);
    // New handles go to the tail whatever their colour, so the chain shows the order of giving and
    // not the order of the indices.
    EXPECT_EQ(liveOrder(), (std::vector<int32_t>{10, 19, 17, 26, 18, 27, 16, 25, 11, 20}));
    EXPECT_EQ(obj_index_list::lastIds[1], 19);
    EXPECT_EQ(obj_index_list::getObject(19), objects[1].get());
    EXPECT_EQ(obj_index_list::handleOf(objects[4].get()), 18);
    EXPECT_FALSE(obj_index_list::isValidHandle(0));
    EXPECT_EQ(obj_index_list::handleOf(nullptr), 0);
}

TEST_F(objectHandles, AReleasedLastHandleComesBackWithTheNextGenerationWhenTheColourIsFull) {
    handleHolder* first = make(1);
    ASSERT_EQ(first->handleRecord.handle, 10);
    // Every other index of colour 1 but index 1 taken: 19, 28, ... up to 4093.
    int taken = 0;
    // Colour 1 owns the indices 1, 10, 19 and so on to 4087, as 4087 + 9 is already 4096. That
    // makes 455 entries, of which this loop takes 453.
    for (int i = 19; i < 4096; i += 9, ++taken)
        ASSERT_EQ(make(1)->handleRecord.handle, i);
    // 10 given back while it is colour 1's last handle.
    obj_index_list::lastIds[1] = 10;
    // Destroying the object releases its handle. The emptied slot stays in the vector, so the
    // other positions do not shift. Had the last handle stayed at 4087, the next search would have
    // wrapped to the base and found index 1 in pass 0; with 10 it starts at 19, finds those
    // entries held and goes on to pass 1.
    objects.front().reset();
    EXPECT_FALSE(obj_index_list::isValidHandle(10));
    EXPECT_EQ(obj_index_list::table[10].generation, 4096);
    EXPECT_EQ(make(1)->handleRecord.handle, 4106) << "index 10, generation 4096, pass 1";
    EXPECT_TRUE(obj_index_list::isValidHandle(4106));
    EXPECT_FALSE(obj_index_list::isValidHandle(10)) << "the old generation stays stale";
    EXPECT_EQ(make(1)->handleRecord.handle, 1) << "pass 2: index 1, never given before";
    // 453 + 2 is 455: colour 1 now holds its whole share.
    EXPECT_EQ(obj_index_list::liveCount, unsigned(taken + 2));

    // Nothing free for colour 1 any more: handle 0 and the warning; other colours go on.
    theWininit.report_error("", false, nullptr, nullptr, nullptr);
    handleHolder* none = make(1);
    // A failed give leaves the record at 0 and the live count as it was.
    EXPECT_EQ(none->handleRecord.handle, 0);
    EXPECT_STREQ(theWininit.getLastReport(), "Cant give ID in obj_index_list()");
    EXPECT_EQ(obj_index_list::liveCount, unsigned(taken + 2));
    // The colours share no index, so colour 2 still finds 2 + 9 = 11 while colour 1 is full.
    EXPECT_EQ(make(2)->handleRecord.handle, 11);
}

TEST_F(objectHandles, AllocationWalksItsThreePassesInOrder) {
    // These three entries are moved ahead to generation 12288 (3 * 4096) while the rest stay at 0,
    // so that the passes give different answers.
    obj_index_list::table[1].generation = 3 * 4096;
    obj_index_list::table[19].generation = 3 * 4096;
    obj_index_list::table[28].generation = 3 * 4096;
    handleHolder holder;
    EXPECT_EQ(obj_index_list::allocate(nullptr, 10, 9, 1), 0) << "a null object is no claim";
    // The last handle 10 means generation 0 and a start at index 19. Entries 19 and 28 are free
    // but of generation 12288, so 37 is the first match.
    EXPECT_EQ(obj_index_list::allocate(&holder, 10, 9, 1), 37)
        << "pass 0: the first entry above the last handle of its generation (0)";
    // No free entry is of generation 5 * 4096 or 6 * 4096, so passes 0 and 1 find nothing. Pass 2
    // starts at base 1 and takes that entry with the generation it has: 12288 + 1 = 12289.
    EXPECT_EQ(obj_index_list::allocate(&holder, 5 * 4096 + 1, 9, 1), 3 * 4096 + 1)
        << "pass 2: the first free entry from the base, whatever its generation";
    EXPECT_EQ(obj_index_list::allocate(&holder, 3 * 4096 + 10, 9, 1), 3 * 4096 + 19)
        << "pass 0 at generation 3 * 4096";
    // 4093 + 9 is past the table, so the search starts from base 1. Nothing is of generation 2 *
    // 4096; pass 1 wants 3 * 4096, where 1 and 19 are held by now and 28 is free.
    EXPECT_EQ(obj_index_list::allocate(&holder, 2 * 4096 + 4093, 9, 1), 3 * 4096 + 28)
        << "pass 1: past the table's end, the next generation from the base";
    // A step of 0 would keep the search on one entry, so it is refused.
    EXPECT_EQ(obj_index_list::allocate(&holder, 0, 0, 1), 0) << "no step";
    EXPECT_EQ(obj_index_list::allocate(&holder, 0, 9, 4096), 0) << "base outside the table";
    EXPECT_EQ(obj_index_list::allocate(&holder, 0, 9, -1), 0) << "base outside the table";
    // The claimed entries are linked in the order given.
    EXPECT_EQ(liveOrder(), (std::vector<int32_t>{37, 3 * 4096 + 1, 3 * 4096 + 19, 3 * 4096 + 28}));
}

TEST_F(objectHandles, TheLargestGenerationIsFollowedBy4096NotZero) {
    // Unsigned arithmetic wraps to 0xFFFFF000, the highest value with the 12 index bits clear.
    // Seen as int32_t it is -4096, so the handle for index 10 is -4086: a negative handle is a
    // valid one.
    const uint32_t largest = 0u - 4096u;
    obj_index_list::table[10].generation = int32_t(largest);
    // The index part 1 makes the search start at 1 + 9 = 10, and the generation part matches the
    // entry set above, so pass 0 finds it.
    obj_index_list::lastIds[1] = int32_t(largest + 1);
    handleHolder* object = make(1);
    const int32_t handle = int32_t(largest + 10);
    ASSERT_EQ(object->handleRecord.handle, handle);
    EXPECT_TRUE(obj_index_list::isValidHandle(handle));
    objects.clear();
    // Adding 4096 to the largest generation wraps to 0, which is replaced by 4096. With generation
    // 0 the long stale handle 10 would name this entry again.
    EXPECT_EQ(obj_index_list::table[10].generation, 4096);
    EXPECT_FALSE(obj_index_list::isValidHandle(handle));
    EXPECT_EQ(obj_index_list::liveCount, 0u);
    EXPECT_EQ(obj_index_list::liveHead, 0);
    EXPECT_EQ(obj_index_list::liveTail, 0);
}

TEST_F(objectHandles, StaleAndZeroReleasesChangeNothing) {
    handleHolder* a = make(1);
    make(1);
    obj_index_list::release(0);
    // Handle 4106 has index 10, which is held, but under generation 0. The generations differ, so
    // the release is ignored and the object keeps its entry.
    obj_index_list::release(a->handleRecord.handle + 4096);
    EXPECT_EQ(obj_index_list::liveCount, 2u);
    EXPECT_EQ(liveOrder(), (std::vector<int32_t>{10, 19}));
}

TEST_F(objectHandles, TheSharedWalkSurvivesReleasesOfTheCurrentAndTheNextHandle) {
    for (int i = 0; i < 5; ++i)
        make(3); // 12, 21, 30, 39, 48
    std::vector<commandObj*> seen;
    // Kept as an address to compare with, since the object itself is destroyed during the walk.
    const commandObj* first = objects[0].get();
    int32_t cursor = 0;
    do {
        // A cursor of 0 asks for the head, and the call moves it on. It is 0 again after the last
        // object, which is why the loop tests it at the end and not before the first step.
        commandObj* object = obj_index_list::iterator::next(cursor);
        if (!object)
            break;
        seen.push_back(object);
        if (object == first) {
            objects[0].reset(); // the current one
            // At this point the walk has 21 as its next handle. Releasing that handle has to move
            // the shared walk on to 30, or the next step would follow an entry no longer in the
            // chain.
            objects[1].reset(); // the next one: skipped
        }
    } while (cursor != 0);
    EXPECT_EQ(seen, (std::vector<commandObj*>{const_cast<commandObj*>(first), objects[2].get(),
                                              objects[3].get(), objects[4].get()}));
    EXPECT_EQ(liveOrder(), (std::vector<int32_t>{30, 39, 48}));

    int32_t empty = 0;
    // The table is emptied before the objects go, so their handles name nothing when they are
    // destroyed.
    obj_index_list::resetAll();
    objects.clear();
    EXPECT_EQ(obj_index_list::iterator::next(empty), nullptr);
    EXPECT_EQ(empty, 0);
}

// A walk in batches answers what the walk one at a time answers, and leaves the shared walk's
// state as it does (the state is saved with the table), whatever the batch size.
TEST_F(objectHandles, BatchesOfTheSharedWalkAnswerAndLeaveWhatSingleStepsDo) {
    struct state {
        std::vector<commandObj*> seen;
        int32_t current, next;
    };
    const auto single = [] {
        state s;
        int32_t cursor = 0;
        do {
            commandObj* object = obj_index_list::iterator::next(cursor);
            if (!object)
                break;
            s.seen.push_back(object);
        } while (cursor != 0);
        s.current = obj_index_list::iterCurrent;
        s.next = obj_index_list::iterNext;
        return s;
    };
    const auto batched = [](int capacity) {
        state s;
        std::vector<commandObj*> batch(size_t(capacity), nullptr);
        int32_t cursor = 0;
        // The loop ends on an answer of 0 objects, not on a batch that is part full. A call after
        // the last handle therefore has to answer 0 and not start over from the head.
        while (int n = obj_index_list::iterator::nextBatch(cursor, batch.data(), capacity))
            s.seen.insert(s.seen.end(), batch.begin(), batch.begin() + n);
        s.current = obj_index_list::iterCurrent;
        s.next = obj_index_list::iterNext;
        return s;
    };
    for (int count : {0, 1, 5, 7}) {
        objects.clear();
        for (int i = 0; i < count; ++i)
            make(i % 3);
        // The bool adds 1 or 0 to the end of the range: counts 0 and 1 lose nothing, 5 loses the
        // object at position 2 and 7 the one at position 3. With the object made next, the walks
        // cover 1, 2, 5 and 7 objects.
        objects.erase(objects.begin() + count / 2, objects.begin() + count / 2 + (count > 2));
        make(8); // a handle given after a release, at the tail
        const state want = single();
        for (int capacity : {1, 2, 3, 16}) {
            // Overwrites what the single walk left behind, so that the batched walk must write
            // both values itself to pass.
            obj_index_list::iterCurrent = obj_index_list::iterNext = -1;
            const state got = batched(capacity);
            EXPECT_EQ(got.seen, want.seen) << count << " by " << capacity;
            EXPECT_EQ(got.current, want.current) << count << " by " << capacity;
            EXPECT_EQ(got.next, want.next) << count << " by " << capacity;
        }
    }
}

TEST_F(objectHandles, PeekAnswersTheObjectAndItsNextWithoutMoving) {
    handleHolder* a = make(4);
    handleHolder* b = make(4);
    int32_t cursor = 0, next = -1;
    EXPECT_EQ(obj_index_list::peek(cursor, next), a);
    // Peek replaces a cursor of 0 by the head, 4 + 9 = 13, and otherwise leaves it alone. The
    // caller moves on by copying next into it, and a next of 0 marks the last object.
    EXPECT_EQ(cursor, 13);
    EXPECT_EQ(next, 22);
    EXPECT_EQ(obj_index_list::peek(cursor, next), a);
    cursor = next;
    EXPECT_EQ(obj_index_list::peek(cursor, next), b);
    EXPECT_EQ(next, 0);
    objects.clear();
    cursor = 0;
    EXPECT_EQ(obj_index_list::peek(cursor, next), nullptr);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(next, 0);
}

TEST_F(objectHandles, NoHandleForAColourOutsideTheTableOrASecondClaim) {
    player* stranger = addPlayer(0);
    const struct {
        int colour;
        bool network;
    } cases[] = {{-1, false}, {9, false}, {100, false}, {9, true}};
    for (const auto& c : cases) {
        // The same player is recoloured for each case; valid colours are 0..8, so 9 is the first
        // one too high.
        stranger->setColourIndex(c.colour);
        networkGame = c.network;
        auto* capture = new jxtest::CaptureSink;
        ASSERT_TRUE(gameError.addSink(capture, true));
        theWininit.report_error("", false, nullptr, nullptr, nullptr);
        handleHolder object;
        object.owner = stranger;
        object.handleRecord.giveHandle(&object);
        EXPECT_EQ(object.handleRecord.handle, 0) << c.colour;
        EXPECT_EQ(obj_index_list::liveCount, 0u);
        // In a network game a modal box would stop this machine's frames: the error object.
        EXPECT_STREQ(theWininit.getLastReport(),
                     c.network ? "" : "Cant give ID in obj_index_list()");
        // The network case puts one line into the sink and leaves the last report alone; the other
        // cases do the reverse.
        ASSERT_EQ(capture->lines.size(), c.network ? 1u : 0u);
        if (c.network)
            EXPECT_NE(capture->lines[0].find("Cant give ID in obj_index_list()"),
                      std::string::npos);
        EXPECT_TRUE(gameError.removeSink(capture));
    }
    // networkGame is a global, so it is put back for whatever runs next.
    networkGame = false;

    handleHolder* held = make(5);
    // The second claim is refused and sets the record to 0, while the first claim stays counted in
    // the table.
    held->handleRecord.giveHandle(held);
    EXPECT_EQ(held->handleRecord.handle, 0) << "already in the live list";
    EXPECT_EQ(obj_index_list::liveCount, 1u);
}

// The table as the rules describe it, kept plainly: entries by index, the live handles in a
// vector in the order given.
struct handleModel {
    // Kept apart from the index and unsigned, so that stepping past the largest generation wraps
    // in a defined way.
    uint32_t generation[4096] = {};
    bool held[4096] = {};
    std::vector<int32_t> live;
    // Each colour starts with its base index as last handle, which is why its first handle is base
    // + 9.
    int32_t last[9] = {8, 1, 2, 3, 4, 5, 6, 7, 9};

    int32_t give(int colour) {
        static const int base[9] = {8, 1, 2, 3, 4, 5, 6, 7, 9};
        // Splits the last handle into generation and index. After 4106, for example, wanted is
        // 4096 and the search starts at 10 + 9 = 19.
        uint32_t wanted = uint32_t(last[colour]) & ~0xFFFu;
        int start = (last[colour] & 0xFFF) + 9;
        if (start >= 4096)
            start = base[colour];
        int found = -1;
        // Pass 0 takes a free entry of the same generation from start upwards. The test of found
        // in the loop conditions also keeps the later passes from running once an entry is found.
        for (int i = start; i < 4096 && found < 0; i += 9)
            if (!held[i] && generation[i] == wanted)
                found = i;
        // Pass 1 goes back to the base and wants the next generation, that is, entries released
        // once since the colour's last handle was of their generation.
        for (int i = base[colour]; i < 4096 && found < 0; i += 9)
            if (!held[i] && generation[i] == wanted + 4096)
                found = i;
        // Pass 2 takes the first free entry from the base, whatever its generation. If this fails
        // too, the colour is full and last stays unchanged.
        for (int i = base[colour]; i < 4096 && found < 0; i += 9)
            if (!held[i])
                found = i;
        if (found < 0)
            return 0;
        held[found] = true;
        const int32_t handle = int32_t(generation[found] + uint32_t(found));
        live.push_back(handle);
        last[colour] = handle;
        return handle;
    }
    void release(int32_t handle) {
        const int i = handle & 0xFFF;
        // A handle counts only if its entry is held under the same generation; zero and stale
        // handles stop here. Past this test the handle is in live exactly once, so the find below
        // cannot miss.
        if (!held[i] || generation[i] != (uint32_t(handle) & ~0xFFFu))
            return;
        held[i] = false;
        generation[i] += 4096;
        if (generation[i] == 0)
            generation[i] = 4096;
        live.erase(std::find(live.begin(), live.end(), handle));
    }
};

// One long run of random gives and releases (a few stale ones among them); the handles given
// and the live order at the end.
std::pair<std::vector<int32_t>, std::vector<int32_t>> randomRun(uint32_t seed) {
    // Two runs of one seed must start from the same table, last handles included, to give the same
    // handles.
    obj_index_list::resetAll();
    handleModel model;
    // The standard fixes the output of mt19937, and the draws are reduced with % instead of a
    // library distribution, so a seed gives the same run everywhere.
    std::mt19937 draw(seed);
    std::vector<std::unique_ptr<handleHolder>> alive;
    std::vector<int32_t> given;
    player* owners[9];
    for (int c = 0; c < 9; ++c)
        owners[c] = addPlayer(c);
    for (int step = 0; step < 12000; ++step) {
        // 0 to 5 gives, 6 to 8 releases and 9 tries a stale handle. A give with 1200 objects alive
        // becomes a release, and a release with none alive becomes a stale try. In a give, colour
        // 1 comes up in 2/3 + 1/27 of the draws, about 70 per cent, which is enough to fill its
        // 455 entries.
        const unsigned what = draw() % 10;
        if (what < 6 && alive.size() < 1200) {
            // Mostly colour 1, so that its 455 entries run out now and then.
            const int colour = draw() % 3 == 0 ? int(draw() % 9) : 1;
            auto object = std::make_unique<handleHolder>();
            object->owner = owners[colour];
            object->handleRecord.giveHandle(object.get());
            const int32_t expected = model.give(colour);
            EXPECT_EQ(object->handleRecord.handle, expected) << "step " << step;
            // Failed gives are recorded as 0 too; the caller counts them to see that a colour ran
            // out.
            given.push_back(expected);
            if (expected != 0)
                alive.push_back(std::move(object));
        } else if (what < 9 && !alive.empty()) {
            const size_t at = draw() % alive.size();
            // The model has to go first, because the erase destroys the object along with the
            // record the handle is read from. That destruction is what releases the handle in the
            // real table.
            model.release(alive[at]->handleRecord.handle);
            alive.erase(alive.begin() + long(at));
        } else if (!given.empty()) {
            const int32_t stale = given[draw() % given.size()];
            // The drawn handle may still be live, and releasing it here would take the entry from
            // an object in alive.
            if (!obj_index_list::isValidHandle(stale)) {
                obj_index_list::release(stale);
                model.release(stale);
            }
        }
        if (step % 997 == 0) {
            EXPECT_EQ(obj_index_list::liveCount, model.live.size());
            for (int32_t h : model.live)
                EXPECT_TRUE(obj_index_list::isValidHandle(h));
        }
    }
    // Copied before alive is cleared, since destroying the objects empties the chain.
    std::vector<int32_t> order = liveOrder();
    EXPECT_EQ(order, model.live);
    alive.clear();
    EXPECT_EQ(obj_index_list::liveCount, 0u);
    return {given, order};
}

TEST_F(objectHandles, LongRandomRunsFollowTheModelAndRepeatExactly) {
    for (uint32_t seed : {1u, 77u}) {
        const auto first = randomRun(seed);
        const auto second = randomRun(seed);
        EXPECT_EQ(first, second) << seed;
        EXPECT_GT(std::count(first.first.begin(), first.first.end(), 0), 0)
            << "the runs also exhaust colours";
    }
}

// Saves the objects' records and reads them back into an emptied table.
std::vector<handleHolder*> roundTrip(const std::vector<handleHolder*>& saved, bool& sound,
                                     void (*forge)(std::vector<unsigned char>&) = nullptr) {
    poCArchive out;
    out.openMemory();
    uint32_t count = uint32_t(saved.size());
    out.serialize(count, false);
    for (handleHolder* object : saved)
        out.serialize(object, false);
    EXPECT_TRUE(out.close());
    std::vector<unsigned char> bytes = out.getBytes();
    if (forge)
        forge(bytes);

    // The saved objects still exist and keep their records, but the table forgets them here, so
    // what it holds afterwards came from the archive.
    obj_index_list::resetAll();
    poCArchive in;
    EXPECT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    in.serialize(count, true);
    std::vector<handleHolder*> loaded(count);
    for (handleHolder*& object : loaded) {
        in.serialize(object, true);
        in.claim(object);
    }
    // Runs after the last object is read, because the entries come back with their objects and a
    // link may name one that is read later. A bad chain makes the close below answer false.
    obj_index_list::checkLoadedChain(in);
    sound = in.close();
    if (!sound) {
        for (handleHolder* object : loaded) {
            // A failed load may leave null pointers. For the others the handle is zeroed first, so
            // that deleting them releases nothing. On success the caller owns the loaded objects.
            if (object)
                object->handleRecord.handle = 0; // the table is not theirs
            delete object;
        }
        loaded.clear();
    }
    return loaded;
}

TEST_F(objectHandles, TheTableComesBackThroughTheObjectsThatHoldHandles) {
    handleHolder* a = make(1);
    handleHolder* b = make(2);
    handleHolder* c = make(1);
    objects.erase(objects.begin() + 1); // b's index 11 given back: generation 4096
    // Colour 2 goes on from 11 to 20 and does not reuse index 11. The new object is at the tail,
    // behind c with 19.
    b = make(2);                        // 20
    obj_index_list::syncReports[3] = {5, 0.25f, 0xABCDu};
    obj_index_list::iterNext = 19;
    const std::vector<int32_t> order = liveOrder();
    ASSERT_EQ(order, (std::vector<int32_t>{10, 19, 20}));

    bool sound = false;
    // The objects are saved in the order 10, 20, 19 while the chain runs 10, 19, 20, so the order
    // found after loading comes from the saved links and not from the order of reading.
    std::vector<handleHolder*> loaded = roundTrip({a, b, c}, sound);
    ASSERT_TRUE(sound);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(liveOrder(), order);
    EXPECT_EQ(obj_index_list::liveCount, 3u);
    EXPECT_EQ(obj_index_list::getObject(10), loaded[0]);
    EXPECT_EQ(obj_index_list::getObject(20), loaded[1]);
    EXPECT_EQ(obj_index_list::getObject(19), loaded[2]);
    EXPECT_EQ(obj_index_list::table[11].generation, 0) << "entries without an object are not saved";
    EXPECT_EQ(obj_index_list::lastIds[1], 19);
    EXPECT_EQ(obj_index_list::lastIds[2], 20);
    EXPECT_EQ(obj_index_list::iterNext, 19);
    EXPECT_EQ(obj_index_list::syncReports[3].worldCrc, 0xABCDu);
    EXPECT_EQ(obj_index_list::syncReports[3].randomDraw, 0.25f);
    EXPECT_EQ(obj_index_list::needsClear, 0);
    // The loaded objects go first and move the generations of 10, 19 and 20 on. The handles of the
    // first three objects are then stale, and clearing them changes nothing.
    for (handleHolder* object : loaded)
        delete object;
    EXPECT_EQ(obj_index_list::liveCount, 0u);
    objects.clear();
}

TEST_F(objectHandles, ALoadedChainThatMissesOrRepeatsAnEntryFailsTheLoad) {
    // Forgeries of one saved field each: the count, a link, the tail.
    const struct {
        const char* name;
        void (*change)();
    } cases[] = {
        {"count", [] { obj_index_list::liveCount = 2; }},
        {"loop", [] { obj_index_list::table[28].next = 10; }},
        {"skip", [] { obj_index_list::table[10].next = 28; }},
        {"tail", [] { obj_index_list::liveTail = 19; }},
        {"head", [] { obj_index_list::liveHead = 19; }},
    };
    for (const auto& c : cases) {
        objects.clear();
        // Puts the last handles back as well, so that the three objects get 10, 19 and 28 in every
        // round, as the forgeries expect.
        obj_index_list::resetAll();
        std::vector<handleHolder*> saved{make(1), make(1), make(1)};
        // The change is made before saving, so that it travels in the bytes. The skip, for
        // instance, links 10 straight to 28, and the walk then meets two entries where the count
        // says three.
        c.change();
        bool sound = true;
        roundTrip(saved, sound);
        EXPECT_FALSE(sound) << c.name;
    }
    objects.clear();
}

// The whole walk at once answers the objects the batched walk answers and leaves the shared walk
// as it does: over handles given back at the head, inside and at the tail and entries given
// again; over a chain that other hands wrote (a load, a forgery), which it follows; after more
// gives than the table has entries. It declines an entry without an object and a looping chain.
TEST_F(objectHandles, TheWholeWalkAtOnceAnswersAndLeavesWhatBatchesDo) {
    const auto same = [](const char* what) {
        std::vector<commandObj*> want;
        std::vector<commandObj*> batch(16);
        int32_t cursor = 0;
        while (const int n = obj_index_list::iterator::nextBatch(cursor, batch.data(), 16))
            want.insert(want.end(), batch.begin(), batch.begin() + n);
        const int32_t current = obj_index_list::iterCurrent, next = obj_index_list::iterNext;
        obj_index_list::iterCurrent = obj_index_list::iterNext = -1;
        std::vector<commandObj*> all(obj_index_list::kEntries);
        // Answers the number of objects written, or -1 if it declines the chain. The buffer has
        // room for the full table.
        const int count = obj_index_list::iterator::whole(all.data());
        ASSERT_GE(count, 0) << what;
        all.resize(size_t(count));
        EXPECT_EQ(all, want) << what;
        EXPECT_EQ(obj_index_list::iterCurrent, current) << what;
        EXPECT_EQ(obj_index_list::iterNext, next) << what;
    };
    same("empty");
    for (int i = 0; i < 40; ++i)
        make(i % 4);
    same("given");
    // Erased from the back to the front, so that each position still means the object made there:
    // the tail, one inside, and the head.
    objects.erase(objects.begin() + 39);
    objects.erase(objects.begin() + 17);
    objects.erase(objects.begin());
    make(2);
    same("given back and given");
    // The entry of colour 1's second handle again, a generation on: at the tail.
    const int32_t again = 19 + int32_t(obj_index_list::kGenerationStep);
    objects.erase(std::find_if(objects.begin(), objects.end(),
                               [](const auto& o) { return o->handleRecord.handle == 19; }));
    objects.push_back(std::make_unique<handleHolder>());
    objects.back()->owner = players[1];
    // Filed by handle because make(1) would go on from colour 1's last handle to a higher index
    // instead of taking 19 again.
    ASSERT_TRUE(jxtest::fileUnderHandle(*objects.back(), again));
    same("an entry given again");
    ASSERT_EQ(liveOrder().back(), again);

    // The head moved to the tail by hand.
    const int32_t first = obj_index_list::liveHead;
    const int32_t second = obj_index_list::table[first & 0xFFF].next;
    obj_index_list::liveHead = second;
    obj_index_list::table[second & 0xFFF].previous = 0;
    // The old tail must be linked to the moved entry while liveTail still names it. The live count
    // stays right, as the entry only changes its place.
    obj_index_list::table[obj_index_list::liveTail & 0xFFF].next = first;
    obj_index_list::table[first & 0xFFF].previous = obj_index_list::liveTail;
    obj_index_list::table[first & 0xFFF].next = 0;
    obj_index_list::liveTail = first;
    same("written by hand");
    objects.erase(objects.begin() + 5);
    same("written by hand, then given back");

    std::vector<handleHolder*> saved;
    for (auto& o : objects)
        saved.push_back(o.get());
    bool sound = false;
    std::vector<handleHolder*> loaded = roundTrip(saved, sound);
    ASSERT_TRUE(sound);
    // These handles match entries that now belong to the loaded objects, so without this the
    // destruction of the saved objects would release them.
    for (handleHolder* o : saved)
        o->handleRecord.handle = 0; // the loaded table is not theirs
    same("loaded");
    for (handleHolder* o : loaded)
        delete o;

    obj_index_list::resetAll();
    objects.clear();
    for (int i = 0; i < 3 * obj_index_list::kEntries; ++i) {
        make(i % 9);
        // Keeps 50 objects alive. The position i % 50 moves through them, so handles are given
        // back all along the chain while the indices come round again under later generations.
        if (objects.size() > 50)
            objects.erase(objects.begin() + long(i % 50));
    }
    same("many more gives than entries");

    std::vector<commandObj*> all(obj_index_list::kEntries);
    commandObj* held = obj_index_list::table[obj_index_list::liveTail & 0xFFF].object;
    // The entry stays linked but has lost its object; the pointer is put back below so that the
    // later checks start from a sound table.
    obj_index_list::table[obj_index_list::liveTail & 0xFFF].object = nullptr;
    EXPECT_EQ(obj_index_list::iterator::whole(all.data()), -1) << "an entry without an object";
    obj_index_list::table[obj_index_list::liveTail & 0xFFF].object = held;
    const int32_t tail = obj_index_list::liveTail;
    // With the tail linked to the head there is no 0 to stop at, so the walk has to notice the
    // loop itself.
    obj_index_list::table[tail & 0xFFF].next = obj_index_list::liveHead;
    EXPECT_EQ(obj_index_list::iterator::whole(all.data()), -1) << "a looping chain";
    obj_index_list::table[tail & 0xFFF].next = 0;
    same("mended");
}

} // namespace
