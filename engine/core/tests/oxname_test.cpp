// oxCName: lower-casing, numeric suffixes, 12-bit hashes, equality and same-base tests.
#include "oxname.h"

#include <gtest/gtest.h>

#include <string>

TEST(oxCName, HashesOfKnownTexts) {
    EXPECT_EQ(oxCName("abc").getHashValue(), 683u);
    EXPECT_EQ(oxCName("scene").getHashValue(), 3357u);
    EXPECT_EQ(oxCName("unnamed").getHashValue(), 1997u);
    EXPECT_EQ(oxCName("SCENE").getHashValue(), 3357u);
    // Bytes above 127 count as negative; the hash stays within 12 bits.
    EXPECT_LT(oxCName("\xE9t\xE9").getHashValue(), 4096u);
    // With a signed char, 0xFF is -1, and masking with 0xFFF gives 4095.
    EXPECT_EQ(oxCName::hashOf("\xFF"), uint32_t((0 - 1) & 0xFFF));
}

TEST(oxCName, NullAndEmptyGiveTheEmptyName) {
    oxCName a(nullptr), b(""), c;
    // A null pointer, an empty text and default construction must all end in the same state.
    for (const oxCName* n : {&a, &b, &c}) {
        EXPECT_TRUE(n->isEmpty());
        EXPECT_EQ(n->getLength(), 0);
        EXPECT_EQ(n->getHashValue(), 0u);
        EXPECT_FALSE(n->hasSuffix());
    }
}

TEST(oxCName, SuffixesAsTheTextEndsInDigits) {
    struct Case {
        const char* text;
        bool suffix;
        int value;
    };
    // A suffix starts at the first non-zero digit of the trailing run; zeros before it belong to
    // the base. So "tank012" has the base "tank0" and the value 12, while "tank0" has no suffix at
    // all.
    const Case cases[] = {{"tank12", true, 12}, {"tank012", true, 12}, {"tank0", false, 0},
                          {"tank", false, 0},   {"123", true, 123},    {"a0", false, 0},
                          {"007", true, 7},     {"t9", true, 9}};
    for (const Case& c : cases) {
        oxCName n(c.text);
        EXPECT_EQ(n.hasSuffix(), c.suffix) << c.text;
        if (c.suffix) {
            EXPECT_EQ(n.getSuffixValue(), c.value) << c.text;
        }
    }
}

TEST(oxCName, IncVersionRaisesOrAppendsTheSuffix) {
    struct Case {
        const char* before;
        const char* after;
    };
    // Since leading zeros stay in the base, "tank09" becomes "tank010": the 9 turns into 10 behind
    // the kept zero. A name without a suffix gets a 1 appended, even after a zero, as in "tank0"
    // to "tank01".
    const Case cases[] = {{"tank9", "tank10"}, {"tank09", "tank010"}, {"tank", "tank1"},
                          {"tank0", "tank01"}, {"a0", "a01"},         {"wheel17", "wheel18"}};
    for (const Case& c : cases) {
        oxCName n(c.before);
        EXPECT_TRUE(n.incVersion()) << c.before;
        EXPECT_STREQ(n.getString(), c.after) << c.before;
        // The stored hash must follow the changed text, or the name would no longer match one
        // built from the same text.
        EXPECT_EQ(n.getHashValue(), oxCName::hashOf(c.after)) << c.before;
        EXPECT_TRUE(n.hasSuffix());
    }
    oxCName a0("a0");
    a0.incVersion();
    EXPECT_EQ(a0.getSuffixValue(), 1);
}

TEST(oxCName, SetVersionReplacesOrAppendsTheSuffixWhereItFits) {
    struct Case {
        const char* before;
        int32_t version;
        const char* after; // null: refused, the name unchanged
    };
    // Version 0 is refused, as a lone zero would not read back as a suffix. The long cases probe
    // the limit of 31 characters: 29 letters leave room for 99 but not for 100, and 31 letters
    // leave room for no digit.
    const Case cases[] = {
        {"tank9", 12, "tank12"},
        {"tank", 3, "tank3"},
        {"tank09", 100, "tank0100"},
        {"tank0", 1, "tank01"},
        {"", 7, "7"},
        {"shot5", 0, nullptr},
        {"abcdefghijklmnopqrstuvwxyzabc98", 99, "abcdefghijklmnopqrstuvwxyzabc99"},
        {"abcdefghijklmnopqrstuvwxyzabc98", 100, nullptr},
        {"abcdefghijklmnopqrstuvwxyzabcde", 1, nullptr},
        {"n7", INT32_MAX, "n2147483647"}};
    for (const Case& c : cases) {
        oxCName n(c.before);
        EXPECT_EQ(n.setVersion(c.version), c.after != nullptr) << c.before << " " << c.version;
        // A refused version must leave the whole name as it was, so the text before is expected
        // again.
        const char* expected = c.after ? c.after : c.before;
        EXPECT_STREQ(n.getString(), expected) << c.before << " " << c.version;
        // The same name as its text read anew: suffix, base and hash.
        const oxCName read(expected);
        EXPECT_EQ(n, read);
        EXPECT_EQ(n.hasSuffix(), read.hasSuffix()) << expected;
        EXPECT_EQ(n.getSuffixValue(), read.getSuffixValue()) << expected;
        EXPECT_EQ(n.getBaseLength(), read.getBaseLength()) << expected;
    }
}

TEST(oxCName, LongTextsAreCutTo31CharactersAndNeverOverrun) {
    // The text has 40 characters; the cut keeps the 26 letters and "01234". The suffix and the
    // hash come from the cut text, so the value is 1234 and the zero falls to the base.
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    oxCName n(forty.c_str());
    EXPECT_EQ(n.getLength(), 31);
    EXPECT_EQ(std::string(n.getString()), "abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_EQ(n.getSuffixValue(), 1234);
    EXPECT_EQ(n.getHashValue(), oxCName::hashOf("abcdefghijklmnopqrstuvwxyz01234"));

    // A full name whose suffix would need another digit is left as it is.
    oxCName full("abcdefghijklmnopqrstuvwxyzabcd9");
    // 30 letters and one digit fill the name, so going from 9 to 10 would need a 32nd character.
    ASSERT_EQ(full.getLength(), 31);
    EXPECT_FALSE(full.incVersion());
    EXPECT_STREQ(full.getString(), "abcdefghijklmnopqrstuvwxyzabcd9");
    oxCName noSuffix("abcdefghijklmnopqrstuvwxyzabcde");
    EXPECT_FALSE(noSuffix.incVersion());
    EXPECT_EQ(noSuffix.getLength(), 31);
    // Within the length the suffix still grows.
    oxCName fits("abcdefghijklmnopqrstuvwxyzabc98");
    EXPECT_TRUE(fits.incVersion());
    EXPECT_STREQ(fits.getString(), "abcdefghijklmnopqrstuvwxyzabc99");
    // A suffix beyond the int range saturates instead of overflowing.
    oxCName huge("n99999999999999999999");
    // A suffix at INT32_MAX has no next value, so incVersion must refuse although the text has
    // room.
    EXPECT_EQ(huge.getSuffixValue(), INT32_MAX);
    EXPECT_FALSE(huge.incVersion());
}

TEST(oxCName, EqualityIgnoresTheCaseOfTheSourceText) {
    EXPECT_EQ(oxCName("Tank"), oxCName("tank"));
    EXPECT_NE(oxCName("tank"), oxCName("tanks"));
    oxCName a("Turret01");
    oxCName b;
    b = a;
    EXPECT_EQ(a, b);
    oxCName c(a);
    // Copies carry the parsed suffix along with the text: "turret01" has the base "turret0" and
    // the value 1.
    EXPECT_EQ(c.getSuffixValue(), 1);
    EXPECT_STREQ(c.getString(), "turret01");
}

TEST(oxCName, SameBase) {
    // Bases are compared without their suffixes and must not be empty. "tank" and "tank2" share
    // one, but "12" and "34" consist of suffix alone and so match nothing, as do two empty names.
    EXPECT_TRUE(oxCName("wheel3").hasSameBase(oxCName("wheel17")));
    EXPECT_FALSE(oxCName("wheel3").hasSameBase(oxCName("wheels3")));
    EXPECT_FALSE(oxCName("12").hasSameBase(oxCName("34")));
    EXPECT_TRUE(oxCName("tank").hasSameBase(oxCName("tank2")));
    EXPECT_FALSE(oxCName("").hasSameBase(oxCName("")));
}
