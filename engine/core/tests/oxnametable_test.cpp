// oxCNameTable: ids by order of addition, first-match look-up, removal and the text limit.
#include "oxnametable.h"

#include <gtest/gtest.h>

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
    t.remove("a");
    EXPECT_EQ(t.getCount(), 2);
    EXPECT_EQ(t.find("a"), 2);
    EXPECT_STREQ(t.entryAt(0)->text, "b");
    t.remove("zzz");
    t.remove(nullptr);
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
