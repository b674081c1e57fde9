// Parameter types and their entries: range enumeration and validation as tables, the shared
// 41-byte buffer's overflow reports, string and user-list entries, a type's enumeration and
// validation over its entries, and the key search of the parameter list.
#include "capturesink.h"
#include "eaLibrary.h"
#include "eaParam.h"
#include "eaParamList.h"
#include "eaPlotwright.h"
#include "plotwrighttest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects what an entry offers through its own first/next enumeration, so the entry's position
// changes and two enumerations of one entry cannot be nested. Each text is copied into a string at
// once, because a range entry composes its values in a buffer that the next value overwrites. The
// limit of 100 turns an enumeration that never ends into a failed comparison instead of a hang.
std::vector<std::string> values(eaCParamEntry& e) {
    std::vector<std::string> out;
    for (char* v = e.getFirstValue(); v && out.size() < 100; v = e.getNextValue())
        out.push_back(v);
    return out;
}

std::vector<std::string> values(eaCParam& p) {
    std::vector<std::string> out;
    for (char* v = p.getFirstEntry(); v && out.size() < 100; v = p.getNextEntry())
        out.push_back(v);
    return out;
}

std::string orNull(const char* text) {
    return text ? text : "<null>";
}

} // namespace

// The offered values are first, first + step and so on while they do not pass last: 1, 4, 7 for 1
// to 9 by 3, since 10 would be too far. In the last case another step from 2147483645 would leave
// the int range, so the enumeration has to stop without computing a wrapped value. A null prefix
// or suffix counts the same as an empty one.
TEST(eaCParamRangeEntry, OffersFirstThenEveryStepUpToLast) {
    struct Case {
        int first, last, step;
        const char* prefix;
        const char* suffix;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {1, 10, 3, nullptr, nullptr, {"1", "4", "7", "10"}},
        {1, 9, 3, nullptr, nullptr, {"1", "4", "7"}},
        {5, 5, 1, "", "", {"5"}},
        {-2, 2, 2, "x", nullptr, {"x-2", "x0", "x2"}},
        {10, 30, 10, "", " s", {"10 s", "20 s", "30 s"}},
        {9, 1, 3, nullptr, nullptr, {"9"}}, // last below first: first alone
        {2147483640, 2147483647, 5, nullptr, nullptr, {"2147483640", "2147483645"}},
    };
    for (const Case& c : cases) {
        // The bounds -100 and 100 concern validation and do not cut the offered values: the last
        // case offers numbers far above 100.
        eaCParamRangeEntry e(c.first, c.last, c.step, -100, 100, c.prefix, c.suffix, 0);
        EXPECT_EQ(values(e), c.offered) << c.first << ".." << c.last << " step " << c.step;
        // The count has to agree with the enumeration, also where last lies below first and one
        // value is left.
        EXPECT_EQ(e.getNumValues(), c.offered.size()) << c.first << ".." << c.last;
    }
}

// An accepted text is not handed back as typed but composed again from the number, with the prefix
// and suffix in the entry's own spelling. So "007" becomes "7", and "PL 5" becomes "Pl5".
TEST(eaCParamRangeEntry, ValidatesNumbersWithinBoundsWithOptionalPrefixAndSuffix) {
    struct Case {
        const char* prefix;
        const char* suffix;
        const char* input;
        const char* accepted; // null: rejected
    };
    // In "5 pts pts" the first " pts" starts at index 1 and ends at index 5 of 9, so text is left
    // after it and the input is rejected, although a second " pts" does end it. In "#50%" both
    // marks are taken off, 50 lies within the bounds, and both are put back.
    const Case cases[] = {
        {"", "", "007", "7"},
        {"", "", "42", "42"},
        {"", "", "  -5", "-5"},
        {"", "", "101", nullptr},  // above highest
        {"", "", "-101", nullptr}, // below lowest
        {"", "", "abc", nullptr},
        {"", "", "", nullptr},
        {"", "", "12abc", "12"}, // characters after the number are ignored
        {"Pl", "", "5", "Pl5"},  // the prefix is optional
        {"Pl", "", "pl5", "Pl5"},
        {"Pl", "", "PL 5", "Pl5"},
        {"Pl", "", "5pl", nullptr}, // present, but not at the start
        {"", " pts", "5", "5 pts"},
        {"", " pts", "5 PTS", "5 pts"},
        {"", " pts", "5 pts pts", nullptr}, // the first occurrence must end the text
        {"", " pts", "5 ptsx", nullptr},
        {"#", "%", "#50%", "#50%"},
    };
    for (const Case& c : cases) {
        CaptureSink sink(eaErr);
        // The entry offers 0 to 10 but accepts -100 to 100, which is why 42 and 50 pass: a user
        // may type a number that is not on offer.
        eaCParamRangeEntry e(0, 10, 1, -100, 100, c.prefix, c.suffix, 0);
        EXPECT_EQ(orNull(e.validate(c.input)), orNull(c.accepted))
            << "'" << c.prefix << "' '" << c.suffix << "' " << c.input;
        // A rejection is an ordinary answer, given by the null result alone; nothing is reported
        // for it.
        EXPECT_TRUE(sink.reports.empty()) << c.input;
    }
}

TEST(eaCParamRangeEntry, OverlongTextsAreReportedAndNeverPassTheSharedBuffer) {
    CaptureSink sink(eaErr);
    // The bounds 0 to 9 would let the final 9 of the long input through, so the result "0" proves
    // that the 41st character was dropped and not read.
    eaCParamRangeEntry numbers(0, 9, 1, 0, 9, "", "", 0);
    // 41 characters: judged on the first 40, which are zeros.
    const std::string input = std::string(40, '0') + "9";
    EXPECT_EQ(orNull(numbers.validate(input.c_str())), "0");
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "String Overflow.");
    EXPECT_EQ(sink.reports[0].source, "eaParamEntry");
    EXPECT_EQ(sink.reports[0].level, 5);
    // Emptied so that the next counts start from zero; the sink goes on capturing.
    sink.clear();
    // 40 characters are no overflow.
    EXPECT_EQ(orNull(numbers.validate(std::string(40, '0').c_str())), "0");
    EXPECT_TRUE(sink.reports.empty());

    // A composed value past 40 characters is reported and cut at the buffer's end.
    const std::string prefix(39, 'p');
    // The full text would be 39 + 2 + 6 = 47 characters. Cut at 40 it keeps the prefix and the 1
    // of "10". Though both the number and the suffix run over, there is one report for the whole
    // value.
    eaCParamRangeEntry wide(10, 10, 1, 0, 100, prefix.c_str(), "suffix", 0);
    const std::string composed = wide.getFirstValue();
    EXPECT_EQ(composed, (prefix + "10suffix").substr(0, eaCParamRangeEntry::kMaxText));
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "String overflow.");
}

// validate() compares the whole word without regard to case, so "Tanks" is refused although it
// begins with "Tank". A null text is refused too.
TEST(eaCParamStringEntry, ValidatesTheWordInAnyCaseAsItsOwnSpelling) {
    eaCParamStringEntry e("Tank", 7);
    EXPECT_EQ(e.getType(), PARAM_ENTRY_STRING);
    EXPECT_EQ(e.getFlags(), 7u);
    EXPECT_EQ(e.getNumValues(), 1u);
    EXPECT_EQ(values(e), std::vector<std::string>{"Tank"});
    // Compares addresses, not characters: the result has to be the entry's own text and not a copy
    // of it.
    EXPECT_EQ(e.validate("tANK"), e.getText());
    EXPECT_EQ(e.validate("Tanks"), nullptr);
    EXPECT_EQ(e.validate(nullptr), nullptr);
}

// The entry holds a key and the front object, and gets its values through the host's callbacks.
// TestHost::lists stands for the host's data. It is shared by the tests, so each test that fills
// it clears it at its end.
TEST(eaCParamUserlistEntry, AsksTheHostEveryTime) {
    eaCPlotwright front;
    // initFront() gives true on failure, as init() does. The empty grammar declares nothing; the
    // call is needed to hand the host's callbacks to the front object.
    ASSERT_FALSE(initFront(front, ""));
    TestHost::lists = {{code("EMPT"), {}}, {code("THRE"), {"Red", "green", "Blue"}}};
    eaCParamUserlistEntry empty(code("EMPT"), &front, 0);
    EXPECT_EQ(empty.getNumValues(), 0u);
    EXPECT_TRUE(values(empty).empty());
    EXPECT_EQ(empty.validate("Red"), nullptr);

    eaCParamUserlistEntry three(code("THRE"), &front, 0);
    EXPECT_EQ(three.getNumValues(), 3u);
    EXPECT_EQ(values(three), (std::vector<std::string>{"Red", "green", "Blue"}));
    // The accepted text is the list's spelling, "green", not the one typed.
    EXPECT_EQ(orNull(three.validate("GREEN")), "green");
    EXPECT_EQ(three.validate("yellow"), nullptr);
    // The values are never stored: a changed list is seen at once.
    TestHost::lists[code("THRE")].push_back("Black");
    EXPECT_EQ(values(three).size(), 4u);
    TestHost::lists.clear();
}

// The host does have a list under this key, but without init() the front object has no callbacks
// to reach it, so the entry behaves as if the list were empty.
TEST(eaCParamUserlistEntry, UserListsAreEmptyBeforeInit) {
    eaCPlotwright front;
    TestHost::lists = {{code("THRE"), {"Red"}}};
    eaCParamUserlistEntry e(code("THRE"), &front, 0);
    EXPECT_EQ(e.getNumValues(), 0u);
    EXPECT_EQ(e.getFirstValue(), nullptr);
    TestHost::lists.clear();
}

// A type walks its entries in the order they were added, and each entry walks its own values.
// Validation asks the entries in turn and returns the accepting entry's spelling, or null when
// none accepts.
TEST(eaCParam, EnumeratesAndValidatesOverItsEntriesInOrder) {
    eaCPlotwright front;
    ASSERT_FALSE(initFront(front, ""));
    TestHost::lists = {{code("NONE"), {}}};
    eaCParam unit(code("UNIT"), "Unit", "Tank", 2);
    EXPECT_STREQ(unit.getName(), "Unit");
    EXPECT_STREQ(unit.getDefault(), "Tank");
    EXPECT_FALSE(unit.isArbitrary());
    EXPECT_TRUE(values(unit).empty());
    // An empty user list yields nothing; the entries after it are reached.
    ASSERT_TRUE(unit.addUserlistEntry(code("NONE"), &front, 0));
    ASSERT_TRUE(unit.addStringEntry("Tank", 0));
    // Offers 1 to 3 but accepts 1 to 5, so "robot 5" is valid below although it is not enumerated.
    // The space belongs to the prefix.
    ASSERT_TRUE(unit.addRangeEntry(1, 3, 1, 1, 5, "Robot ", "", 0));
    ASSERT_TRUE(unit.addStringEntry("Ship", 0));
    EXPECT_EQ(values(unit),
              (std::vector<std::string>{"Tank", "Robot 1", "Robot 2", "Robot 3", "Ship"}));
    // The texts to validate are arrays because validateString() takes a writable char pointer,
    // which a string literal does not give.
    char robot[] = "robot 5";
    EXPECT_EQ(orNull(unit.validateString(robot)), "Robot 5");
    char ship[] = "SHIP";
    EXPECT_EQ(orNull(unit.validateString(ship)), "Ship");
    char plane[] = "plane";
    EXPECT_EQ(unit.validateString(plane), nullptr);
    unit.clearEntries();
    // Once the entries are gone, a started enumeration must end instead of going on from an entry
    // that was removed.
    EXPECT_EQ(unit.getNextEntry(), nullptr);
    EXPECT_EQ(unit.validateString(ship), nullptr);
    TestHost::lists.clear();
}

// Being arbitrary concerns validation: the very pointer passed in comes back, with no entry asked.
// Entries can still be added and are then offered as suggestions.
TEST(eaCParam, AnArbitraryTypeAcceptsAnyTextAsItIs) {
    eaCParam text(code("TEXT"), "Text", "", 0);
    text.setArbitrary();
    char any[] = "anything at all";
    EXPECT_EQ(text.validateString(any), any);
    EXPECT_EQ(text.getFirstEntry(), nullptr);
    ASSERT_TRUE(text.addStringEntry("Hello", 0));
    EXPECT_EQ(values(text), std::vector<std::string>{"Hello"});
}

// A step of 0 would offer the first value for ever and a negative one would never reach last, so
// such a range is refused when it is added, with one report each. The refused range takes up no
// place among the 255 entries.
TEST(eaCParam, RefusesARangeWithoutAPositiveStepAndA256thEntry) {
    CaptureSink sink(eaErr);
    eaCParam p(code("NUMB"), "Number", "0", 0);
    EXPECT_FALSE(p.addRangeEntry(1, 10, 0, 1, 10, "", "", 0));
    EXPECT_FALSE(p.addRangeEntry(1, 10, -1, 1, 10, "", "", 0));
    EXPECT_EQ(p.getNumEntries(), 0u);
    ASSERT_EQ(sink.reports.size(), 2u);
    EXPECT_EQ(sink.reports[0].message, "Range of code (NUMB) refused: its step 0 is not positive.");
    EXPECT_EQ(sink.reports[0].level, 5);
    sink.clear();
    // The same text 255 times is accepted: entries are counted, not compared.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(p.addStringEntry("x", 0));
    EXPECT_FALSE(p.addStringEntry("y", 0));
    EXPECT_EQ(p.getNumEntries(), 255u);
    EXPECT_EQ(sink.reports.size(), 1u);
}

// Sizes one to five cover odd and even lengths, where a search by halving differs in its middle
// and its ends. Each key repeats one letter, so the order is the same whichever character ends up
// in the highest byte.
TEST(eaCParamListSearchable, FindsEveryKeyAndNoOtherInListsOfOneToFive) {
    const char* const keys[] = {"BBBB", "DDDD", "FFFF", "HHHH", "JJJJ"};
    const char* const missing[] = {"AAAA", "CCCC", "EEEE", "GGGG", "IIII", "KKKK"};
    EXPECT_EQ(eaCParamListSearchable().getParamByKey(code("BBBB")), nullptr);
    for (int n = 1; n <= 5; ++n) {
        eaCParamListSearchable list;
        // Appended in reverse order: the sort puts them right.
        for (int i = n - 1; i >= 0; --i)
            list.append(new eaCParam(code(keys[i]), keys[i], "", 0));
        // Has to come before the search, which relies on ascending keys.
        list.sortByKey();
        for (int i = 0; i < n; ++i) {
            eaCParam* p = list.getParamByKey(code(keys[i]));
            ASSERT_NE(p, nullptr) << n << " " << keys[i];
            EXPECT_STREQ(p->getName(), keys[i]);
        }
        // Below, between and above the keys.
        for (int i = 0; i <= n; ++i)
            EXPECT_EQ(list.getParamByKey(code(missing[i])), nullptr) << n << " " << missing[i];
    }
}

// Keys are ordered as unsigned numbers: 00000001, 41414141, 7FFFFFFF, 80000000, C9414141. Compared
// as signed, the last two would be negative and sort first; if the sort and the search disagreed
// on this, the search would turn the wrong way and miss keys that are present.
TEST(eaCParamListSearchable, KeysWithTheTopBitSetAreFoundToo) {
    eaCParamListSearchable list;
    const unsigned int keys[] = {0xC9414141u, 0x41414141u, 0x80000000u, 0x7FFFFFFFu, 0x00000001u};
    for (unsigned int k : keys)
        list.append(new eaCParam(k, "", "", 0));
    list.sortByKey();
    for (unsigned int k : keys) {
        ASSERT_NE(list.getParamByKey(k), nullptr) << std::hex << k;
        EXPECT_EQ(list.getParamByKey(k)->getIdent(), k);
    }
}

// The list is dumped as it stands. UNIT comes before PNUM here because it was appended first and
// the list was never sorted; sorting by key would put PNUM in front, M being lower than T in the
// highest byte.
TEST(eaCParamList, DumpListReportsEachTypeInOrder) {
    CaptureSink sink(eaErr);
    eaCParamList list;
    list.dumpList();
    EXPECT_TRUE(sink.reports.empty());
    list.append(new eaCParam(code("UNIT"), "Unit", "", 0));
    list.append(new eaCParam(code("PNUM"), "Player number", "", 0));
    list.dumpList();
    EXPECT_EQ(sink.messages(),
              (std::vector<std::string>{"Entry 0: ident UNIT name Unit",
                                        "Entry 1: ident PNUM name Player number"}));
    EXPECT_EQ(sink.reports[0].level, eCError::kIgnoreLevel);
}
