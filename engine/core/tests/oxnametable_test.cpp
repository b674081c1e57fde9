// oxCNameTable: ids by order of addition, first-match look-up, removal and the text limit.
#include "oxnametable.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <string>

TEST(oxCNameTable, IdsFollowTheOrderOfAdditionAndLookUpTakesTheFirstMatch) {
    oxCNameTable t;
    EXPECT_EQ(t.add("scene"), 0);
    EXPECT_EQ(t.add("name"), 1);
    EXPECT_EQ(t.add("scene"), 2);
    EXPECT_EQ(t.find("scene"), 0);
    EXPECT_EQ(t.find("Scene"), -1); // case-sensitive
    EXPECT_EQ(t.find("nam"), -1);
    EXPECT_EQ(t.find("namex", 4), 1);
    EXPECT_EQ(t.getCount(), 3);
    EXPECT_STREQ(t.entryAt(2)->text, "scene");
    EXPECT_EQ(t.entryAt(3), nullptr);
    EXPECT_EQ(t.entryAt(-1), nullptr);
}

TEST(oxCNameTable, RemoveTakesTheFirstEntryWithTheText) {
    oxCNameTable t;
    t.add("a");
    t.add("b");
    t.add("a");
    EXPECT_TRUE(t.remove("a"));
    EXPECT_EQ(t.getCount(), 2);
    EXPECT_EQ(t.find("a"), 2);
    EXPECT_STREQ(t.entryAt(0)->text, "b");
    EXPECT_FALSE(t.remove("zzz"));
    EXPECT_FALSE(t.remove(nullptr));
    EXPECT_EQ(t.getCount(), 2);
    t.clear();
    EXPECT_EQ(t.getCount(), 0);
    EXPECT_EQ(t.find("b"), -1);
}

TEST(oxCNameTable, TextsAreCutTo67Characters) {
    oxCNameTable t;
    const std::string longName(100, 'k');
    EXPECT_EQ(t.add(longName.c_str()), 0);
    EXPECT_EQ(std::string(t.entryAt(0)->text), std::string(67, 'k'));
    EXPECT_EQ(t.find(std::string(67, 'k').c_str()), 0);
    EXPECT_EQ(t.find(longName.c_str()), -1);
}

TEST(oxCNameTable, BucketFormula) {
    // h = (h * 64 + c - 32) mod 257 over the characters.
    EXPECT_EQ(oxCNameTable::bucketOf("", 0), 0);
    EXPECT_EQ(oxCNameTable::bucketOf("a", 1), (97 - 32) % 257);
    EXPECT_EQ(oxCNameTable::bucketOf("ab", 2), ((65 * 64) + 98 - 32) % 257);
    EXPECT_EQ(oxCNameTable::bucketOf(" ", 1), 0);
    EXPECT_EQ(oxCNameTable::bucketOf("\x01", 1), 257 - 31); // taken non-negative
}

TEST(oxCNameTable, RemovalKeepsTheOrderOfTheOthersAndTheFirstOfEachText) {
    oxCNameTable t;
    for (const char* n : {"a", "b", "a", "c", "b", "a"})
        t.add(n);
    t.remove("b");
    t.remove("a");
    // Left in order: a (id 2), c, b (id 4), a (id 5).
    ASSERT_EQ(t.getCount(), 4);
    const char* expected[] = {"a", "c", "b", "a"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(t.entryAt(i)->text, expected[i]) << i;
    EXPECT_EQ(t.entryAt(4), nullptr);
    EXPECT_EQ(t.find("a"), 2);
    EXPECT_EQ(t.find("b"), 4);
    EXPECT_EQ(t.add("d"), 4); // the id is the number of entries held
    EXPECT_TRUE(t.remove("a"));
    EXPECT_TRUE(t.remove("a"));
    EXPECT_FALSE(t.remove("a")); // none left
    EXPECT_EQ(t.find("a"), -1);
    EXPECT_EQ(t.getCount(), 3);
    EXPECT_STREQ(t.entryAt(0)->text, "c");
}

// Names come and go with the nodes of a scene: every one of many names, distinct or all the
// same, is found where it was added and removed, later entries keeping their order. How long
// that takes is measured by the name table benchmark.
TEST(oxCNameTable, AHundredThousandNamesAreFoundAndRemovedInTurn) {
    constexpr int kNames = 100000;
    for (bool same : {false, true}) {
        SCOPED_TRACE(same ? "one name" : "distinct names");
        oxCNameTable t;
        std::vector<std::string> names;
        for (int i = 0; i < kNames; ++i)
            names.push_back(same ? "unnamed" : "node" + std::to_string(i));
        for (int i = 0; i < kNames; ++i)
            ASSERT_EQ(t.add(names[size_t(i)].c_str()), i);
        for (int i = 0; i < kNames; ++i) {
            ASSERT_EQ(t.find(names[size_t(i)].c_str()), i);
            t.remove(names[size_t(i)].c_str());
            ASSERT_EQ(t.getCount(), kNames - 1 - i);
            if (i + 1 < kNames && i % 997 == 0) {
                ASSERT_STREQ(t.entryAt(0)->text, names[size_t(i) + 1].c_str());
            }
        }
        EXPECT_EQ(t.find(names[0].c_str()), -1);
    }
}
