// The grammar text parser with rules of the tests in the grammar file's formats: each input
// gives a result, the entries the rules received, and the reports, in order.
#include "capturesink.h"
#include "eaData.h"
#include "eaLibrary.h"
#include "eaParse.h"
#include "grammarrules.h"
#include "oxfile.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Filled by the rules and compared by the tests. It lies outside the rules because the parser that
// holds them is local to parse() and gone when the results are checked. parse() empties it first.
std::vector<std::string> g_entries;

// Takes the values out in the order of its format and records them as one line:
// keyword(ABCD,"text",12).
class RecordingRule : public eaCRule {
  public:
    // The flag becomes execute()'s result, by which a rule tells the parser to stop.
    RecordingRule(const char* keyword, const char* format, bool cancels = false)
        : eaCRule(keyword, format), cancels_(cancels) {}
    // Walks the format again to learn which kind of value comes next, since the values have to be
    // taken in the order and by the type in which they were parsed. For "(%k,%\"s,%d)" it takes an
    // identifier, a string and an integer. Returning true cancels the parsing.
    bool execute(const char* format, eaCData* values) override {
        std::string line = std::string(keyword) + "(";
        bool first = true;
        for (const char* f = format; *f; ++f) {
            // The test of f[1] stops a percent sign at the very end from being read as a field. It
            // also makes f[2] below readable, at worst as the terminating null.
            if (*f != '%' || !f[1])
                continue;
            const char x = f[1];
            // A string field may name its delimiter between the percent sign and the s, as in %"s.
            // A percent sign before another character marks a literal and takes no value, such as
            // %- in "[%-%d]".
            const bool field = x == 'd' || x == 'k' || x == 's' || f[2] == 's';
            if (!field) {
                // Passes the literal as well as its percent sign, so that a doubled percent sign
                // would not start a field with its second half.
                ++f;
                continue;
            }
            line += first ? "" : ",";
            first = false;
            if (x == 'd') {
                line += std::to_string(values->getInteger());
            } else if (x == 'k') {
                const unsigned int code = values->getIdent();
                // Puts the code's four bytes down as they lie in memory. The fourth character is
                // the highest byte, so on a little-endian machine WINS, 0x534E4957, lies as 57 49
                // 4E 53 and reads as the letters in their order.
                line.append(reinterpret_cast<const char*>(&code), 4);
            } else {
                const char* s = values->getString();
                line += std::string("\"") + (s ? s : "<null>") + "\"";
            }
            // Moves to the field's last character and leaves the final step to the loop: one place
            // for %d, %k and %s, two for a string with its delimiter inside, such as %"s.
            f += (x == 'd' || x == 'k' || x == 's') ? 1 : 2;
        }
        // Recorded before the result is returned, so a cancelling rule appears among the entries
        // too.
        g_entries.push_back(line + ")");
        return cancels_;
    }

  private:
    bool cancels_;
};

// One input with its outcome. The failed member is parse()'s own result, where true means failure,
// and both lists are compared in order and in full.
struct Case {
    const char* name;
    std::string input;
    bool failed;
    std::vector<std::string> entries;
    // "%F" stands for the file name.
    std::vector<std::string> reports;
};

class GrammarParser : public testing::Test {
  protected:
    // Parses the text with the grammar file's rules (and a few of the tests' own).
    bool parse(const std::string& text) {
        // The user folder gives a full path, so the file is found without the search paths. The
        // same path appears in the reports, which is why it is kept in file_.
        file_ = (std::filesystem::path(sys::userFolder()) / "grammar.txt").string();
        // Binary mode keeps the line ends as written, on which the expected rows and columns
        // depend. The stream is a temporary, closed at the end of this statement, so the text is
        // on disk before the parser opens it.
        std::ofstream(file_, std::ios::binary) << text;
        g_entries.clear();
        // A new parser for each text: no rules, rows or columns carry over from the text before.
        eaCParse parser(true);
        // Keywords and formats come from the table in grammarrules.h, while the actions are
        // replaced by recording ones, so the formats are tested without building any declarations.
        for (const GrammarEntry& e : kGrammarEntries)
            parser.addRule(new RecordingRule(e.keyword, e.format));
        parser.addRule(new RecordingRule("cancel", "(%d)", true));
        // Here the delimiter follows the s: the quote opens and closes the string and is not a
        // literal of its own. The percent sign in the next format makes the minus a literal, so
        // "signed[-12]" yields 12 and not -12.
        parser.addRule(new RecordingRule("quoted", "(%s')"));
        parser.addRule(new RecordingRule("signed", "[%-%d]"));
        return parser.parse(file_.c_str());
    }
    // Puts the path in place of the first %F of each text. It needs the file_ that parse() sets,
    // so it has to be called after it.
    std::vector<std::string> expand(const std::vector<std::string>& reports) const {
        std::vector<std::string> out;
        for (std::string r : reports) {
            const size_t at = r.find("%F");
            if (at != std::string::npos)
                r.replace(at, 2, file_);
            out.push_back(r);
        }
        return out;
    }
    std::string file_;
};

} // namespace

// Columns count from 1 and point at the character where parsing stopped. In
// "event(WINS,\"Win\",x)" the x is column 18. A string with no closing delimiter is reported at
// column 13, right after its opening quote, and a cancel is reported after the whole entry:
// "cancel(5)" has 9 characters, so column 10. Line ends inside a string count as well, which puts
// the error after the two-line string in row 2.
TEST_F(GrammarParser, InputsGiveTheirResultsEntriesAndReports) {
    // Passing the terminating null byte counts one more column: a file of n characters on
    // one line ends "at" column n + 2.
    const Case cases[] = {
        {"empty file", "", false, {}, {}},
        {"only whitespace and comments",
         " \t\r\n// line\n/* block\n */ \n// last\n",
         false,
         {},
         {}},
        {"one entry of each field kind",
         "event(WINS,\"Win the level\",3)\nrange(NUMB,0,10,1,-5,5,\"$\",\" pts\",0)\n",
         false,
         {"event(WINS,\"Win the level\",3)", "range(NUMB,0,10,1,-5,5,\"$\",\" pts\",0)"},
         {}},
        {"keywords without regard to case",
         "EVENT(WINS,\"a\",1) Event(LOSE,\"b\",2)",
         false,
         {"event(WINS,\"a\",1)", "event(LOSE,\"b\",2)"},
         {}},
        {"whitespace and comments between every field",
         "owner /* c */ ( PLYR , // note\n \"Player\" ,\n\"the $PLYR$ player\" , 7 )",
         false,
         {"owner(PLYR,\"Player\",\"the $PLYR$ player\",7)"},
         {}},
        {"a string over several lines",
         "type(TEXT,\"two\nlines\",\"\",0)",
         false,
         {"type(TEXT,\"two\nlines\",\"\",0)"},
         {}},
        {"12abc, gives 12",
         "range(NUMB,12abc,2,3,4,5,\"\",\"\",0)",
         false,
         {"range(NUMB,12,2,3,4,5,\"\",\"\",0)"},
         {}},
        {"five letters give the first four",
         "userlist(PLAYR,LIST,1)",
         false,
         {"userlist(PLAY,LIST,1)"},
         {}},
        {"a string delimited by the format",
         "quoted('it''s')",
         true,
         {},
         {"Format mismatch. Found ''' instead of ')'.",
          "Parse Error: %F Row 1, Col 12, Error FORMAT CHARACTER MISMATCH"}},
        {"a string delimited by the format, well formed",
         "quoted('abc')",
         false,
         {"quoted(\"abc\")"},
         {}},
        {"a percent sign before a literal", "signed[-12]", false, {"signed(12)"}, {}},
        {"a last line comment without a line end",
         "event(WINS,\"a\",1)\n// end",
         true,
         {"event(WINS,\"a\",1)"},
         {"End of file reached: Row 2, Col 8",
          "Parse Error: %F Row 2, Col 8, Error EOF FOUND (UNEXPECTEDLY)"}},
        {"comments right before a last line comment",
         "/* a */ // b\n/* c */// d",
         true,
         {},
         {"End of file reached: Row 2, Col 13",
          "Parse Error: %F Row 2, Col 13, Error EOF FOUND (UNEXPECTEDLY)"}},
        {"an unclosed block comment",
         "event(WINS,\"a\",1) /* open",
         true,
         {"event(WINS,\"a\",1)"},
         {"End of file reached: Row 1, Col 27",
          "Parse Error: %F Row 1, Col 27, Error EOF FOUND (UNEXPECTEDLY)"}},
        {"a string with no closing delimiter",
         "event(WINS,\"Win,1)",
         true,
         {},
         {"Parse Error: %F Row 1, Col 13, Error CLOSING DELIMITER MISSING ON A STRING"}},
        {"an error after a string over two lines",
         "event(WINS,\"two\nlines\",x)",
         true,
         {},
         {"Format: \"(%k,%\"s,%d)\"",
          "Parse Error: %F Row 2, Col 8, Error CAN'T CONVERT INTEGER TOKEN"}},
        {"an integer field holding a letter",
         "event(WINS,\"Win\",x)",
         true,
         {},
         {"Format: \"(%k,%\"s,%d)\"",
          "Parse Error: %F Row 1, Col 18, Error CAN'T CONVERT INTEGER TOKEN"}},
        {"an integer that does not fit 32 bits",
         "event(WINS,\"Win\",4294967296)",
         true,
         {},
         {"Format: \"(%k,%\"s,%d)\"",
          "Parse Error: %F Row 1, Col 18, Error CAN'T CONVERT INTEGER TOKEN"}},
        {"the lowest 32-bit integer",
         "event(WINS,\"Win\",-2147483648)",
         false,
         {"event(WINS,\"Win\",-2147483648)"},
         {}},
        {"an identifier of two letters",
         "event(AB,\"Win\",1)",
         true,
         {},
         {"Format mismatch. Found '1' instead of '\"'.",
          "Parse Error: %F Row 1, Col 16, Error OPENING DELIMITER MISSING ON A STRING"}},
        {"an identifier with fewer than four bytes left",
         "event(WI",
         true,
         {},
         {"End of file reached: Row 1, Col 7",
          "Parse Error: %F Row 1, Col 7, Error EOF FOUND (UNEXPECTEDLY)"}},
        {"an integer at the end of the file",
         "event(WINS,\"Win\",12",
         true,
         {},
         {"End of file reached: Row 1, Col 20", "Format: \"(%k,%\"s,%d)\"",
          "Parse Error: %F Row 1, Col 20, Error EOF FOUND (UNEXPECTEDLY)"}},
        {"text that matches no keyword",
         "event(WINS,\"a\",1)\n  bogus(1)",
         true,
         {"event(WINS,\"a\",1)"},
         {"Parse Error: %F Row 2, Col 3, Error FORMAT CHARACTER MISMATCH"}},
        {"eventually selects event",
         "eventually(WINS,\"a\",1)",
         true,
         {},
         {"Format mismatch. Found 'u' instead of '('.",
          "Parse Error: %F Row 1, Col 6, Error FORMAT CHARACTER MISMATCH"}},
        {"a rule that cancels",
         "event(WINS,\"a\",1)\ncancel(5)\nevent(LOSE,\"b\",2)",
         true,
         {"event(WINS,\"a\",1)", "cancel(5)"},
         {"Cancelled whilst parsing \"cancel\" rule.",
          "Parse Error: %F Row 2, Col 10, Error THE RULE CANCELLED PARSING"}},
        {"a missing literal",
         "event WINS,\"a\",1)",
         true,
         {},
         {"Format mismatch. Found 'W' instead of '('.",
          "Parse Error: %F Row 1, Col 7, Error FORMAT CHARACTER MISMATCH"}},
        {"a string where the file ends",
         "event(WINS,",
         true,
         {},
         {std::string("Format mismatch. Found '") + '\0' + "' instead of '\"'.",
          "Parse Error: %F Row 1, Col 12, Error OPENING DELIMITER MISSING ON A STRING"}},
    };
    // An identifier takes four bytes, whatever they are, and passes the rest up to the literal
    // that follows. So "PLAYR" gives PLAY, while in "event(AB,\"Win\",1)" it takes AB, the comma
    // and the quote, and skips to the comma in column 15. The string field then finds the 1 in
    // column 16. Integers pass trailing characters likewise, as in "12abc". A keyword matches by
    // its beginning: "eventually" selects event and fails on the u.
    for (const Case& c : cases) {
        CaptureSink sink(eaErr);
        // Entries finished before an error stay recorded, as in the cases with an unknown keyword
        // or an unclosed comment: there is no undoing.
        EXPECT_EQ(parse(c.input), c.failed) << c.name;
        EXPECT_EQ(g_entries, c.entries) << c.name;
        // Reports are formatted texts: one cut at an embedded null byte compares up to it.
        std::vector<std::string> expected;
        // Matters for the case that ends where a string should start: the character found there is
        // the terminating null, so the captured report stops after "Found '" and the expected text
        // has to be cut at the same place.
        for (const std::string& r : expand(c.reports))
            expected.push_back(r.substr(0, std::strlen(r.c_str())));
        // Compares the whole sequence: details such as the format or the mismatch come first and
        // the "Parse Error" line with the position closes it. A text without errors has to leave
        // no report at all.
        EXPECT_EQ(sink.messages(), expected) << c.name;
        for (const CapturedReport& r : sink.reports)
            EXPECT_EQ(r.level, eCError::kIgnoreLevel) << c.name;
    }
}

// A file that cannot be opened gives two reports: a level 5 one with the file name, then the usual
// closing line. Row and column are both 1 because nothing was read.
TEST_F(GrammarParser, AMissingFileIsReportedAndFails) {
    CaptureSink sink(eaErr);
    eaCParse parser(true);
    parser.addRule(new RecordingRule("event", "(%k,%\"s,%d)"));
    EXPECT_TRUE(parser.parse("no-such-grammar.txt"));
    ASSERT_EQ(sink.reports.size(), 2u);
    EXPECT_EQ(sink.reports[0].message, "Grammar file \"no-such-grammar.txt\" not found.");
    EXPECT_EQ(sink.reports[0].level, 5);
    EXPECT_EQ(sink.reports[0].source, "eaParse");
    EXPECT_EQ(sink.reports[1].message,
              "Parse Error: no-such-grammar.txt Row 1, Col 1, Error FILE NOT FOUND");
}

// The search paths belong to oxCFile and outlast a parser. Each parse() here makes a new parser,
// so the folder has to be looked for before it is added, or the list would grow with each one.
TEST_F(GrammarParser, TheGrammarFolderJoinsTheSearchPathsOnce) {
    parse("");
    parse("");
    int found = 0;
    // The comparison adds 1 for each equal path. Earlier tests in the same process may have added
    // the folder already; the count is still 1.
    for (int i = 0; i < oxCFile::getPathCount(); ++i)
        found += std::strcmp(oxCFile::getPath(i), eaCParse::kGrammarFolder) == 0;
    EXPECT_EQ(found, 1);
}

// The codes run without gaps from 0 to 12, and the texts stand in that order, so a code inserted
// in the middle would shift the rest.
TEST(eaCParse, ErrorCodesHaveTheirTexts) {
    const char* texts[] = {"OK",
                           "EOF FOUND (EXPECTED)",
                           "EOF FOUND (UNEXPECTEDLY)",
                           "FORMAT CHARACTER MISMATCH",
                           "FILE NOT FOUND",
                           "TOO MANY DELIMITERS IN FORMAT SPECIFICATION",
                           "OPENING DELIMITER MISSING ON A STRING",
                           "CLOSING DELIMITER MISSING ON A STRING",
                           "OUT OF MEMORY",
                           "CAN ONLY USE DELIMITERS IN STRINGS",
                           "DELIMITER REACHED",
                           "CAN'T CONVERT INTEGER TOKEN",
                           "THE RULE CANCELLED PARSING"};
    for (uint32_t i = 0; i < 13; ++i)
        EXPECT_STREQ(eaCParse::getErrorString(i), texts[i]);
    EXPECT_STREQ(eaCParse::getErrorString(13), "UNKNOWN ERROR");
    // The value that -1 becomes as an unsigned number: it has to be caught by the upper limit and
    // not reach the table as a negative index.
    EXPECT_STREQ(eaCParse::getErrorString(0xFFFFFFFFu), "UNKNOWN ERROR");
}

// All rules share one keyword, so the table does not refuse duplicates. The 257th is turned away
// by the result false and a single report, and the rules already added are not affected.
TEST(eaCParse, TheRuleTableHolds256Rules) {
    CaptureSink sink(eaErr);
    eaCParse parser(true);
    for (unsigned int i = 0; i < eaCParse::kMaxRules; ++i)
        ASSERT_TRUE(parser.addRule(new RecordingRule("k", "")));
    EXPECT_FALSE(parser.addRule(new RecordingRule("k", "")));
    EXPECT_EQ(sink.reports.size(), 1u);
}
