// The hero table: a hundred heroes at most, look-ups by exact name, and the table through an
// archive and back (a cut archive changes nothing).
#include "players/heroes.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/capturesink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the static hero table by adding heroes, looking them up by index and by name, clearing
// the table and passing it through an in-memory poCArchive. The tests share that one table, and
// those that expect fixed indices need it empty when they start. writeTable and readTable form the
// round trip: the first turns the current table into bytes, the second loads such bytes over
// whatever the table then holds. The last test leaves the table alone and watches the error log
// while heroes are made without values.
TEST(heroes, TheTableHoldsAHundredHeroesAndRefusesTheNext) {
    for (int32_t i = 0; i < heroInfo::kMaxHeroes; ++i)
        ASSERT_EQ(heroInfo::add(("hero" + std::to_string(i)).c_str(), i, 0, 0, 0, 0), i);
    EXPECT_EQ(heroInfo::add("one too many", 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(heroInfo::getCount(), 100);
    EXPECT_EQ(heroInfo::findIndex("one too many"), -1);
    // The loop passed i as the second argument, so the last hero accepted, number 99, carries 99
    // here.
    EXPECT_EQ(heroInfo::get(99)->secondLevelBonus, 99);
    EXPECT_EQ(heroInfo::get(100), nullptr);
    heroInfo::clearAll();
    EXPECT_EQ(heroInfo::getCount(), 0);
    EXPECT_EQ(heroInfo::get(0), nullptr);
}

TEST(heroes, NamesAreFoundExactlyAndTheFirstMatchWins) {
    heroInfo::add("Kestrel", 0, 0, 0, 0, 0);
    heroInfo::add("Brand", 0, 0, 0, 0, 0);
    heroInfo::add("Kestrel", 0, 0, 0, 0, 1);
    heroInfo::get(0)->objectHandle = 4097;
    heroInfo::get(2)->objectHandle = 8193;
    // A hero that is found reports its own handle, which is 0 for Brand because none was set; -1
    // is kept for names not in the table. Kestrel stands at 0 and 2, and the answer must be 4097,
    // not 8193.
    struct Case {
        const char* name;
        int32_t index, handle;
    } cases[] = {{"Kestrel", 0, 4097}, {"Brand", 1, 0},      {"kestrel", -1, -1},
                 {"Kestrel ", -1, -1}, {"Stranger", -1, -1}, {"", -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(heroInfo::findIndex(c.name), c.index) << c.name;
        EXPECT_EQ(heroInfo::findObjectHandle(c.name), c.handle) << c.name;
    }
    EXPECT_EQ(heroInfo::findIndex(nullptr), -1);
}

std::vector<unsigned char> writeTable() {
    poCArchive archive;
    archive.openMemory();
    // Archiving any one hero carries the whole table, so the second serves as well as the first.
    // The table must hold at least two heroes, because get gives null past the end.
    heroInfo* root = heroInfo::get(1);
    archive.serialize(root, false);
    EXPECT_TRUE(archive.close()) << archive.getError();
    return archive.getBytes();
}

bool readTable(const unsigned char* bytes, size_t size) {
    poCArchive archive;
    if (!archive.openMemory(bytes, size))
        return false;
    heroInfo* root = nullptr;
    archive.serialize(root, true);
    // Damage met while reading shows up in the result of close, so that result decides whether the
    // read succeeded.
    return archive.close();
}

TEST(heroes, TheTableComesBackFromAnArchiveInItsOrder) {
    heroInfo::add("Kestrel", 1, 2, 300, 4, 0);
    heroInfo::add("Brand", 5, 6, 700, 8, 1);
    heroInfo::add(nullptr, 9, 10, 11, 12, 0);
    heroInfo::get(0)->objectHandle = 4097;
    const std::vector<unsigned char> bytes = writeTable();
    heroInfo::clearAll();
    // This hero must vanish: a read that appended instead of replacing would leave four heroes,
    // not three.
    heroInfo::add("stale", 0, 0, 0, 0, 0);
    ASSERT_TRUE(readTable(bytes.data(), bytes.size()));
    ASSERT_EQ(heroInfo::getCount(), 3);
    struct Want {
        const char* name;
        int32_t a, b, c, d, handle;
        uint8_t flag;
    } wanted[] = {{"Kestrel", 1, 2, 300, 4, 4097, 0},
                  {"Brand", 5, 6, 700, 8, 0, 1},
                  {nullptr, 9, 10, 11, 12, 0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        const heroInfo* h = heroInfo::get(i);
        const Want& w = wanted[i];
        if (w.name)
            EXPECT_STREQ(h->getName(), w.name) << i;
        else
            EXPECT_EQ(h->getName(), nullptr) << i;
        EXPECT_EQ(h->secondLevelBonus, w.a) << i;
        EXPECT_EQ(h->experienceBonus, w.b) << i;
        EXPECT_EQ(h->baseHealth, w.c) << i;
        EXPECT_EQ(h->kept, w.d) << i;
        EXPECT_EQ(h->objectHandle, w.handle) << i;
        EXPECT_EQ(h->flag, w.flag) << i;
    }
    EXPECT_EQ(heroInfo::findIndex("stale"), -1);
}

TEST(heroes, ACutArchiveLeavesTheTableAsItWas) {
    heroInfo::add("Kestrel", 1, 2, 300, 4, 0);
    heroInfo::add("Brand", 5, 6, 700, 8, 1);
    const std::vector<unsigned char> bytes = writeTable();
    heroInfo::clearAll();
    heroInfo::add("kept", 3, 0, 0, 0, 0);
    // Tries each proper prefix, from no bytes up to one byte short of the whole.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(readTable(bytes.data(), cut)) << cut;
        ASSERT_EQ(heroInfo::getCount(), 1) << cut;
        EXPECT_STREQ(heroInfo::get(0)->getName(), "kept") << cut;
    }
}

TEST(heroes, OnlyAnArchiveMakesAHeroWithoutItsValues) {
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    { heroInfo outsideAnArchive; }
    // Copied out now because removing the sink destroys it. Both steps are gathered in one list,
    // so a size of 1 shows that the factory's hero logged nothing.
    std::vector<std::string> lines = capture->lines;
    capture->lines.clear();
    delete poNDynCreate::poCAbstractFactory::createObject("heroInfo");
    lines.insert(lines.end(), capture->lines.begin(), capture->lines.end());
    poCArchive::poErr.removeSink(capture); // the sink goes with its removal
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Default constructor only for use by serialization"),
              std::string::npos);
}

} // namespace
