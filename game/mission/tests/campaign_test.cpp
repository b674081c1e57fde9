// The shipped campaign, read from the staged data: the level list finds each mission in its own
// folder in campaign order, and each mission's event list is read by the real event system with
// the game's factories, every condition and action known and nothing reported; together they
// use every family of conditions and actions the grammar holds.
#include "eaCuewire.h"
#include "mission/errorsinks.h"
#include "mission/eventaction.h"
#include "mission/gamelists.h"
#include "mission/objectives.h"
#include "mission/presentationactions.h"
#include "shell/c3dengine.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "tests/support/capturesink.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Mission {
    int32_t number;
    const char* file;
    // Under the staged tree.
    const char* staged;
    const char* title;
    int events;
    int conditions;
    int actions;
};

// Each mission's folder is one the front end searches for level files.
const Mission kMissions[] = {
    {1, "..\\WorldData\\Demo\\Campain\\demo02.qlv", "WorldData/demo/Campain/demo02.qlv", "Recovery",
     3, 4, 19},
    {2, "..\\WorldData\\Demo\\Campain\\eng\\demo02.qlv", "WorldData/demo/Campain/eng/demo02.qlv",
     "Ridge Line", 6, 10, 32},
};

std::string readStaged(const std::string& path) {
    std::ifstream in(std::string(JX_STAGE_DIR) + "/" + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The grammar's families: each "// ---- conditions: ..." or "// ---- actions: ..." heading with
// the idents of the conditions or actions that follow it, up to the next heading.
std::map<std::string, std::set<std::string>> grammarFamilies(const std::string& grammar) {
    std::map<std::string, std::set<std::string>> families;
    const std::regex heading(R"re(^// ---- (.*) ----$)re");
    const std::regex item(R"re(^(condition|action)\(([A-Z]{4}),)re");
    std::istringstream lines(grammar);
    std::string family;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, heading)) {
            family = m[1].str();
        } else if (std::regex_search(line, m, item)) {
            EXPECT_EQ(family.rfind(m[1].str(), 0), 0u)
                << m[2] << " stands under \"" << family << "\"";
            families[family].insert(m[2].str());
        }
    }
    return families;
}

// The condition and action idents a level's event list names.
std::set<std::string> identsUsed(const std::string& level) {
    std::set<std::string> used;
    const std::regex ident(R"re((condition|action)type \( "([A-Z]{4})" \))re");
    for (std::sregex_iterator i(level.begin(), level.end(), ident), end; i != end; ++i)
        used.insert((*i)[2].str());
    return used;
}

class campaign : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        C3dEngine::setFrontEndSearchPaths();
        theJx.readLevelList();
    }
    void TearDown() override {
        delete eventHost;
        eventHost = nullptr;
        deleteAllGameActions();
        deleteAllGameConditions();
        theJx.clearLevelList();
        campaignLevel = 0;
        campaignLevelIndex = -1;
        GameRootTest::TearDown();
    }

    // The list's one-player levels, in list order.
    static std::vector<const levelData*> missions() {
        std::vector<const levelData*> found;
        for (int32_t i = 0; i < theJx.levels.count; ++i)
            if (theJx.levels[i] && theJx.levels[i]->valid && theJx.levels[i]->maxPlayers == 1)
                found.push_back(theJx.levels[i]);
        return found;
    }

    static int32_t indexOf(const char* file) {
        for (int32_t i = 0; i < theJx.levels.count; ++i)
            if (theJx.levels[i] && theJx.levels[i]->fileName &&
                strcasecmp(theJx.levels[i]->fileName, file) == 0)
                return i;
        return -1;
    }
};

TEST_F(campaign, TheLevelListFindsEachMissionInItsOwnFolderInCampaignOrder) {
    const std::vector<const levelData*> found = missions();
    ASSERT_EQ(found.size(), std::size(kMissions));
    for (size_t i = 0; i < found.size(); ++i) {
        const Mission& m = kMissions[i];
        EXPECT_STRCASEEQ(found[i]->fileName, m.file);
        EXPECT_EQ(found[i]->levelNumber, m.number);
        EXPECT_STREQ(found[i]->title, m.title);
        // The briefing beside the level gives its objectives.
        ASSERT_NE(found[i]->objectives, nullptr);
        EXPECT_NE(found[i]->objectives->getText(), nullptr) << m.title;
        EXPECT_TRUE(found[i]->objectives->isShown(0)) << m.title;
    }
}

// A won mission leads to the next: the level after the first is the second mission, not the
// skirmish level that shares its number.
TEST_F(campaign, TheLevelAfterTheFirstMissionIsTheSecond) {
    campaignLevel = 1;
    theJx.selectCampaignLevel(false, false);
    ASSERT_GE(campaignLevelIndex, 0);
    EXPECT_EQ(campaignLevelIndex, indexOf(kMissions[1].file));
}

TEST_F(campaign, EachMissionsEventListIsReadWithEveryIdentKnownAndNothingReported) {
    for (const Mission& m : kMissions) {
        SCOPED_TRACE(m.title);
        campaignLevelIndex = indexOf(m.file);
        ASSERT_GE(campaignLevelIndex, 0);
        // No players: the list is read and made, and no event has an owner to act for.
        jxtest::CaptureSink sink;
        gameError.addSink(&sink, false);
        eventHost = new eventaction();
        eventHost->update();
        gameError.removeSink(&sink);
        EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
        const eaCCuewire* system = eventHost->getSystem();
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->isRead());
        EXPECT_EQ(system->getNumEvents(), m.events);
        // A made object for every condition and action: an unknown ident makes none.
        EXPECT_EQ(gameConditions().count, m.conditions);
        EXPECT_EQ(gameActions().count, m.actions);
        delete eventHost;
        eventHost = nullptr;
        deleteAllGameActions();
        deleteAllGameConditions();
    }
}

// The missions together use at least one condition or action of every family of the grammar
// (and the campaign's program check plays each of them).
TEST_F(campaign, TheMissionsTogetherUseEveryFamilyOfConditionsAndActions) {
    const std::map<std::string, std::set<std::string>> families =
        grammarFamilies(readStaged("grammar/jx.grm"));
    // Two families of conditions and seven of actions.
    ASSERT_EQ(families.size(), 9u);
    std::set<std::string> used;
    for (const Mission& m : kMissions) {
        const std::set<std::string> idents = identsUsed(readStaged(m.staged));
        EXPECT_FALSE(idents.empty()) << m.title;
        used.insert(idents.begin(), idents.end());
    }
    std::set<std::string> known;
    for (const auto& [family, idents] : families) {
        known.insert(idents.begin(), idents.end());
        std::string names;
        for (const std::string& ident : idents)
            names += " " + ident;
        EXPECT_TRUE(std::any_of(idents.begin(), idents.end(),
                                [&](const std::string& i) { return used.count(i) > 0; }))
            << "no mission uses the family \"" << family << "\":" << names;
    }
    for (const std::string& ident : used)
        EXPECT_EQ(known.count(ident), 1u) << ident << " is no condition or action of the grammar";
}

// Each mission's hero speaks on the radio in a line of the campaign's own, staged in the language
// speech folder, and no two missions share one.
TEST_F(campaign, EachMissionsRadioSpeechIsAStagedLineOfItsOwn) {
    std::set<std::string> spoken;
    for (const Mission& m : kMissions) {
        SCOPED_TRACE(m.title);
        campaignLevelIndex = indexOf(m.file);
        ASSERT_GE(campaignLevelIndex, 0);
        eventHost = new eventaction();
        eventHost->update();
        int lines = 0;
        const oxCList<eaCGameAction*>& actions = gameActions();
        for (int i = 0; i < actions.count; ++i) {
            const auto* radio = dynamic_cast<const eaCSendCommunication*>(actions[i]);
            if (!radio)
                continue;
            ++lines;
            EXPECT_TRUE(std::filesystem::is_regular_file(
                std::string(JX_STAGE_DIR) + "/WorldData/demo/Wav-eng/" + radio->speech))
                << radio->speech;
            EXPECT_TRUE(spoken.insert(radio->speech).second) << radio->speech;
        }
        EXPECT_GT(lines, 0);
        delete eventHost;
        eventHost = nullptr;
        deleteAllGameActions();
        deleteAllGameConditions();
    }
}

} // namespace
