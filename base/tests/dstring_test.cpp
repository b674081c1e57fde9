// Strings: dCString copies and compares its text and travels through archives; dCHashedString
// compares by hash and text.
#include "dString.h"
#include "poArchive.h"

#include <gtest/gtest.h>

TEST(dCString, CopiesItsTextAndCompares) {
    char source[] = "flag";
    dCString s(source);
    source[0] = 'X';
    EXPECT_STREQ(s.get(), "flag");
    dCString copy(s);
    EXPECT_TRUE(copy == s);
    copy = "other";
    EXPECT_FALSE(copy == s);
    EXPECT_TRUE(copy == "other");
    EXPECT_STREQ(dCString(nullptr).get(), "");
    EXPECT_EQ(dCString().getLength(), 0u);
    const dCString& same = copy; // through a reference: the compiler would flag copy = copy
    copy = same;                 // self-assignment keeps the text
    EXPECT_STREQ(copy.get(), "other");
}

TEST(dCString, RoundTripsThroughAnArchiveByReference) {
    dCString s("value text");
    dCString* p = &s;
    poCArchive out;
    out.openMemory();
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    dCString* back = nullptr;
    in.serialize(back, true);
    EXPECT_TRUE(in.close()) << in.getError();
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->get(), "value text");
    delete back;
}

TEST(dCHashedString, EqualWhenTheTextsAre) {
    const dCHashedString a("counter1"), b(dCString("counter1")), c("counter2");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.getHash(), b.getHash());
    EXPECT_EQ(dCHashedString::hashOf(""), 2166136261u); // FNV-1a offset basis
    EXPECT_EQ(dCHashedString::hashOf("a"), 0xE40C292Cu);
}
