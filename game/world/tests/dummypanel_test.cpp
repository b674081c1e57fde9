// The message log façade: which log a panel posts to, what each operation passes on, and the
// failure values without a log.
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"
#include "tests/support/testpanel.h"
#include "world/dummypanel.h"
#include "world/gameobject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An object the message lines can be about.
class aboutObject : public game_object {
  public:
    int executeOrder() override { return 0; }
};

class otherMenu : public jxcMenu {
  public:
    otherMenu() : jxcMenu(fakes::ingame::messageLogLayout()) {}
};

// Every forwarding operation once; the journal shows what reached the log.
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

TEST(dummyPanel, PostsToTheMessageLogOpenWhenItWasMade) {
    inventory log{fakes::ingame::messageLogLayout()};
    aboutObject about;
    jxtest::clearJournal();
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    dummyPanel panel;
    EXPECT_EQ(dummyPanel::messageLog, &log);
    EXPECT_EQ(panel.screen.x, 640.0f);
    EXPECT_EQ(panel.screen.z, 480.0f);
    EXPECT_EQ(panel.getScreenMaxY(), 479.0f);
    jxtest::panelWatch commands;
    EXPECT_EQ(postAll(panel, about), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(commands.takeRebuild());
    EXPECT_EQ(jxtest::journal(),
              (std::vector<std::string>{
                  "inventory::addUnitMessage none 236 1", "inventory::addPositionMessage 242 17 -3",
                  "inventory::addTextMessage 704", "inventory::addObjectMessage none 0 0 YOU WIN",
                  "inventory::addObjectMessage object 0 0 line",
                  "inventory::addScreenMessage SCREEN 4000"}));
    // The log's refusals come back as they are.
    fakes::ingame::state().messageAnswer = -1;
    EXPECT_EQ(postAll(panel, about), (std::vector<int>{-1, -1, -1, -1, -1, 0}));
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

TEST(dummyPanel, WithoutAnOpenLogEveryOperationFailsQuietly) {
    inventory log{fakes::ingame::messageLogLayout()};
    aboutObject about;
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    dummyPanel first;
    // A later panel made while no log is open (or another menu holds the slot) takes none, for
    // every panel.
    otherMenu stranger;
    jxtest::panelWatch commands;
    for (jxcMenu* held : {static_cast<jxcMenu*>(nullptr), static_cast<jxcMenu*>(&stranger)}) {
        theObjectDialog.menus[objectDialog::kMessageLog] = held;
        dummyPanel second;
        EXPECT_EQ(dummyPanel::messageLog, nullptr);
        jxtest::clearJournal();
        EXPECT_EQ(postAll(first, about), (std::vector<int>{-1, -1, -1, -1, -1, 0}));
        EXPECT_EQ(postAll(second, about), (std::vector<int>{-1, -1, -1, -1, -1, 0}));
        EXPECT_TRUE(jxtest::journal().empty());
        EXPECT_FALSE(commands.takeRebuild());
    }
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

} // namespace
