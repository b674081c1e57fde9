// The shipped campaign, read from the staged data: the level list finds each mission in its own
// folder in campaign order, and each mission's event list is read by the real event system with
// the game's factories, every condition and action known and nothing reported.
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

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Mission {
    int32_t number;
    const char* file;
    const char* title;
    int events;
    int conditions;
    int actions;
};

// Each mission's folder is one the front end searches for level files.
const Mission kMissions[] = {
    {1, "..\\WorldData\\Demo\\Campain\\demo02.qlv", "Recovery", 3, 4, 18},
    {2, "..\\WorldData\\Demo\\Campain\\eng\\demo02.qlv", "Ridge Line", 6, 10, 31},
};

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
