// The shell utilities: wrapping texts at spaces to a width (words over 255 and lines over 1023
// characters cut), heap strings in an archive (null, empty, and forged lengths), alwaysTrue.
#include "poArchive.h"
#include "shell/gateway.h"
#include "shell/shellutil.h"
#include "tests/support/frontend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using frontEnd = jxtest::FrontEndTest;

// Returns the lines as strings and frees the arrays that wrapText() allocates for its caller. A
// text that needs no wrapping gives a count of 0 and so an empty result.
std::vector<std::string> wrap(int32_t width, const std::string& text) {
    char* lines[64] = {};
    const int32_t n = wrapText(width, FONT8, text.c_str(), lines, 64);
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i) {
        out.push_back(lines[i]);
        delete[] lines[i];
    }
    return out;
}

// A width of 80 holds ten glyphs: "one two six" has eleven, so it breaks after "one two " and the
// space stays at the end of the line. A word wider than the limit is not split but stands on a
// line of its own.
TEST_F(frontEnd, TextsAreWrappedAtSpaces) {
    // Every glyph is 8 pixels wide.
    struct Case {
        int32_t width;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {200, "fits on one line", {}},
        {80, "one two six", {"one two ", "six"}},
        {40, "tiny enormousword x", {"tiny ", "enormousword ", "x"}},
        {8, "a b", {"a ", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap(c.width, c.text), c.lines) << c.text;
}

TEST_F(frontEnd, LongWordsAndLinesAreCut) {
    const std::string word(400, 'w');
    const std::vector<std::string> lines = wrap(100, "a " + word + " b");
    // The word is cut at 255 characters, and the other 145 do not start a line of their own.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), 255u);
    setGlyphWidth(0); // nothing measures: every line fits until the line limit
    const std::string many = std::string(3000, 'x');
    EXPECT_TRUE(wrap(10, many).empty());
}

TEST_F(frontEnd, NoMoreLinesThanTheCallerHasRoomFor) {
    char* lines[2] = {};
    // Five words would need five lines; the count stops at the room given.
    EXPECT_EQ(wrapText(8, FONT8, "a b c d e", lines, 2), 2);
    delete[] lines[0];
    delete[] lines[1];
}

std::vector<unsigned char> archived(char* text) {
    poCArchive out;
    out.openMemory();
    serializeString(out, text, false);
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

// Reads one string back and reports through sound whether the archive closed without an error. The
// caller frees a text that is not null with delete[].
char* readBack(const std::vector<unsigned char>& bytes, bool& sound) {
    poCArchive in;
    EXPECT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    // A value that is neither null nor a real address: a null result proves that the read set the
    // pointer itself, and the read must not follow or free what was there.
    char* text = reinterpret_cast<char*>(1);
    serializeString(in, text, true);
    sound = in.close();
    return text;
}

// Null and the empty string must stay distinct: null returns as null, the empty string as an
// allocated text.
TEST(serializeString, NullAndEmptyAndTextComeBack) {
    bool sound = false;
    EXPECT_EQ(readBack(archived(nullptr), sound), nullptr);
    EXPECT_TRUE(sound);
    char empty[] = "";
    char* e = readBack(archived(empty), sound);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "");
    delete[] e;
    char text[] = "hello";
    char* t = readBack(archived(text), sound);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "hello");
    delete[] t;
    EXPECT_TRUE(sound);
}

// The length counts the closing zero, so the empty string is a 1 and one zero byte. This leaves 0
// free to mean null, with no bytes after it.
TEST(serializeString, TheEmptyStringIsWrittenAsLengthOneAndAZero) {
    char empty[] = "";
    poCArchive lengths;
    lengths.openMemory();
    int32_t one = 1;
    lengths.serialize(one, false);
    char zero = 0;
    lengths.serialize(&zero, 1, 1, false);
    ASSERT_TRUE(lengths.close());
    EXPECT_EQ(archived(empty), lengths.getBytes());
    poCArchive none;
    none.openMemory();
    int32_t nothing = 0;
    none.serialize(nothing, false);
    ASSERT_TRUE(none.close());
    EXPECT_EQ(archived(nullptr), none.getBytes());
}

// An archive of a length followed by the given bytes.
std::vector<unsigned char> forged(int32_t length, const std::string& bytes) {
    poCArchive a;
    a.openMemory();
    a.serialize(length, false);
    if (!bytes.empty())
        a.serialize(const_cast<char*>(bytes.data()), 1, uint32_t(bytes.size()), false);
    // The archive itself is sound; the false length is noticed only when the string is read.
    EXPECT_TRUE(a.close());
    return a.getBytes();
}

TEST(serializeString, ForgedLengthsFailTheArchiveAndALoadedTextEndsWithAZero) {
    bool sound = true;
    EXPECT_EQ(readBack(forged(-4, ""), sound), nullptr);
    EXPECT_FALSE(sound);
    // The length promises a million bytes where three follow, so the read fails and no text is
    // returned.
    EXPECT_EQ(readBack(forged(1000000, "abc"), sound), nullptr);
    EXPECT_FALSE(sound);
    char* t = readBack(forged(3, "abc"), sound);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "ab") << "the last byte becomes the end";
    delete[] t;
}

TEST(alwaysTrue, IsTrue) {
    EXPECT_TRUE(alwaysTrue());
}

} // namespace
