// Grammar texts: token counts and walks as tables, the report of an unclosed parameter
// token, parameter look-up by the name's first four characters, and tokens longer than the
// shared buffer's first 100 bytes.
#include "capturesink.h"
#include "eaGrammar.h"
#include "eaLibrary.h"
#include "eaPlotwright.h"
#include "plotwrighttest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A walk as the description and the instances make it: "T:<text>" per text token, "P" per
// parameter token.
std::vector<std::string> walk(eaCGrammar& g) {
    std::vector<std::string> out;
    // getNextTokenType tells the kind of the token at the current position without moving on.
    // Taking or skipping the token is what moves the walk, so a branch that did neither would loop
    // for ever. getFirstTokenType goes back to the start, which lets one grammar be walked
    // repeatedly.
    for (auto t = g.getFirstTokenType(); t != eaCGrammar::TT_END; t = g.getNextTokenType()) {
        if (t == eaCGrammar::TT_TEXT) {
            // getTextToken takes the token as well as returning it, so this branch needs no
            // skipToken. The text is copied at once into a string of its own.
            out.push_back(std::string("T:") + g.getTextToken());
        } else {
            out.push_back("P");
            g.skipToken();
        }
    }
    return out;
}

} // namespace

TEST(eaCGrammar, TextsGiveTheirTokenCountsWalksAndReports) {
    struct Case {
        const char* text;
        unsigned int parameters;
        unsigned int texts;
        eaCGrammar::TOKEN_TYPE first;
        std::vector<std::string> walk;
        int reports; // while counting and again during the walk
    };
    // Spaces beside a parameter belong to the text, so "A $ABCD$ B" gives "A " and " B".
    // Neighbouring parameters have no empty text between them, and "$$" is still one parameter,
    // with an empty name. An unclosed "$ABCD" counts twice, as a parameter and again as the text
    // "ABCD", because the walk resumes right behind the "$".
    const Case cases[] = {
        {"", 0, 0, eaCGrammar::TT_END, {}, 0},
        {"A $ABCD$ B", 1, 2, eaCGrammar::TT_TEXT, {"T:A ", "P", "T: B"}, 0},
        {"$ABCD$ x", 1, 1, eaCGrammar::TT_PARAMETER, {"P", "T: x"}, 0},
        {"$ABCD$$EFGH$", 2, 0, eaCGrammar::TT_PARAMETER, {"P", "P"}, 0},
        {"no parameters", 0, 1, eaCGrammar::TT_TEXT, {"T:no parameters"}, 0},
        {"x $ABCD", 1, 2, eaCGrammar::TT_TEXT, {"T:x ", "P", "T:ABCD"}, 2},
        {"$$", 1, 0, eaCGrammar::TT_PARAMETER, {"P"}, 0},
    };
    for (const Case& c : cases) {
        // The sink has to exist before the grammar, because the constructor counts the tokens and
        // can already report; the walk then adds the second report.
        CaptureSink sink(eaErr);
        eaCGrammar g(c.text, nullptr);
        EXPECT_EQ(g.getNumParameterTokens(), c.parameters) << c.text;
        EXPECT_EQ(g.getNumTextTokens(), c.texts) << c.text;
        EXPECT_EQ(g.getFirstTokenType(), c.first) << c.text;
        EXPECT_EQ(walk(g), c.walk) << c.text;
        ASSERT_EQ(int(sink.reports.size()), c.reports) << c.text;
        // The message can be a fixed text because just one case, "x $ABCD", expects any reports.
        for (const CapturedReport& r : sink.reports) {
            EXPECT_EQ(r.source, "eaGrammar");
            EXPECT_EQ(r.line, 118);
            EXPECT_EQ(r.level, 5);
            EXPECT_EQ(r.message, "Closing delimiter not found in grammar x $ABCD for token ABCD");
        }
    }
}

TEST(eaCGrammar, ATextTokenIsNotTakenAtAParameterToken) {
    eaCGrammar g("$ABCD$ rest", nullptr);
    ASSERT_EQ(g.getFirstTokenType(), eaCGrammar::TT_PARAMETER);
    // Asking for the wrong kind gives null and leaves the position alone, as the next line shows.
    // Taking the parameter does move on, even though its type is not found.
    EXPECT_EQ(g.getTextToken(), nullptr);
    EXPECT_EQ(g.getNextTokenType(), eaCGrammar::TT_PARAMETER);
    EXPECT_EQ(g.getParameterToken(), nullptr); // no front object to look the key up in
    EXPECT_EQ(g.getNextTokenType(), eaCGrammar::TT_TEXT);
    // The same holds the other way round: at a text token this gives null, and " rest" can still
    // be taken afterwards.
    EXPECT_EQ(g.getParameterToken(), nullptr);
    EXPECT_STREQ(g.getTextToken(), " rest");
    EXPECT_EQ(g.getNextTokenType(), eaCGrammar::TT_END);
}

TEST(eaCGrammar, ParameterTokensFindTheirTypeByTheNamesFirstFourCharacters) {
    eaCPlotwright front;
    front.params.append(new eaCParam(code("ABCD"), "four", "", 0));
    // The short name is keyed with two zero bytes, the form in which "$AB$" is looked up. "$ABC$"
    // packs to 'A', 'B', 'C', 0, which matches neither key, while "$ABCDEFGH$" is cut to "ABCD"
    // and finds "four".
    front.params.append(new eaCParam(code("AB\0\0"), "short", "", 0));
    front.params.sortByKey();
    struct Case {
        const char* text;
        const char* found; // name, or null
    };
    const Case cases[] = {
        {"$ABCD$", "four"}, {"$ABCDEFGH$", "four"}, {"$AB$", "short"}, // a shorter name packs zeros
        {"$ABC$", nullptr}, {"$WXYZ$", nullptr},
    };
    for (const Case& c : cases) {
        eaCGrammar g(c.text, &front);
        // Starts the walk; the result can be ignored because each text in the table begins with a
        // parameter.
        g.getFirstTokenType();
        eaCParam* p = g.getParameterToken();
        if (!c.found) {
            EXPECT_EQ(p, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.text;
        EXPECT_STREQ(p->getName(), c.found) << c.text;
        EXPECT_EQ(g.getNextTokenType(), eaCGrammar::TT_END) << c.text;
    }
}

TEST(eaCGrammar, AnUnclosedParameterTakenIsReportedAtItsOwnLine) {
    CaptureSink sink(eaErr);
    eaCGrammar g("say $TEXT", nullptr);
    // Construction has already reported the unclosed token while counting, so the sink is emptied
    // to leave just the report made by taking it.
    sink.clear();
    g.getFirstTokenType();
    // Passes over the text "say " so that the walk stands at the unclosed parameter.
    g.skipToken();
    EXPECT_EQ(g.getParameterToken(), nullptr);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].line, 206);
    EXPECT_EQ(sink.reports[0].message,
              "Closing delimiter not found in grammar say $TEXT for token TEXT");
    // The walk goes on after the opening "$", with the rest read as text.
    EXPECT_STREQ(g.getTextToken(), "TEXT");
}

TEST(eaCGrammar, TokensOfAnyLengthComeBackWhole) {
    const std::string longText(300, 'w');
    const std::string longName = "NAME" + std::string(200, 'n');
    eaCPlotwright front;
    front.params.append(new eaCParam(code("NAME"), "named", "", 0));
    // The joined string is a temporary that dies at the end of this statement, so the tokens read
    // below have to come from the grammar's own copy. The name is 204 characters long, of which
    // the first four, "NAME", form the key.
    eaCGrammar g((longText + "$" + longName + "$").c_str(), &front);
    ASSERT_EQ(g.getFirstTokenType(), eaCGrammar::TT_TEXT);
    EXPECT_EQ(std::string(g.getTextToken()), longText);
    eaCParam* p = g.getParameterToken();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getName(), "named");
    // The lookup uses four characters, but the shared buffer still holds the whole name after the
    // parameter is taken.
    EXPECT_EQ(std::string(eaCGrammar::getTokenBuffer()), longName);
}

TEST(eaCGrammar, SetGrammarKeepsACopyAndTheOldCounts) {
    std::string text = "a $ABCD$";
    eaCGrammar g(text.c_str(), nullptr);
    text[0] = 'z';
    // The new text has three parameters, yet the count stays at the 1 found by the constructor,
    // because setGrammar does not count again.
    g.setGrammar("$ABCD$ $EFGH$ $IJKL$");
    EXPECT_STREQ(g.getGrammar(), "$ABCD$ $EFGH$ $IJKL$");
    EXPECT_EQ(g.getNumParameterTokens(), 1u);
    // The walk follows the new text, not the counts: the old text began with "a ", the new one
    // begins with a parameter.
    EXPECT_EQ(g.getFirstTokenType(), eaCGrammar::TT_PARAMETER);
}

TEST(eaCGrammar, AGrammarGivenAShorterTextReadsBackWithItsCounts) {
    // Counted on a long text, then given a text shorter than its counts.
    eaCGrammar g("a $ABCD$ b $EFGH$ c $IJKL$ d", nullptr);
    // The stored counts, 3 parameters and 4 texts, now add up to 7, more than the three characters
    // of "$X$" could give. Reading has to accept such a record, since setGrammar can produce it.
    g.setGrammar("$X$");
    ASSERT_EQ(g.getNumParameterTokens(), 3u);
    ASSERT_EQ(g.getNumTextTokens(), 4u);
    std::string error;
    eaCGrammar* back = readArchive<eaCGrammar>(writeArchive(&g), &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_STREQ(back->getGrammar(), "$X$");
    EXPECT_EQ(back->getNumParameterTokens(), 3u);
    EXPECT_EQ(back->getNumTextTokens(), 4u);
    delete back;
}

TEST(eaCGrammar, ARecordWithMoreTokensThanTheLimitAndItsTextFails) {
    // The counts are the last eight bytes of the record, each behind its one-byte tag.
    eaCGrammar g("$A$", nullptr);
    auto bytes = writeArchive(&g);
    // The limit itself is still accepted and one more is refused, although the text "$A$"
    // justifies neither count.
    for (const uint32_t count : {eaCGrammar::kMaxTokens, eaCGrammar::kMaxTokens + 1}) {
        SCOPED_TRACE(count);
        std::vector<unsigned char> forged = bytes;
        // The record ends with tag, four bytes of parameter count, tag, four bytes of text count.
        // Counting back from the end, the text count takes 4 bytes and its tag 1, so the parameter
        // count starts 9 bytes before the end. It is written lowest byte first.
        for (int i = 0; i < 4; ++i)
            forged[forged.size() - 9 + size_t(i)] = (count >> (8 * i)) & 0xFF;
        CaptureSink sink(poCArchive::poErr);
        std::string error;
        eaCGrammar* back = readArchive<eaCGrammar>(forged, &error);
        if (count <= eaCGrammar::kMaxTokens) {
            ASSERT_NE(back, nullptr) << error;
            EXPECT_EQ(back->getNumParameterTokens(), count);
            delete back;
        } else {
            EXPECT_EQ(back, nullptr);
            EXPECT_NE(error.find("parameter and"), std::string::npos) << error;
        }
    }
}
