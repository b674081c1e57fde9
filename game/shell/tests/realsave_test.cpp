// A real saved game, written by saveGame over the shipped skirmish level as the game's level loader
// loaded it: read back whole it loads; cut (at every byte of its headers and first values, the
// start of every sixteenth record, an embedded object's or a class's part of an object, and a
// stride over the whole) it fails with its reason and leaves nothing of what it read: no player,
// object or territory (a failed read's players, which the territories' flags and the objects name
// as owners, once outlived the archive in them; its creatures were freed by the archive while their
// list still held them).
#include "players/gameplayers.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/jx.h"
#include "shell/savegame.h"
#include "tests/support/loadedlevel.h"
#include "testutil.h"
#include "world/objecthandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A writing archive that notes where each record begins: every embedded object and every class
// part of an object (its base classes' parts each ask the gate first).
class recordStarts : public poCArchive {
  public:
    using poCArchive::serialize;
    bool serialize(poCPersistence& object, bool loading) override {
        starts.insert(getBytes().size());
        return poCArchive::serialize(object, loading);
    }
    bool serializeBase(poCPersistence& object, bool loading) override {
        starts.insert(getBytes().size());
        return poCArchive::serializeBase(object, loading);
    }
    std::set<size_t> starts;
};

class realSave : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        level = std::make_unique<jxtest::loadedSkirmish>();
        std::string why;
        ASSERT_TRUE(level->load(why)) << why;
    }
    void TearDown() override {
        level.reset();
        GameRootTest::TearDown();
    }
    // The bytes read as loadGame reads them over the started level; the archive's reason when
    // they do not read.
    static bool read(const std::vector<unsigned char>& bytes, std::string& error) {
        poCArchive archive;
        bool sound = archive.openMemory(bytes.data(), bytes.size());
        savedGameHeader header;
        if (sound)
            sound = readSavedGameHeader(archive, header) && readSavedGame(archive);
        sound = archive.close() && sound;
        error = archive.getError();
        return sound;
    }
    std::unique_ptr<jxtest::loadedSkirmish> level;
};

TEST_F(realSave, EveryCutFailsWithItsReasonAndLeavesNothingHalfRead) {
    std::string why;
    const std::vector<unsigned char> bytes = level->save("real", why);
    ASSERT_FALSE(bytes.empty()) << why;
    const int32_t players = cJxGamePlayers::getNumPlayers();
    const int32_t objects = int32_t(theObjectHandler->getCount());
    ASSERT_GT(players, 1);
    ASSERT_GT(objects, 50);
    // Where the records begin: the game written again into memory, behind the file's own
    // header values.
    recordStarts recorder;
    recorder.openMemory();
    theJx.serializeGame(recorder, false);
    ASSERT_TRUE(recorder.close()) << recorder.getError();
    const size_t body = recorder.getBytes().size();
    ASSERT_GT(bytes.size(), body);
    const size_t shift = bytes.size() - body;
    ASSERT_TRUE(std::equal(recorder.getBytes().begin() + 8, recorder.getBytes().end(),
                           bytes.begin() + long(shift) + 8))
        << "the save holds the game as written again";
    std::set<size_t> cuts;
    for (size_t length = 0; length < shift + 64; ++length)
        cuts.insert(length);
    // Every sixteenth record's start (all of them took minutes under the checks), and a stride.
    size_t n = 0;
    for (size_t start : recorder.starts)
        if (n++ % 16 == 0)
            cuts.insert(shift + start);
    for (size_t k = 1; k < 64; ++k)
        cuts.insert(bytes.size() * k / 64);
    for (size_t back = 1; back <= 16; ++back)
        cuts.insert(bytes.size() - back);
    ASSERT_TRUE(read(bytes, why)) << why;
    for (size_t length : cuts) {
        if (length >= bytes.size())
            continue;
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(length));
        const int32_t standing[] = {cJxGamePlayers::getNumPlayers(), theObjectHandler->getCount(),
                                    numTerritories};
        std::string error;
        EXPECT_FALSE(read(cut, error)) << "cut at " << length << " of " << bytes.size();
        EXPECT_FALSE(error.empty()) << "cut at " << length;
        // Cut in its header, the save starts nothing and the game stands as it stood; past it, the
        // game is emptied and nothing read stays.
        const bool inHeader = length < shift + 8;
        EXPECT_EQ(cJxGamePlayers::getNumPlayers(), inHeader ? standing[0] : 0)
            << "cut at " << length;
        EXPECT_EQ(theObjectHandler->getCount(), inHeader ? standing[1] : 0) << "cut at " << length;
        EXPECT_EQ(numTerritories, inHeader ? standing[2] : 0) << "cut at " << length;
    }
    // After all of them the whole save still loads, with all its objects.
    ASSERT_TRUE(read(bytes, why)) << why;
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), players);
    EXPECT_EQ(int32_t(theObjectHandler->getCount()), objects);
}

} // namespace
