// Identifiers: the code's byte order, the report of a text of the wrong length, equality, the
// archive record and the default constructor's report.
#include "capturesink.h"
#include "eaIdent.h"
#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(eaCIdent, TextsGiveTheirCodeAndReportAWrongLength) {
    struct Case {
        const char* text;
        unsigned char bytes[4]; // lowest byte first
        bool reported;
    };
    // A wrong length is reported, but the identifier still gets a code: "WIN" is filled up with a
    // zero byte, "WINSX" loses its fifth character, and an empty text gives code 0.
    const Case cases[] = {
        {"WINS", {0x57, 0x49, 0x4E, 0x53}, false},
        {"ALWY", {'A', 'L', 'W', 'Y'}, false},
        {"WIN", {'W', 'I', 'N', 0}, true},
        {"WINSX", {'W', 'I', 'N', 'S'}, true},
        {"", {0, 0, 0, 0}, true},
    };
    CaptureSink sink(eaErr);
    for (const Case& c : cases) {
        // One sink serves all the cases, so the reports of the previous case have to go before the
        // next identifier is made.
        sink.clear();
        eaCIdent id(c.text);
        // Shifting by 8 * i and masking picks out byte i, so the check does not depend on the byte
        // order of the machine.
        const unsigned int code = id.getIdent();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((code >> (8 * i)) & 0xFF, c.bytes[i]) << c.text << " byte " << i;
        const char* expected = reinterpret_cast<const char*>(c.bytes);
        // The four bytes have no terminator behind them when the code is full, so the length is
        // bounded at 4: "WINS" gives 4, "WIN" with its zero byte gives 3.
        EXPECT_EQ(std::string(id.getIdentString()), std::string(expected, strnlen(expected, 4)));
        if (!c.reported) {
            EXPECT_TRUE(sink.reports.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(sink.reports.size(), 1u) << c.text;
        const CapturedReport& r = sink.reports[0];
        EXPECT_EQ(r.errorName, "Plotwright");
        EXPECT_EQ(r.level, 5);
        EXPECT_EQ(r.source, "eaIdent");
        EXPECT_EQ(r.line, 26);
        EXPECT_EQ(r.message,
                  "Creating ident failed: string \"" + std::string(c.text) + "\" not of length 4.");
    }
}

TEST(eaCIdent, CodeAndTextFormsCompareEqual) {
    const eaCIdent fromText("WINS");
    // The same code as "WINS" with the first character lowest: 0x57, 0x49, 0x4E, 0x53.
    const eaCIdent fromCode(0x534E4957u);
    EXPECT_TRUE(fromText == fromCode);
    EXPECT_STREQ(fromCode.getIdentString(), "WINS");
    EXPECT_FALSE(fromText == eaCIdent("ALWY"));
    eaCIdent copy(fromText);
    EXPECT_TRUE(copy == fromText);
    eaCIdent assigned("ALWY");
    assigned = fromCode;
    EXPECT_EQ(assigned.getIdent(), 0x534E4957u);
    const eaCIdent& same = assigned; // through a reference: the compiler would flag x = x
    // Assigning an identifier to itself has to leave the code as it was.
    assigned = same;
    EXPECT_EQ(assigned.getIdent(), 0x534E4957u);
}

TEST(eaCIdent, RoundTripsThroughAnArchiveAsItsCode) {
    eaCIdent id("WINS");
    eaCIdent* p = &id;
    poCArchive out;
    out.openMemory();
    // The second argument is the direction: false writes the object, true reads one into the
    // pointer.
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    // Set up after the writing, so that it watches just the reading, where the factory calls the
    // default constructor.
    CaptureSink sink(eaErr);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    eaCIdent* back = nullptr;
    in.serialize(back, true);
    EXPECT_TRUE(in.close()) << in.getError();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getIdent(), id.getIdent());
    EXPECT_STREQ(back->getIdentString(), "WINS");
    // Made by its factory: no default-constructor report.
    EXPECT_TRUE(sink.reports.empty());
    delete back;
}

TEST(eaCIdent, DefaultConstructorOutsideAFactoryReportsOnce) {
    CaptureSink sink(eaErr);
    { eaCIdent unset; }
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "Default constructor only for use by serialization");
    {
        // While this scope lives, the default constructor takes itself to be called by a factory
        // and stays silent, so the count of reports below remains 1.
        poNDynCreate::dynScope scope;
        eaCIdent quiet;
    }
    EXPECT_EQ(sink.reports.size(), 1u);
}
