// oxCScript over the engine keyword table: a persistent object written in text, read, written
// in binary, read and written in text again; the error levels of the common reading pattern;
// write failures; and the staged header itself.
#include "oxcolour.h"
#include "oxcoreerror.h"
#include "oxkeywords.h"
#include "oxscript.h"
#include "oxvector.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using oxtest::readBytes;
using oxtest::writeBytes;

namespace {

// A persistent object that follows the common reading and writing pattern: a name, a colour, a
// size, a translation, an on/off option and nested objects.
class Thing final : public oxCScriptedObject {
  public:
    std::string name;
    oxCColour colour{1, 2, 3, 255};
    float size = 0.0f;
    oxCVector3d translation;
    // Holds a keyword id, oxID_ON or oxID_OFF, not a truth value; writeScript hands it to the
    // script as a symbol.
    int option = oxID_OFF;
    // Each object owns its nested ones, which makes Thing movable but not copyable.
    std::vector<std::unique_ptr<Thing>> children;

    // The caller has already consumed the object keyword, so reading starts at the opening bracket
    // and ends with the matching closing one. On failure the fields read so far keep their new
    // values.
    bool readScript(oxCScript* s) override {
        if (s->readTokenType() != oxTOKEN_OPEN)
            return false;
        for (;;) {
            const oxTokenType t = s->readTokenType();
            if (t == oxTOKEN_CLOSE)
                return true;
            // setError answers true when the error level stops reading. At a level that lets the
            // error pass, this returns true and the object ends here as if complete, with the rest
            // of its text unread.
            if (t != oxTOKEN_SYMBOL)
                return !s->setError(oxSCRIPTERROR_TOKEN);
            switch (s->readSymbol()) {
            case oxID_NAME:
                // The order of the tests matters: each readTokenType call moves on to the next
                // token, so the bracket is consumed before the string is looked for.
                if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_STRING)
                    return false;
                name = s->readString();
                if (s->readTokenType() != oxTOKEN_CLOSE)
                    return false;
                break;
            case oxID_COLOUR: {
                int c[3];
                if (s->readTokenType() != oxTOKEN_OPEN)
                    return false;
                // Commas between the numbers give no token of their own, so three number tokens
                // are expected in a row.
                for (int& v : c) {
                    if (s->readTokenType() != oxTOKEN_NUMBER)
                        return false;
                    v = s->readInt();
                }
                if (s->readTokenType() != oxTOKEN_CLOSE)
                    return false;
                // The script holds no alpha, so a colour with another alpha comes back as 255.
                colour = oxCColour(c[0], c[1], c[2], 255);
                break;
            }
            case oxID_SIZE:
                if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_NUMBER)
                    return false;
                size = s->readFloat();
                if (s->readTokenType() != oxTOKEN_CLOSE)
                    return false;
                break;
            case oxID_TRANSLATION: {
                float v[3];
                if (s->readTokenType() != oxTOKEN_OPEN)
                    return false;
                for (float& f : v) {
                    if (s->readTokenType() != oxTOKEN_NUMBER)
                        return false;
                    f = s->readFloat();
                }
                if (s->readTokenType() != oxTOKEN_CLOSE)
                    return false;
                translation = oxCVector3d(v[0], v[1], v[2]);
                break;
            }
            case oxID_OPTION:
                if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_SYMBOL)
                    return false;
                // readSymbol does not advance, so it can be asked repeatedly about the same token.
                // A symbol that is neither on nor off is a value error; if the level lets it pass,
                // option keeps its former value and reading goes on at the closing bracket.
                if (s->readSymbol() == oxID_ON || s->readSymbol() == oxID_OFF)
                    option = s->readSymbol();
                else if (s->setError(oxSCRIPTERROR_VALUE))
                    return false;
                if (s->readTokenType() != oxTOKEN_CLOSE)
                    return false;
                break;
            case oxID_OBJECT: {
                // The child consumes everything up to its own closing bracket, so this loop
                // resumes behind it. A child that fails is dropped and fails its parent too.
                auto child = std::make_unique<Thing>();
                if (!child->readScript(s))
                    return false;
                children.push_back(std::move(child));
                break;
            }
            default:
                // If the level lets an unknown keyword pass, only the keyword itself is skipped. A
                // parameter list behind it is not, so its opening bracket arrives next as a token
                // that is no symbol.
                if (s->setError(oxSCRIPTERROR_KEYWORD))
                    return false;
                break;
            }
        }
    }

    // Every call hangs on the success of those before it, so the first failed write ends the
    // output and reaches the caller through all nesting levels. Children are written before
    // writeEnd, which places them inside this object's brackets.
    bool writeScript(oxCScript* s) override {
        bool ok = s->writeSymbol(oxID_OBJECT) && s->writeBegin();
        ok = ok && s->writeSymbolWithString(oxID_NAME, name.c_str());
        ok = ok && s->writeSymbolWithColour(oxID_COLOUR, colour);
        // The last argument is the number of decimals: 1.25 is written as 1.250. Finer digits are
        // lost in text, so values meant to survive a round trip must fit in them.
        ok = ok && s->writeSymbolWithFloat(oxID_SIZE, size, 3);
        ok = ok && s->writeSymbolWithVector3d(oxID_TRANSLATION, translation, 2);
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, option);
        for (auto& c : children)
            ok = ok && c->writeScript(s);
        return ok && s->writeEnd();
    }
};

class oxCScriptKeywords : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The staged header, found on a search path as the game finds it.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    }

    // The keyword table must be loaded first, since the text form writes names for ids. The script
    // is destroyed on return, before a test reads the file back.
    bool writeThing(Thing& t, const char* file, bool binary) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openWrite(file, binary) && t.writeScript(&s);
    }

    // Reads the leading object keyword itself, then leaves the rest to readScript. If the keywords
    // or the file cannot be loaded, it returns early and lastError keeps its former value.
    bool readThing(Thing& t, const char* file, oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead(file, true))
            return false;
        s.setErrorLevel(level);
        s.setErrorCallback([](const char* m) { errors.push_back(m); });
        const bool ok = s.readTokenType() == oxTOKEN_SYMBOL && s.readSymbol() == oxID_OBJECT &&
                        t.readScript(&s);
        // The error must be taken before the script goes out of scope; tests check it even when
        // reading succeeded.
        lastError = s.getError();
        return ok;
    }

    // Static because the callback is a lambda without captures. It is therefore shared by all
    // tests of the fixture, and a test that counts messages must clear it first.
    static inline std::vector<std::string> errors;
    oxScriptError lastError = oxSCRIPTERROR_NONE;
};

// Three levels deep: the body holds the turret, the turret holds the barrel. Fields left unset let
// the defaults take the same trip.
Thing sample() {
    Thing t;
    t.name = "tank body";
    t.colour = oxCColour(200, 100, 50, 255);
    t.size = 1.25f;
    t.translation = oxCVector3d(1.5f, -2.0f, 300.0f);
    t.option = oxID_ON;
    auto turret = std::make_unique<Thing>();
    turret->name = "turret01";
    turret->size = NAN; // never written as a non-finite number
    auto barrel = std::make_unique<Thing>();
    barrel->name = "barrel";
    barrel->translation = oxCVector3d(0.0f, 0.5f, -0.25f);
    turret->children.push_back(std::move(barrel));
    t.children.push_back(std::move(turret));
    return t;
}

} // namespace

TEST_F(oxCScriptKeywords, TextBinaryTextRoundTripIsIdentical) {
    Thing original = sample();
    ASSERT_TRUE(writeThing(original, "one.oxs", false));
    const std::string text = readBytes("one.oxs");
    // The 40 characters are 9 for the first line, 19 for the name line and 12 up to the comma
    // after 200.
    EXPECT_EQ(text.substr(0, 40), "object (\n\tname(\"tank body\")\n\tcolour(200,");
    EXPECT_NE(text.find("\tsize(1.250)\n"), std::string::npos);
    EXPECT_NE(text.find("\ttranslation(1.50,-2.00,300.00)\n"), std::string::npos);
    EXPECT_NE(text.find("\toption(on)\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tsize(0.000)\n"), std::string::npos); // the turret's undefined size
    // A closing bracket is indented like the contents of its object, one tab deeper than the
    // keyword: three tabs for the barrel, two for the turret, one for the body.
    EXPECT_NE(text.find("\t\t\t)\n\t\t)\n\t)\n"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);

    Thing fromText;
    ASSERT_TRUE(readThing(fromText, "one.oxs"));
    ASSERT_TRUE(writeThing(fromText, "two.oxb", true));
    // The length is given because the magic ends in a zero byte, at which a plain C string would
    // stop.
    EXPECT_EQ(readBytes("two.oxb").substr(0, 4), std::string("OXB\0", 4));
    Thing fromBinary;
    ASSERT_TRUE(readThing(fromBinary, "two.oxb"));
    ASSERT_TRUE(writeThing(fromBinary, "three.oxs", false));
    // Equal texts show that neither form loses anything the first writing kept; the turret's
    // undefined size already became 0.000 there.
    EXPECT_EQ(readBytes("three.oxs"), text);

    ASSERT_EQ(fromBinary.children.size(), 1u);
    EXPECT_EQ(fromBinary.children[0]->name, "turret01");
    ASSERT_EQ(fromBinary.children[0]->children.size(), 1u);
    EXPECT_EQ(fromBinary.children[0]->children[0]->translation.z, -0.25f);
    EXPECT_EQ(fromBinary.colour, oxCColour(200, 100, 50, 255));
    EXPECT_EQ(fromBinary.option, oxID_ON);
}

TEST_F(oxCScriptKeywords, ErrorLevelsStopWhereTheyShould) {
    // An unknown keyword (texture) with its parameter list inside an object.
    writeBytes("err.oxs", "object (\n\tname(\"a\")\n\ttexture(\"t\")\n\tsize(2)\n)\n");
    struct Case {
        oxScriptErrorLevel level;
        bool result;
        oxScriptError error;
        size_t callbacks;
        std::string name;
    };
    // The file fails twice in a row: texture is an unknown keyword, then its bracket is no symbol.
    // At the strictest level the first error stops reading after one callback. At the other two
    // the bracket is reported as well, and the level decides whether readScript answers false or
    // true there.
    const Case cases[] = {
        {oxSCRIPTLEVEL_ALL, false, oxSCRIPTERROR_KEYWORD, 1, "a"},  // code 3 stops
        {oxSCRIPTLEVEL_SEVERE, false, oxSCRIPTERROR_TOKEN, 2, "a"}, // 3 goes on, the '(' (5) stops
        {oxSCRIPTLEVEL_NONE, true, oxSCRIPTERROR_TOKEN, 2, "a"}, // nothing stops: the object ends
    };
    for (const Case& c : cases) {
        errors.clear();
        Thing t;
        EXPECT_EQ(readThing(t, "err.oxs", c.level), c.result) << c.level;
        EXPECT_EQ(lastError, c.error) << c.level;
        EXPECT_EQ(errors, std::vector<std::string>(c.callbacks, "Script Error")) << c.level;
        EXPECT_EQ(t.name, c.name);
        EXPECT_EQ(t.size, 0.0f) << "reading stopped before size";
    }
    // A symbolic value that the keyword does not accept (code 2).
    writeBytes("val.oxs", "object ( option(texture) size(2) )");
    // At the severe level the refused value is passed over, the bracket is read and size becomes
    // 2. At the strictest level reading stops inside option, so size stays 0. The error is
    // recorded either way.
    for (oxScriptErrorLevel level : {oxSCRIPTLEVEL_SEVERE, oxSCRIPTLEVEL_ALL}) {
        Thing t;
        EXPECT_EQ(readThing(t, "val.oxs", level), level == oxSCRIPTLEVEL_SEVERE);
        EXPECT_EQ(lastError, oxSCRIPTERROR_VALUE);
        EXPECT_EQ(t.option, oxID_OFF);
        EXPECT_EQ(t.size, level == oxSCRIPTLEVEL_SEVERE ? 2.0f : 0.0f);
    }
}

TEST_F(oxCScriptKeywords, UnknownIdReportsThroughTheCoreErrorCallback) {
    // Static so that the lambda without captures can reach it; cleared because it outlives a
    // single run of the test.
    static std::vector<std::string> core;
    core.clear();
    oxSetCoreErrorCallback([](const char* m) { core.push_back(m); });
    ASSERT_TRUE(oxLoadKeywords());
    {
        // The block destroys the script, and so finishes the file, before its contents are
        // compared below.
        oxCScript s;
        ASSERT_TRUE(s.openWrite("u.oxs", false));
        // Valid ids run from 0 to oxNUM_KEYWORDS - 1, so this is the first one past the end, and
        // -1 is the one before the start.
        EXPECT_FALSE(s.writeSymbol(oxNUM_KEYWORDS));
        EXPECT_FALSE(s.writeSymbolWithInt(-1, 3));
        EXPECT_TRUE(s.writeSymbolWithInt(oxID_MOVIE, 3));
    }
    {
        oxCScript s; // the binary form writes any id
        ASSERT_TRUE(s.openWrite("u.oxb", true));
        EXPECT_TRUE(s.writeSymbol(5000));
    }
    oxSetCoreErrorCallback(nullptr);
    // One message for each of the two refused ids; the id 5000 in binary adds none. The refused
    // calls leave no trace in the file, not even the value 3 or its brackets.
    EXPECT_EQ(core, std::vector<std::string>(2, "oxCScript::writeSymbol : unknown symbol"));
    EXPECT_EQ(readBytes("u.oxs"), "movie(3)\n");
}

TEST_F(oxCScriptKeywords, FailedWritesAreReportedAsFailures) {
    ASSERT_TRUE(oxLoadKeywords());
    for (bool binary : {false, true}) {
        oxCScript s;
        if (binary) {
            // Opening in binary already writes, so the failure shows here; a text file opens
            // without output and fails at the first write.
            EXPECT_FALSE(s.openWrite("/dev/full", true)); // the magic cannot be written
            continue;
        }
        ASSERT_TRUE(s.openWrite("/dev/full", false));
        // On Linux every write to /dev/full fails for lack of space. Each call must report that
        // itself; output left waiting in a buffer would make the early calls look successful.
        EXPECT_FALSE(s.writeSymbol(oxID_SCENE));
        EXPECT_FALSE(s.writeBegin());
        EXPECT_FALSE(s.writeSymbolWithInt(oxID_SIZE, 1));
        EXPECT_FALSE(s.writeString("x"));
        EXPECT_FALSE(s.writeFloat(1.0f, 2));
        EXPECT_FALSE(s.writeBeginList());
        EXPECT_FALSE(s.writeEnd());
        EXPECT_FALSE(s.writeEnd());
    }
    Thing t = sample();
    EXPECT_FALSE(writeThing(t, "/dev/full", false));
}

TEST_F(oxCScriptKeywords, TextWriterLayout) {
    ASSERT_TRUE(oxLoadKeywords());
    {
        oxCScript s;
        ASSERT_TRUE(s.openWrite("l.oxs", false));
        s.writeSymbol(oxID_SCENE);
        s.writeBegin();
        s.writeSymbol(oxID_POINTS);
        // A list stays on one line with commas between its items, whereas writeBegin opens a block
        // with a line for each keyword. writeEnd has to close whichever of the two was opened
        // last.
        s.writeBeginList();
        s.writeInt(1);
        s.writeFloat(2.5f, 1);
        s.writeSymbol(oxID_ON);
        // The first argument is a format as for printf; the quotes are added by the writer.
        s.writeString("%s", "s");
        s.writeEnd();
        // With 0 decimals 1.0 is written as 1, and the infinite component as 0, like the undefined
        // size above.
        s.writeSymbolWithVector2d(oxID_SIZE, oxCVector2d(1.0f, INFINITY), 0);
        // A negative number of decimals counts as 0, so -1.5 is rounded to -2.
        s.writeSymbolWithFloat(oxID_FOV, -1.5f, -4);
        // A bare value in a block gets its indentation but no line end, so the closing bracket
        // follows on the same line.
        s.writeInt(7);
        s.writeEnd();
    }
    EXPECT_EQ(readBytes("l.oxs"),
              "scene (\n\tpoints(1,2.5,on,\"s\")\n\tsize(1,0)\n\tfov(-2)\n\t7\t)\n");
}

// The staged header: version 22, every id in order, the keyword table of the code.
TEST_F(oxCScriptKeywords, StagedHeaderMatchesTheKeywordTable) {
    // Loaded and unloaded first, so that the refusal of version 21 is tested without a table in
    // place; the third call leaves the table that the checks below use.
    ASSERT_TRUE(oxCScript::loadSymbols(oxKEYWORD_FILE, oxKEYWORD_PREFIX, oxKEYWORD_VERSION));
    oxCScript::unloadSymbols();
    EXPECT_FALSE(oxCScript::loadSymbols(oxKEYWORD_FILE, "oxID_", 21));
    ASSERT_TRUE(oxCScript::loadSymbols(oxKEYWORD_FILE, oxKEYWORD_PREFIX, oxKEYWORD_VERSION));
    ASSERT_EQ(oxCScript::getNumSymbols(), oxNUM_KEYWORDS);
    std::set<std::string> seen;
    for (int id = 0; id < oxNUM_KEYWORDS; ++id) {
        const std::string name = oxKeywordName(id);
        // Looking up the name must lead back to its id, which ties the order of the header's lines
        // to that of the names in the code.
        EXPECT_EQ(oxCScript::symbol2id(name.c_str()), id) << name;
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
        EXPECT_FALSE(name.empty());
        for (char c : name)
            EXPECT_TRUE(c >= 'a' && c <= 'z') << name;
    }
    EXPECT_EQ(oxKeywordName(oxNUM_KEYWORDS), nullptr);
    // A few landmarks of the table.
    EXPECT_EQ(oxCScript::symbol2id("scene"), 0);
    // Written as numbers on purpose: a line inserted into the header would shift the enum and the
    // names together, and comparing only those two would not show it.
    EXPECT_EQ(oxCScript::symbol2id("translation"), 217);
    EXPECT_EQ(oxCScript::symbol2id("singlefragment"), 248);
    EXPECT_EQ(oxCScript::symbol2id("frame"), 327);
    EXPECT_EQ(oxCScript::symbol2id("movie"), 362);
    // The header begins with '/', so data is read unscrambled.
    EXPECT_EQ(readBytes(std::string(JX_STAGE_DIR) + "/Symbols/oxc_symbols.h").substr(0, 2), "//");
}
