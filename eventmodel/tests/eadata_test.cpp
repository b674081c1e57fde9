// Parsed rule values: values come out in the order they went in, reading past the last one is
// reported once per read, and a record holds at most its capacity.
#include "capturesink.h"
#include "eaData.h"
#include "eaLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The expected text carries the record's own address, cut to 32 bits by the unsigned cast, so a
// matching message also proves which record was reported.
std::string tooMany(const eaCData& d) {
    char text[80];
    std::snprintf(text, sizeof text, "Too many parameters read from eaCData %08x.",
                  unsigned(reinterpret_cast<uintptr_t>(&d)));
    return text;
}

} // namespace

TEST(eaCData, AnEventLineComesOutInFormatOrder) {
    char name[] = "Win the level";
    eaCData d;
    // The code holds the first character in its lowest byte: 0x57 'W', 0x49 'I', 0x4E 'N', 0x53
    // 'S', which spells "WINS".
    d.addIdent(0x534E4957u);
    d.addString(name);
    d.addInteger(-3);
    EXPECT_EQ(d.getNumValues(), 3u);
    EXPECT_EQ(d.peekKind(), eaCData::KIND_IDENT);
    EXPECT_EQ(d.getIdent(), 0x534E4957u);
    EXPECT_EQ(d.peekKind(), eaCData::KIND_STRING);
    // This compares addresses, not characters: the record hands back the pointer it was given, so
    // the text has to outlive the record.
    EXPECT_EQ(d.getString(), name);
    EXPECT_EQ(d.getInteger(), -3);
    EXPECT_EQ(d.peekKind(), eaCData::KIND_NONE);
    d.rewind();
    EXPECT_EQ(d.getIdent(), 0x534E4957u);
}

TEST(eaCData, EveryKindKeepsItsValue) {
    eaCData d;
    d.addMarker();
    d.addWord(0xDEADBEEFu);
    d.addFloat(2.5f);
    d.addFlag(true);
    d.addFlag(false);
    const unsigned int kinds[] = {eaCData::KIND_MARKER, eaCData::KIND_WORD, eaCData::KIND_FLOAT,
                                  eaCData::KIND_FLAG, eaCData::KIND_FLAG};
    for (unsigned int k : kinds) {
        EXPECT_EQ(d.peekKind(), k);
        d.skipValue();
    }
    d.rewind();
    // A marker carries no value to get, so it is stepped over to reach the word behind it.
    d.skipValue();
    EXPECT_EQ(d.getWord(), 0xDEADBEEFu);
    EXPECT_EQ(d.getFloat(), 2.5f);
    EXPECT_TRUE(d.getFlag());
    EXPECT_FALSE(d.getFlag());
}

TEST(eaCData, ReadingPastTheLastValueReportsOnceAndYieldsZero) {
    CaptureSink sink(eaErr);
    eaCData d;
    // Peeking at an empty record answers 0 without a report, which lets a reader test for the end
    // before it takes a value.
    EXPECT_EQ(d.peekKind(), 0u);
    EXPECT_TRUE(sink.reports.empty());
    d.addInteger(1);
    d.addInteger(2);
    d.addInteger(3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(d.getInteger(), i);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(d.getInteger(), 0);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, tooMany(d));
    EXPECT_EQ(sink.reports[0].source, "eaData");
    EXPECT_EQ(sink.reports[0].line, 99);
    EXPECT_EQ(sink.reports[0].level, 5);
    EXPECT_EQ(d.getString(), nullptr);
    EXPECT_EQ(sink.reports.size(), 2u);
    // With nothing left to read, this check files a report of its own, the third after the two
    // failed reads.
    d.checkRemaining();
    EXPECT_EQ(sink.reports.size(), 3u);
}

TEST(eaCData, AStringIsOnlyEverReadFromAStringValue) {
    eaCData d;
    // Handed back as a string, this number would become a pointer to address 0x1234, so a value of
    // another kind has to yield null.
    d.addInteger(0x1234);
    EXPECT_EQ(d.getString(), nullptr);
}

TEST(eaCData, TheValueAfterTheCapacityIsRefused) {
    CaptureSink sink(eaErr);
    eaCData d;
    for (unsigned int i = 0; i < eaCData::kCapacity; ++i)
        EXPECT_TRUE(d.addInteger(int(i)));
    EXPECT_TRUE(sink.reports.empty());
    // Indexes 0 to 255 are taken by now, so this is the 257th value; the refusal leaves the count
    // at 256.
    EXPECT_FALSE(d.addInteger(256));
    EXPECT_EQ(d.getNumValues(), eaCData::kCapacity);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "Array of capacity 256: item refused at index 256.");
}
