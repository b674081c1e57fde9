// The keyword enum and names table generated from the authored header: read here line by line
// on their own, every keyword line's name is the table's name of its id, the ids run in line
// order, and the version is the header's. And the generator refuses a header that breaks its
// rules, so that the build stops instead of numbering keywords anew.
#include "oxkeywords.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct AuthoredHeader {
    int version = -1;
    std::vector<std::string> names; // by line position, as written
    std::vector<int> values;        // the value after each name
};

AuthoredHeader readAuthoredHeader() {
    AuthoredHeader h;
    std::ifstream in(std::string(JX_SOURCE_DIR) + "/data/Symbols/oxc_symbols.h");
    const std::regex keyword(R"(^#define\s+oxID_([A-Za-z]+)\s+(\d+)\s*$)");
    const std::regex version(R"(^#define\s+Version\s+(\d+))");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, version))
            h.version = std::stoi(m[1]);
        if (line.find("oxID_") == std::string::npos)
            continue;
        if (!std::regex_match(line, m, keyword)) {
            h.names.push_back("<malformed: " + line + ">");
            h.values.push_back(-1);
            continue;
        }
        h.names.push_back(m[1]);
        h.values.push_back(std::stoi(m[2]));
    }
    return h;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(oxKeywordTable, EveryIdsNameIsTheHeadersLineInOrderWithTheHeadersVersion) {
    const AuthoredHeader h = readAuthoredHeader();
    ASSERT_FALSE(h.names.empty()) << "the authored header was not read";
    EXPECT_EQ(oxKEYWORD_VERSION, h.version);
    ASSERT_EQ(oxNUM_KEYWORDS, int(h.names.size()));
    for (int id = 0; id < oxNUM_KEYWORDS; ++id) {
        ASSERT_NE(oxKeywordName(id), nullptr) << id;
        EXPECT_EQ(oxKeywordName(id), lower(h.names[size_t(id)])) << "id " << id;
        EXPECT_EQ(h.values[size_t(id)], id) << h.names[size_t(id)] << " stands at id " << id;
    }
    EXPECT_EQ(oxKeywordName(-1), nullptr);
    EXPECT_EQ(oxKeywordName(oxNUM_KEYWORDS), nullptr);
}

TEST(oxKeywordTable, TheEnumNamesTheSameIdsAsTheTable) {
    // Landmarks spread over the header: the first and last lines and a few of those the
    // engine's readers switch on.
    const struct {
        int id;
        const char* name;
    } landmarks[] = {
        {oxID_SCENE, "scene"},
        {oxID_NAME, "name"},
        {oxID_TRANSLATION, "translation"},
        {oxID_SINGLEFRAGMENT, "singlefragment"},
        {oxID_FRAME, "frame"},
        {oxID_KFLIST, "kflist"},
        {oxID_MOVIE, "movie"},
    };
    for (const auto& l : landmarks)
        EXPECT_STREQ(oxKeywordName(l.id), l.name);
    EXPECT_EQ(oxID_MOVIE, oxNUM_KEYWORDS - 1);
}

class oxKeywordGenerator : public oxtest::TempDirTest {
  protected:
    // Runs the generator on the header text; true when it succeeded.
    static bool generate(const std::string& header) {
        oxtest::writeBytes("h.h", header);
        const std::string command = std::string("\"") + JX_CMAKE_COMMAND +
                                    "\" -DHEADER=h.h -DPREFIX=oxID_ -DOUT_DIR=out -P \"" +
                                    JX_SOURCE_DIR + "/" + JX_KEYWORD_SCRIPT +
                                    "\" > generate.log 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

TEST_F(oxKeywordGenerator, WritesTheEnumAndNamesOfAWellFormedHeader) {
    ASSERT_TRUE(
        generate("// k\n#define Version 0x17\n#define oxID_ALPHA 0\n#define oxID_BetaX 1\n"));
    const std::string ids = oxtest::readBytes("out/oxkeywordids.h");
    EXPECT_NE(ids.find("oxID_ALPHA = 0,"), std::string::npos) << ids;
    EXPECT_NE(ids.find("oxID_BetaX = 1,"), std::string::npos) << ids;
    EXPECT_NE(ids.find("oxNUM_KEYWORDS = 2;"), std::string::npos) << ids;
    EXPECT_NE(ids.find("oxKEYWORD_VERSION = 23;"), std::string::npos) << ids;
    const std::string names = oxtest::readBytes("out/oxkeywordnames.inc");
    EXPECT_NE(names.find("\"alpha\",\n    \"betax\","), std::string::npos) << names;
}

TEST_F(oxKeywordGenerator, RefusesHeadersThatBreakTheRules) {
    const struct {
        const char* what;
        const char* header;
    } cases[] = {
        {"a value that is not the line's id",
         "#define Version 22\n#define oxID_A 0\n#define oxID_B 2\n"},
        {"no version", "#define oxID_A 0\n"},
        {"no keywords", "#define Version 22\n"},
        {"a name with a digit", "#define Version 22\n#define oxID_A1 0\n"},
        {"the prefix on a line that defines nothing", "#define Version 22\n// oxID_A\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(generate(c.header)) << c.what;
}

} // namespace
