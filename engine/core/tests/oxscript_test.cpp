// oxCScript: symbol headers, the text tokenizer, the binary codes, bounds on what files hold,
// and the scramble switch on reading.
#include "oxcoreerror.h"
#include "oxcrypt.h"
#include "oxscript.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

using oxtest::readBytes;
using oxtest::writeBytes;

namespace {

// Each test writes small files by relative name, reads them through oxCScript and compares tokens
// or bytes with what it spells out. The symbol table is static, shared by every script, and the
// destructor of a script empties it. A test that reads or writes names must therefore call
// loadSymbols again after a script has gone out of scope. Tokens from a file and expected tokens
// are both turned into text by describe, so a mismatch prints readable lists.
class oxCScriptTest : public oxtest::TempDirTest {};

// The values 7 and 5 on the last two lines are out of step on purpose: ids come from the order of
// the prefixed lines, so TRANSLATION is 4 and OPTION is 5. The Version line lacks the prefix and
// takes no id.
const char* const kHeader = "// test keywords\n"
                            "#define Version 22\n"
                            "#define tsID_SCENE 0\n"
                            "#define tsID_NAME 1\n"
                            "#define tsID_TEXTURE 2\n"
                            "#define tsID_MATERIAL 3\n"
                            "#define tsID_TRANSLATION 7\n"
                            "#define tsID_OPTION 5\n";
// Must list the names in the line order of kHeader, since the tests use these constants as the
// expected ids.
enum { SCENE, NAME, TEXTURE, MATERIAL, TRANSLATION, OPTION };

// One expected token: type and, for symbols, numbers and strings, the value.
struct Tok {
    oxTokenType type;
    // The alternative held must fit the type: int for symbols, float for numbers, string for
    // strings. describe fetches it with std::get, which throws on any other; tokens without a
    // value keep monostate.
    std::variant<std::monostate, int, float, std::string> value = {};
};
Tok sym(int id) {
    return {oxTOKEN_SYMBOL, id};
}
// Taking a float matters: num(7) stores 7.0f, whereas an int put straight into the variant would
// pick the int alternative and make std::get<float> throw.
Tok num(float v) {
    return {oxTOKEN_NUMBER, v};
}
Tok str(std::string s) {
    return {oxTOKEN_STRING, std::move(s)};
}
const Tok OPEN{oxTOKEN_OPEN};
const Tok CLOSE{oxTOKEN_CLOSE};
const Tok UNKNOWN{oxTOKEN_UNKNOWN};
const Tok END{oxTOKEN_END};

// Call it straight after readTokenType with the type just returned, because the value readers
// refer to the current token. Numbers become text with six decimals, so 1E-2 gives "0.010000" and
// differences smaller than that do not show.
std::string describe(oxCScript& s, oxTokenType t) {
    switch (t) {
    case oxTOKEN_SYMBOL:
        return "symbol " + std::to_string(s.readSymbol());
    case oxTOKEN_NUMBER:
        return "number " + std::to_string(s.readFloat());
    case oxTOKEN_STRING:
        return "string \"" + std::string(s.readString()) + "\"";
    default:
        return "type " + std::to_string(int(t));
    }
}

// Must spell each token exactly as the overload for a script does, as the two texts are compared
// with each other.
std::string describe(const Tok& t) {
    switch (t.type) {
    case oxTOKEN_SYMBOL:
        return "symbol " + std::to_string(std::get<int>(t.value));
    case oxTOKEN_NUMBER:
        return "number " + std::to_string(std::get<float>(t.value));
    case oxTOKEN_STRING:
        return "string \"" + std::get<std::string>(t.value) + "\"";
    default:
        return "type " + std::to_string(int(t.type));
    }
}

// Reads every token of a file (and one more, which must be END) into descriptions.
std::vector<std::string> tokensOf(const std::string& file, bool raw = true) {
    // Destroyed on return, which empties the shared symbol table: a second call without a new
    // loadSymbols would see keywords as unknown.
    oxCScript s;
    std::vector<std::string> out;
    if (!s.openRead(file.c_str(), raw))
        return {"<not opened>"};
    // The bound turns a reader that fails to reach END into a failed comparison instead of an
    // endless loop.
    for (int i = 0; i < 100000; ++i) {
        const oxTokenType t = s.readTokenType();
        out.push_back(describe(s, t));
        // Checked after the push, so a complete list finishes with END and expected lists have to
        // name it too.
        if (t == oxTOKEN_END)
            break;
    }
    // The script destructor unloads the table: load it again for the next reader.
    return out;
}

std::vector<std::string> describeAll(const std::vector<Tok>& toks) {
    std::vector<std::string> out;
    for (const Tok& t : toks)
        out.push_back(describe(t));
    return out;
}

} // namespace

// Names are stored in lower case and looked up exactly: "translation" is found, "TRANSLATION"
// gives -1. "version" gives -1 as well, because its line does not carry the prefix.
TEST_F(oxCScriptTest, IdsAreLinePositionsWhateverTheDefinedValues) {
    writeBytes("ts.h", kHeader);
    ASSERT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22));
    EXPECT_EQ(oxCScript::getNumSymbols(), 6);
    EXPECT_EQ(oxCScript::symbol2id("translation"), 4);
    EXPECT_EQ(oxCScript::symbol2id("option"), 5);
    EXPECT_EQ(oxCScript::symbol2id("TRANSLATION"), -1);
    EXPECT_EQ(oxCScript::symbol2id("version"), -1);
}

// A version of -1 accepts any header, with or without a Version line. Other values must equal the
// number in the file, which may be written in hex: 0x16 is 22.
TEST_F(oxCScriptTest, VersionRules) {
    writeBytes("v21.h", "#define Version 21\n#define tsID_A 0\n");
    writeBytes("none.h", "#define tsID_A 0\n");
    writeBytes("hex.h", "#define Version 0x16\n#define tsID_A 0\n");
    EXPECT_FALSE(oxCScript::loadSymbols("v21.h", "tsID_", 22));
    EXPECT_EQ(oxCScript::getNumSymbols(), 0);
    EXPECT_TRUE(oxCScript::loadSymbols("v21.h", "tsID_", -1));
    EXPECT_TRUE(oxCScript::loadSymbols("v21.h", "tsID_", 21));
    // Zero is among the refused values, so a header without a Version line does not count as
    // version 0.
    for (int v : {0, 1, 22})
        EXPECT_FALSE(oxCScript::loadSymbols("none.h", "tsID_", v)) << v;
    EXPECT_TRUE(oxCScript::loadSymbols("none.h", "tsID_", -1));
    EXPECT_TRUE(oxCScript::loadSymbols("hex.h", "tsID_", 22));
    EXPECT_FALSE(oxCScript::loadSymbols("missing.h", "tsID_", -1));
    // The successful load of hex.h had left one symbol, so a count of 0 shows that a failed load
    // also drops the table that was there before.
    EXPECT_EQ(oxCScript::getNumSymbols(), 0);
}

// A digit or '_' ends a name, so TEXTURE1 and TEXTURE_2 both become "texture". Each line still
// takes its own id, but text holds just the name: id 2 is written as "texture" and comes back as
// id 1.
TEST_F(oxCScriptTest, DuplicateNamesReadAsTheFirstIdAndWriteAsTheName) {
    writeBytes("dup.h",
               "#define tsID_SCENE 0\n#define tsID_TEXTURE1 1\n#define tsID_TEXTURE_2 2\n");
    ASSERT_TRUE(oxCScript::loadSymbols("dup.h", "tsID_", -1));
    EXPECT_EQ(oxCScript::symbol2id("texture"), 1);
    {
        // The inner scope ends the writer before the file is read back. Its destructor empties the
        // table too, hence the second loadSymbols below.
        oxCScript w;
        ASSERT_TRUE(w.openWrite("dup.oxs", false));
        EXPECT_TRUE(w.writeSymbolWithInt(1, 5));
        EXPECT_TRUE(w.writeSymbolWithInt(2, 6));
    }
    EXPECT_EQ(readBytes("dup.oxs"), "texture(5)\ntexture(6)\n");
    ASSERT_TRUE(oxCScript::loadSymbols("dup.h", "tsID_", -1));
    EXPECT_EQ(tokensOf("dup.oxs"),
              describeAll({sym(1), OPEN, num(5), CLOSE, sym(1), OPEN, num(6), CLOSE, END}));
}

// While a table is loaded, asking for the same file and prefix succeeds without looking at the
// disk. Destroying a script, even one that opened nothing, ends that state.
TEST_F(oxCScriptTest, LoadingTwiceReadsOnceUntilAScriptIsDestroyed) {
    writeBytes("ts.h", kHeader);
    ASSERT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22));
    writeBytes("ts.h", "#define Version 21\n"); // changed behind the table's back
    EXPECT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22));
    EXPECT_EQ(oxCScript::getNumSymbols(), 6);
    EXPECT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22)); // same file and prefix: no read
    { oxCScript any; }
    EXPECT_EQ(oxCScript::getNumSymbols(), 0);
    EXPECT_FALSE(oxCScript::loadSymbols("ts.h", "tsID_", 22)); // read again: now version 21
}

// A table unloaded is kept with the bytes it was read from: each row loads kHeader, unloads it as
// a script's destructor does, writes the header again changed (or not) and loads it again; the
// table must be that of the bytes now on disk.
TEST_F(oxCScriptTest, AHeaderLoadedAgainAfterAnUnloadIsTheTableOfItsBytesNow) {
    const std::string header = kHeader;
    // Replaces the first occurrence. The text searched for must be in kHeader, since a failed find
    // would make std::string::replace throw.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string h = header;
        h.replace(h.find(from), from.size(), to);
        return h;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* prefix;
        int version;
        bool loads;
        int symbols;
        // Names to look up in the new table with the ids expected; -1 marks a name that must be
        // gone.
        std::vector<std::pair<const char*, int>> ids;
    };
    // The rows of unchanged size would catch a kept table that is matched by file size alone. The
    // swapped lines show ids following position: NAME becomes 0 and SCENE 1. With the prefix
    // "tsID_T" just TEXTURE and TRANSLATION match, and the names lose their first letter: "exture"
    // is 0, "ranslation" is 1.
    const Case cases[] = {
        {"unchanged", header, "tsID_", 22, true, 6, {{"name", 1}, {"option", 5}}},
        {"a name changed, same size",
         replaced("tsID_NAME", "tsID_NOME"),
         "tsID_",
         22,
         true,
         6,
         {{"nome", 1}, {"name", -1}}},
        {"two lines swapped",
         replaced("tsID_SCENE 0\n#define tsID_NAME", "tsID_NAME 0\n#define tsID_SCENE"),
         "tsID_",
         22,
         true,
         6,
         {{"name", 0}, {"scene", 1}}},
        {"the version changed, same size",
         replaced("Version 22", "Version 21"),
         "tsID_",
         22,
         false,
         0,
         {{"name", -1}}},
        {"a line added", header + "#define tsID_EXTRA 9\n", "tsID_", 22, true, 7, {{"extra", 6}}},
        {"the end cut",
         header.substr(0, header.find("#define tsID_OPTION")),
         "tsID_",
         22,
         true,
         5,
         {{"option", -1}}},
        {"another prefix, same bytes",
         header,
         "tsID_T",
         22,
         true,
         2,
         {{"exture", 0}, {"ranslation", 1}, {"name", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("ts.h", kHeader);
        ASSERT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22));
        { oxCScript any; }
        // Proves the table is really unloaded; otherwise the load below could succeed without
        // looking at the changed file.
        ASSERT_EQ(oxCScript::getNumSymbols(), 0);
        writeBytes("ts.h", c.bytes);
        EXPECT_EQ(oxCScript::loadSymbols("ts.h", c.prefix, c.version), c.loads);
        EXPECT_EQ(oxCScript::getNumSymbols(), c.symbols);
        for (const auto& [name, id] : c.ids)
            EXPECT_EQ(oxCScript::symbol2id(name), id) << name;
        // Without this the next row's first load, with the same name and prefix, could keep this
        // row's table and miss the header just rewritten.
        oxCScript::unloadSymbols();
    }
}

// Headers loaded by turns each come back as their own table, and a header of the same name found
// in another folder is read as its own bytes.
TEST_F(oxCScriptTest, HeadersLoadedByTurnsEachComeBackAsTheirOwnTable) {
    writeBytes("a.h", "#define tsID_ALPHA 0\n#define tsID_BETA 1\n");
    writeBytes("b.h", "#define tsID_GAMMA 0\n");
    writeBytes("other/a.h", "#define tsID_DELTA 0\n");
    // The first round reads both headers for the first time; the later rounds load them again
    // after they have been replaced or unloaded.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(oxCScript::loadSymbols("a.h", "tsID_", -1));
        EXPECT_EQ(oxCScript::getNumSymbols(), 2);
        EXPECT_EQ(oxCScript::symbol2id("beta"), 1);
        // Loaded while the table of a.h is still in place: the new table replaces it instead of
        // adding to it, so the count is 1 and "beta" is gone.
        ASSERT_TRUE(oxCScript::loadSymbols("b.h", "tsID_", -1));
        EXPECT_EQ(oxCScript::getNumSymbols(), 1);
        EXPECT_EQ(oxCScript::symbol2id("gamma"), 0);
        EXPECT_EQ(oxCScript::symbol2id("beta"), -1);
        oxCScript::unloadSymbols();
    }
    // a.h gone from the working folder: the search path's a.h is read.
    oxCFile::addPath("other");
    // The file in the working folder has to go first, so that the name can be found through the
    // added path.
    std::filesystem::remove("a.h");
    ASSERT_TRUE(oxCScript::loadSymbols("a.h", "tsID_", -1));
    EXPECT_EQ(oxCScript::getNumSymbols(), 1);
    EXPECT_EQ(oxCScript::symbol2id("delta"), 0);
    EXPECT_EQ(oxCScript::symbol2id("alpha"), -1);
}

// A header with the right version but no prefixed line is a successful load of zero symbols. Words
// then read as UNKNOWN, and writing a symbol as text fails with an error, as there is no name to
// write.
TEST_F(oxCScriptTest, HeaderWithoutPrefixLinesLoadsNoTable) {
    writeBytes("empty.h", "#define Version 22\n// nothing else\n");
    EXPECT_TRUE(oxCScript::loadSymbols("empty.h", "tsID_", 22));
    EXPECT_EQ(oxCScript::getNumSymbols(), 0);
    writeBytes("w.oxs", "scene ( )\n");
    EXPECT_EQ(tokensOf("w.oxs"), describeAll({UNKNOWN, OPEN, CLOSE, END}));
    std::vector<std::string> errors;
    // The callback lambda captures nothing, so it reaches the local list through a static pointer.
    static std::vector<std::string>* sink;
    sink = &errors;
    oxSetCoreErrorCallback([](const char* m) { sink->push_back(m); });
    oxCScript w;
    ASSERT_TRUE(w.openWrite("out.oxs", false));
    EXPECT_FALSE(w.writeSymbol(0));
    // Must come before errors goes out of scope, or a later core error would be pushed into a
    // destroyed vector.
    oxSetCoreErrorCallback(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"oxCScript::writeSymbol : unknown symbol"});
}

// Lines are searched for the prefix as plain text, not parsed as C, so a name inside a comment
// counts. The six ids are alpha, gamma, the empty name, the cut run of 'l', delta and last.
TEST_F(oxCScriptTest, HeaderLinesNamesAndLengthsAreBounded) {
    std::string h;
    h += "#define tsID_Alpha_beta 0\r\n";                   // '_' ends the name
    h += "#define tsID_GAMMA2 1\n";                         // a digit ends the name
    h += "#define tsID_ 2\n";                               // an empty name counts
    h += "#define tsID_" + std::string(100, 'L') + " 3\n";  // cut by the 79-byte line
    h += "/* tsID_DELTA */ #define x tsID_EPSILON\n";       // first occurrence only
    // The tail of a long line is dropped, not taken as a further line; otherwise a later 79-byte
    // piece would hold the prefix and HIDDEN would get an id.
    h += std::string(200, ' ') + "#define tsID_HIDDEN 9\n"; // beyond 79 bytes: not seen
    h += "#define tsID_LAST 5\n\xFF#define tsID_AFTER 6\n"; // 0xFF ends the file
    writeBytes("b.h", h);
    ASSERT_TRUE(oxCScript::loadSymbols("b.h", "tsID_", -1));
    EXPECT_EQ(oxCScript::getNumSymbols(), 6);
    EXPECT_EQ(oxCScript::symbol2id("alpha"), 0);
    EXPECT_EQ(oxCScript::symbol2id("gamma"), 1);
    EXPECT_EQ(oxCScript::symbol2id(""), 2);
    EXPECT_EQ(oxCScript::symbol2id(std::string(66, 'l').c_str()), 3); // 79 - 13 letters on the line
    EXPECT_EQ(oxCScript::symbol2id("delta"), 4);
    EXPECT_EQ(oxCScript::symbol2id("last"), 5);
    EXPECT_EQ(oxCScript::symbol2id("hidden"), -1);
    EXPECT_EQ(oxCScript::symbol2id("after"), -1);
}

TEST_F(oxCScriptTest, TextTokens) {
    writeBytes("ts.h", kHeader);
    struct Case {
        const char* what;
        std::string text;
        std::vector<Tok> tokens;
    };
    const std::string longWord = std::string(3000, 'a') + " name";
    const std::string longString = "\"" + std::string(1500, 'q') + "\"";
    // When a number is refused, one character becomes UNKNOWN and reading resumes behind it:
    // "1e50" overflows, so '1' and 'e' are unknown and 50 is a number. A number with a broken tail
    // is one token instead: "1.5.3" gives 1.5 and "7e" gives 7. In the unclosed string, "abc" ends
    // at the line feed, def is an unknown word, and the last quote opens an empty string.
    const Case cases[] = {
        {"comment after a quoted string with a space",
         "texture ( \"my tank\" )   ; a comment ( name",
         {sym(TEXTURE), OPEN, str("my tank"), CLOSE, END}},
        {"keyword list of numbers",
         "translation(1.5,-2,3e2)",
         {sym(TRANSLATION), OPEN, num(1.5f), num(-2), num(300), CLOSE, END}},
        {"number forms",
         "+7 -0.25 1E-2 12. 0012 -.5 1.5.3 7e",
         {num(7), num(-0.25f), num(0.01f), num(12), num(12), num(-0.5f), num(1.5f), num(7), END}},
        {"a leading point is no number", ".5", {UNKNOWN, num(5), END}},
        {"capitalised keyword", "Texture texture", {UNKNOWN, sym(TEXTURE), END}},
        {"undefined float", "-1.#IND000000", {num(0), END}},
        {"last close without line end", "name()", {sym(NAME), OPEN, CLOSE, END}},
        {"blank lines and CR LF", "\r\n\n  \t name\r\n(\r\n)\r\n\n", {sym(NAME), OPEN, CLOSE, END}},
        {"letters end at other characters", "name5x", {sym(NAME), num(5), UNKNOWN, END}},
        {"quotes keep separators", "\"a;b(c), d\"", {str("a;b(c), d"), END}},
        {"a string ends with its line", "\"abc\ndef\"", {str("abc"), UNKNOWN, str(""), END}},
        {"sign without digits", "- +-3", {UNKNOWN, UNKNOWN, num(-3), END}},
        {"non-finite spellings are no numbers", "-inf", {UNKNOWN, UNKNOWN, END}},
        {"overflow is no number, underflow is zero",
         "1e50 1e-50",
         {UNKNOWN, UNKNOWN, num(50), num(0), END}},
        {"only the end of an over-long word survives", longWord, {UNKNOWN, sym(NAME), END}},
        {"an over-long string is cut", longString, {str(std::string(1023, 'q')), END}},
        {"stray characters", "*&", {UNKNOWN, UNKNOWN, END}},
        {"0xFF ends the data", "name\xFFname", {sym(NAME), END}},
        {"empty file", "", {END}},
    };
    for (const Case& c : cases) {
        // Needed for every row, because the script inside tokensOf empties the table when it is
        // destroyed.
        ASSERT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22));
        writeBytes("t.oxs", c.text);
        EXPECT_EQ(tokensOf("t.oxs"), describeAll(c.tokens)) << c.what;
    }
}

// A token names the line of the text it stands on: words after blank lines, comments, line
// feeds inside a list and a quoted string; the binary form has no lines.
TEST_F(oxCScriptTest, TokensKnowTheirLine) {
    writeBytes("ts.h", kHeader);
    ASSERT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22));
    writeBytes("t.oxs", "name(\n\n  1.5 ; a comment ( name\r\n\"a b\"\n)\ntexture");
    oxCScript s;
    ASSERT_TRUE(s.openRead("t.oxs", true));
    const int expected[] = {1, 1, 3, 4, 5, 6};
    for (int line : expected) {
        ASSERT_NE(s.readTokenType(), oxTOKEN_END);
        EXPECT_EQ(s.getLine(), line);
    }
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
    s.close();
    // The explicit length keeps the zero byte that belongs to the four-byte magic; a plain literal
    // would stop before it.
    writeBytes("b.oxb", std::string("OXB\0", 4));
    ASSERT_TRUE(s.openRead("b.oxb", true));
    EXPECT_EQ(s.getLine(), 0);
}

TEST_F(oxCScriptTest, ReadIntTruncatesTowardZeroWithinTheIntRange) {
    writeBytes("n.oxs", "-2.7 2.7 3e9 -3e9");
    oxCScript s;
    ASSERT_TRUE(s.openRead("n.oxs", true));
    // Values outside the int range are clamped: 3e9 gives the largest int and -3e9 the smallest.
    // The smallest is spelt as a subtraction because 2147483648 does not fit an int literal.
    const int expected[] = {-2, 2, 2147483647, -2147483647 - 1};
    for (int e : expected) {
        ASSERT_EQ(s.readTokenType(), oxTOKEN_NUMBER);
        EXPECT_EQ(s.readInt(), e);
    }
}

TEST_F(oxCScriptTest, IntegersReadBackExactlyBeyondTheFloatsPrecision) {
    // The float holds 24 bits: these would come back as their neighbours.
    const int values[] = {16777217, -16777217, 0x3FFFFFFF, 2147483647, -2147483647 - 1, 305419897};
    // The text and the binary form must both keep the full 32 bits.
    for (bool binary : {false, true}) {
        {
            oxCScript w;
            ASSERT_TRUE(w.openWrite(binary ? "i.oxb" : "i.oxs", binary));
            ASSERT_TRUE(w.writeBeginList());
            for (int v : values)
                ASSERT_TRUE(w.writeInt(v));
            ASSERT_TRUE(w.writeEnd());
        }
        oxCScript r;
        ASSERT_TRUE(r.openRead(binary ? "i.oxb" : "i.oxs", true));
        ASSERT_EQ(r.readTokenType(), oxTOKEN_OPEN);
        for (int v : values) {
            ASSERT_EQ(r.readTokenType(), oxTOKEN_NUMBER) << binary;
            // Both readers work on the same token: for 16777217 readInt gives the exact value,
            // while readFloat gives 16777216, the nearest float.
            EXPECT_EQ(r.readInt(), v) << binary;
            EXPECT_EQ(r.readFloat(), float(v)) << binary;
        }
    }
    // A number that is not spelt as an integer still reads through the float.
    writeBytes("f.oxs", "16777217.0 1e3 -7.9 2147483648");
    oxCScript r;
    ASSERT_TRUE(r.openRead("f.oxs", true));
    // "16777217.0" has a decimal point and so loses its last unit in the float. 2147483648 is
    // spelt as an integer but exceeds int, so it takes the float path and is clamped.
    for (int v : {16777216, 1000, -7, 2147483647}) {
        ASSERT_EQ(r.readTokenType(), oxTOKEN_NUMBER);
        EXPECT_EQ(r.readInt(), v);
    }
}

TEST_F(oxCScriptTest, AClosedScriptIsNeitherOpenNorBinary) {
    oxCScript s;
    ASSERT_TRUE(s.openWrite("c.oxb", true));
    EXPECT_TRUE(s.isBinary());
    s.close();
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(s.isBinary());
    // Nothing was written between open and close, yet the file is recognised as binary: openWrite
    // alone is enough to put the magic there.
    ASSERT_TRUE(s.openRead("c.oxb", true));
    EXPECT_TRUE(s.isBinary());
    s.close();
    EXPECT_FALSE(s.isBinary());
    // Reading from a closed script reports END, so a read loop stops normally.
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
}

TEST_F(oxCScriptTest, BinaryEncodingsOfNumbersAndIds) {
    struct Case {
        const char* what;
        bool (*write)(oxCScript&);
        std::string bytes;
    };
    // Integers take the smallest of three sizes, low byte first, after a tag of 0, 1 or 2. Tag 3
    // is a float, 4 a zero-terminated string, 5 and 6 the brackets. Symbols start at 7: id 247 is
    // the byte 254, and from 255 on, bytes of 255 are added up until a smaller one ends the sum.
    // Id 600 is 607 = 255 + 255 + 97, hence FF FF 61. Lengths are given explicitly because the
    // data contains zero bytes.
    const Case cases[] = {
        {"100", [](oxCScript& s) { return s.writeInt(100); }, std::string("\x00\x64", 2)},
        {"-200", [](oxCScript& s) { return s.writeInt(-200); }, std::string("\x01\x38\xFF", 3)},
        {"32767", [](oxCScript& s) { return s.writeInt(32767); }, std::string("\x01\xFF\x7F", 3)},
        {"32768", [](oxCScript& s) { return s.writeInt(32768); },
         std::string("\x02\x00\x80\x00\x00", 5)},
        {"-40000", [](oxCScript& s) { return s.writeInt(-40000); },
         std::string("\x02\xC0\x63\xFF\xFF", 5)},
        {"id 248", [](oxCScript& s) { return s.writeSymbol(248); }, std::string("\xFF\x00", 2)},
        {"id 247", [](oxCScript& s) { return s.writeSymbol(247); }, std::string("\xFE", 1)},
        {"id 600", [](oxCScript& s) { return s.writeSymbol(600); }, std::string("\xFF\xFF\x61", 3)},
        {"float 1.5", [](oxCScript& s) { return s.writeFloat(1.5f, 2); },
         std::string("\x03\x00\x00\xC0\x3F", 5)},
        {"non-finite float", [](oxCScript& s) { return s.writeFloat(NAN, 2); },
         std::string("\x03\x00\x00\x00\x00", 5)},
        {"string", [](oxCScript& s) { return s.writeString("a%d", 1); },
         std::string("\x04"
                     "a1\x00",
                     4)},
        {"list", [](oxCScript& s) { return s.writeSymbolWithInt(0, 1); },
         std::string("\x07\x05\x00\x01\x06", 5)},
    };
    for (const Case& c : cases) {
        {
            oxCScript s;
            ASSERT_TRUE(s.openWrite("b.oxb", true));
            // No symbol table is loaded here: the binary form stores bare ids and needs no names,
            // unlike text, where an id without a name is an error.
            EXPECT_TRUE(c.write(s)) << c.what;
        }
        EXPECT_EQ(readBytes("b.oxb"), std::string("OXB\0", 4) + c.bytes) << c.what;
    }
    // Read back.
    {
        oxCScript s;
        ASSERT_TRUE(s.openWrite("b.oxb", true));
        for (int v : {100, -200, 32767, 32768, -40000, 2147483647})
            s.writeInt(v);
        s.writeSymbol(248);
        s.writeString("%s", "two words");
    }
    oxCScript s;
    ASSERT_TRUE(s.openRead("b.oxb", true));
    EXPECT_TRUE(s.isBinary());
    // The last value is 2147483648 once held as a float, so it matches the written 2147483647
    // after the same rounding.
    for (float v : {100.0f, -200.0f, 32767.0f, 32768.0f, -40000.0f, 2147483647.0f}) {
        ASSERT_EQ(s.readTokenType(), oxTOKEN_NUMBER);
        EXPECT_EQ(s.readFloat(), v);
    }
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    EXPECT_EQ(s.readSymbol(), 248);
    ASSERT_EQ(s.readTokenType(), oxTOKEN_STRING);
    EXPECT_STREQ(s.readString(), "two words");
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
    // END repeats, so reading past the end is harmless to a caller.
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
}

TEST_F(oxCScriptTest, TruncatedOrOddBinaryData) {
    struct Case {
        const char* what;
        std::string payload;
        std::vector<Tok> tokens;
    };
    // An item cut off by the end of the file gives END, not a partial value. The long id is 255 +
    // 255 + 7 - 7 = 510. An over-long string keeps 1023 characters and the rest is skipped up to
    // its zero, so the 07 behind it still reads as symbol 0.
    const Case cases[] = {
        {"float cut off", std::string("\x03\x00\x00", 3), {END}},
        {"int32 cut off", std::string("\x07\x02\x01\x02\x03", 5), {sym(0), END}},
        {"int16 cut off", std::string("\x01\x05", 2), {END}},
        {"int8 cut off", std::string("\x00", 1), {END}},
        {"string without its zero",
         std::string("\x04"
                     "abc",
                     4),
         {END}},
        {"id cut off after 255", std::string("\xFF", 1), {END}},
        {"long id", std::string("\xFF\xFF\x07", 3), {sym(510), END}},
        {"undefined float reads as 0", std::string("\x03\x00\x00\xC0\x7F", 5), {num(0), END}},
        {"infinite float reads as 0", std::string("\x03\x00\x00\x80\xFF", 5), {num(0), END}},
        {"over-long string is cut",
         "\x04" + std::string(2000, 's') + std::string("\0\x07", 2),
         {str(std::string(1023, 's')), sym(0), END}},
    };
    for (const Case& c : cases) {
        writeBytes("t.oxb", std::string("OXB\0", 4) + c.payload);
        EXPECT_EQ(tokensOf("t.oxb"), describeAll(c.tokens)) << c.what;
    }
    // Three bytes of the magic are no binary script.
    writeBytes("short.oxb", std::string("OXB", 3));
    oxCScript s;
    ASSERT_TRUE(s.openRead("short.oxb", true));
    // Without the full four-byte magic the file is taken as text, where OXB is an unknown word.
    EXPECT_FALSE(s.isBinary());
    EXPECT_EQ(s.readTokenType(), oxTOKEN_UNKNOWN);
}

// The sum would be 9000000 * 255 = 2295000000, more than an int can hold. Such an id is not
// returned at all; the reader reports END.
TEST_F(oxCScriptTest, HugeRunsOfIdBytesDoNotOverflow) {
    writeBytes("t.oxb",
               std::string("OXB\0", 4) + std::string(9000000, '\xFF') + std::string("\x07", 1));
    EXPECT_EQ(tokensOf("t.oxb"), describeAll({END}));
}

TEST_F(oxCScriptTest, StepOverParameterList) {
    writeBytes("ts.h", kHeader);
    ASSERT_TRUE(oxCScript::loadSymbols("ts.h", "tsID_", 22));
    writeBytes("s.oxs", "(1, (2, \"x\"), name(3)) texture ( 1 ) (4 ?) ( name");
    oxCScript s;
    ASSERT_TRUE(s.openRead("s.oxs", true));
    // Nested lists are counted, so the call ends behind the ')' that matches the first '(' and the
    // next token is texture.
    EXPECT_TRUE(s.stepOverParameterList());
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    EXPECT_EQ(s.readSymbol(), TEXTURE);
    EXPECT_TRUE(s.stepOverParameterList());
    // The calls read on from one another, so their order matters: this one gives up inside the
    // list, and the next starts on what is left of it.
    EXPECT_FALSE(s.stepOverParameterList()); // '?' is no token
    EXPECT_FALSE(s.stepOverParameterList()); // does not start with '('
    EXPECT_FALSE(s.stepOverParameterList()); // ends inside
}

// A name that is too long makes each open or load return false. The script stays closed and reads
// as END.
TEST_F(oxCScriptTest, OverlongFileNamesAreRefused) {
    const std::string name(300, 'x');
    oxCScript s;
    EXPECT_FALSE(s.openRead(name.c_str(), true));
    EXPECT_FALSE(s.openWrite(name.c_str(), false));
    EXPECT_FALSE(oxCScript::loadSymbols(name.c_str(), "tsID_", -1));
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
}

TEST_F(oxCScriptTest, ScrambledDataAndItsBinaryTwin) {
    writeBytes("ts.h", kHeader);
    std::string text = "name(\"scrambled\")\n";
    std::string scrambled = text;
    // Scrambles the bytes in place and keeps their number, so the string can be written out
    // directly.
    oxEncrypt(reinterpret_cast<unsigned char*>(scrambled.data()), int(scrambled.size()));
    writeBytes("Level.OXS", scrambled);
    std::string header = kHeader;
    oxEncrypt(reinterpret_cast<unsigned char*>(header.data()), int(header.size()));
    writeBytes("ts_scrambled.h", header);

    // The switch is static and acts on the header as well as the script, which is why a scrambled
    // copy of the header is loaded from here on.
    oxCFile::setEncryption(true);
    ASSERT_TRUE(oxCScript::loadSymbols("ts_scrambled.h", "tsID_", 22));
    EXPECT_EQ(tokensOf("Level.OXS", false),
              describeAll({sym(NAME), OPEN, str("scrambled"), CLOSE, END}));
    // Raw files are never descrambled.
    ASSERT_TRUE(oxCScript::loadSymbols("ts_scrambled.h", "tsID_", 22));
    // With raw set the scrambled bytes reach the tokenizer as they are, so the tokens must differ
    // from those of the plain text.
    EXPECT_NE(tokensOf("Level.OXS", true),
              describeAll({sym(NAME), OPEN, str("scrambled"), CLOSE, END}));
    // A binary twin is preferred and read as it is.
    {
        oxCScript w;
        // The twin has a lower-case name, while the script is asked for as Level.OXS. It is
        // created after the checks above because it would be read in place of the text.
        ASSERT_TRUE(w.openWrite("level.oxb", true));
        w.writeSymbolWithString(TEXTURE, "twin");
    }
    ASSERT_TRUE(oxCScript::loadSymbols("ts_scrambled.h", "tsID_", 22));
    EXPECT_EQ(tokensOf("Level.OXS", false),
              describeAll({sym(TEXTURE), OPEN, str("twin"), CLOSE, END}));
}

TEST_F(oxCScriptTest, MessagesGoToTheMessageCallbackCutTo255) {
    // Static so that the lambda can reach it without a capture. It outlives the test body, so it
    // is cleared first in case the test is run repeatedly in one process.
    static std::vector<std::string> messages;
    messages.clear();
    oxCScript s;
    // No callback is set yet, so the message is lost rather than kept for later; the count of two
    // below depends on that.
    s.printMessage("dropped");
    s.setMessageCallback([](const char* m) { messages.push_back(m); });
    s.printMessage("reading node %s renamed %s", "a", "b");
    s.printMessage("%s", std::string(400, 'm').c_str());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "reading node a renamed b");
    EXPECT_EQ(messages[1].size(), 255u);
}
