// The message log façade: it posts to the log open at each post (a log closed since is never
// reached), what each operation passes on, and the failure values without a log.
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "shell/textstrings.h"
#include "tests/support/testpanel.h"
#include "world/dummypanel.h"
#include "world/gameobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An object the message lines can be about (nobody's: the log refuses it).
class aboutObject : public game_object {
  public:
    int executeOrder() override { return 0; }
};

class otherMenu : public jxcMenu {
  public:
    otherMenu() : jxcMenu(inventory::layoutRecord()) {}
};

// Every forwarding operation once.
std::vector<int> postAll(dummyPanel& panel, game_object& about) {
    char text[] = "SCREEN";
    panel.refreshCommandPanel();
    return {panel.postUnitMessage(236, nullptr, 1, 0),
            panel.postTextAt(242, 17, -3),
            panel.postText(704),
            panel.postObjectMessage("YOU WIN", nullptr),
            panel.postObjectMessage("line", &about),
            panel.postPanelText(text, 4000) ? 1 : 0};
}

class dummyPanelTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    }
    void TearDown() override { theObjectDialog.menus[objectDialog::kMessageLog] = nullptr; }
};

TEST_F(dummyPanelTest, PostsReachTheOpenLogAsTheyWereGiven) {
    inventory log{inventory::layoutRecord()};
    aboutObject about;
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    dummyPanel panel;
    EXPECT_EQ(panel.screen.x, 640.0f);
    EXPECT_EQ(panel.screen.z, 480.0f);
    EXPECT_EQ(panel.getScreenMaxY(), 479.0f);
    jxtest::panelWatch commands;
    // The object of nobody's is refused; everything else is logged.
    EXPECT_EQ(postAll(panel, about), (std::vector<int>{0, 0, 0, 0, -1, 1}));
    EXPECT_TRUE(commands.takeRebuild());
    const std::deque<inventory::msgItem>& h = log.history();
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].text, getString(236));
    EXPECT_EQ(h[0].value, 1);
    EXPECT_EQ(h[1].text, getString(242));
    EXPECT_EQ(h[1].x, 17);
    EXPECT_EQ(h[1].y, -3);
    EXPECT_EQ(h[2].text, getString(704));
    EXPECT_EQ(h[3].text, "YOU WIN");
    EXPECT_EQ(h[3].colourType, 1);
    ASSERT_EQ(log.screenMessages().size(), 1u);
    EXPECT_EQ(log.screenMessages()[0].text, "SCREEN");
    EXPECT_EQ(log.screenMessages()[0].duration, 4000);
}

TEST_F(dummyPanelTest, WithoutAnOpenLogEveryOperationFailsQuietly) {
    aboutObject about;
    dummyPanel made;
    otherMenu stranger;
    jxtest::panelWatch commands;
    // No log, another menu in the slot, and a log closed since the panel was made.
    auto closed = std::make_unique<inventory>(inventory::layoutRecord());
    theObjectDialog.menus[objectDialog::kMessageLog] = closed.get();
    dummyPanel madeWhileOpen;
    closed.reset();
    for (jxcMenu* held : {static_cast<jxcMenu*>(nullptr), static_cast<jxcMenu*>(&stranger)}) {
        theObjectDialog.menus[objectDialog::kMessageLog] = held;
        EXPECT_EQ(postAll(made, about), (std::vector<int>{-1, -1, -1, -1, -1, 0}));
        EXPECT_EQ(postAll(madeWhileOpen, about), (std::vector<int>{-1, -1, -1, -1, -1, 0}));
        EXPECT_FALSE(commands.takeRebuild());
    }
    // A log opened later is reached by panels made before it.
    inventory later{inventory::layoutRecord()};
    theObjectDialog.menus[objectDialog::kMessageLog] = &later;
    EXPECT_EQ(madeWhileOpen.postText(704), 0);
    EXPECT_EQ(later.history().size(), 1u);
}

} // namespace
