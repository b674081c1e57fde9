// The message box as the dialog factory makes it: the buttons' places and panel by game state and
// width, the answers by componant id (not by place), callbacks, hidden buttons and the hot keys
// the captions give; and asked through the game root's ticks: the wait, a question asked while
// another waits, the game going on under the box.
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "ingame/minimap.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/testscreens.h"
#include "winevent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

struct stateGuard {
    int32_t kept = GAME_STATE;
    ~stateGuard() { GAME_STATE = kept; }
};

std::unique_ptr<ingameMessage> makeBox(int32_t state, int32_t id) {
    GAME_STATE = state;
    return std::unique_ptr<ingameMessage>(
        dynamic_cast<ingameMessage*>(objectDialog::createDialog(id)));
}

jxcPlasmaButton* button(jxcMenu& box, int16_t id) {
    return dynamic_cast<jxcPlasmaButton*>(box.findComponant(id));
}

TEST(messageBox, ButtonsStandByStateAndWidthWithThePanelOfTheirPlace) {
    stateGuard guard;
    const struct {
        int32_t state, id;
        float a[2], b[2], c[2]; // x, y on the screen of buttons A, B, C
        float widthA, widthB;
    } cases[] = {
        {GAME_RUNNING, 53, {384, 332}, {200, 332}, {276, 332}, 64, 48},
        {GAME_RUNNING, 54, {176, 280}, {376, 280}, {276, 280}, 88, 88},
        {GAME_FRONTEND, 53, {224, 348}, {368, 348}, {296, 348}, 48, 64},
        {GAME_FRONTEND, 54, {176, 348}, {376, 348}, {276, 348}, 88, 88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " in state " + std::to_string(c.state));
        std::unique_ptr<ingameMessage> box = makeBox(c.state, c.id);
        ASSERT_NE(box, nullptr);
        const struct {
            int16_t id;
            const float* at;
        } placed[] = {{ingameMessage::kButtonA, c.a},
                      {ingameMessage::kButtonB, c.b},
                      {ingameMessage::kButtonC, c.c}};
        for (const auto& p : placed) {
            jxcPlasmaButton* b = button(*box, p.id);
            ASSERT_NE(b, nullptr) << p.id;
            EXPECT_EQ(b->layout->position.x, p.at[0]) << p.id;
            EXPECT_EQ(b->layout->position.z, p.at[1]) << p.id;
            // Hidden until a caption is given; framed.
            EXPECT_FALSE(b->shown) << p.id;
            EXPECT_TRUE(b->framed) << p.id;
        }
        EXPECT_EQ(button(*box, ingameMessage::kButtonA)->layout->size.x, c.widthA);
        EXPECT_EQ(button(*box, ingameMessage::kButtonB)->layout->size.x, c.widthB);
        const oxCColour frame = button(*box, ingameMessage::kButtonA)->frameColour;
        if (c.state == GAME_FRONTEND)
            EXPECT_TRUE(frame.getRed() == 128 && frame.getGreen() == 128 &&
                        frame.getBlue() == 128 && frame.getAlpha() == 255);
        else
            EXPECT_EQ(button(*box, ingameMessage::kButtonA)->frameColour.getAlpha(), 255);
        auto* text = dynamic_cast<jxcTextTest*>(box->findComponant(ingameMessage::kTextId));
        ASSERT_NE(text, nullptr);
        // The line is centred across the menu.
        const dInfo* line = static_cast<jxComponant*>(text)->layout;
        EXPECT_NEAR(line->position.x + line->size.x / 2,
                    box->layout->position.x + box->layout->size.x / 2, 1.0f);
    }
}

TEST(messageBox, TheComponantIdDecidesTheAnswerAndAMissingCaptionHidesItsButton) {
    stateGuard guard;
    std::unique_ptr<ingameMessage> box = makeBox(GAME_FRONTEND, 53);
    ingameMessage::setContents("Sure?", "a", "b", nullptr);
    EXPECT_TRUE(button(*box, ingameMessage::kButtonA)->shown);
    EXPECT_TRUE(button(*box, ingameMessage::kButtonB)->shown);
    EXPECT_FALSE(button(*box, ingameMessage::kButtonC)->shown);
    EXPECT_STREQ(button(*box, ingameMessage::kButtonB)->caption, "b");
    const struct {
        int16_t id;
        int32_t answer;
        int32_t result;
    } cases[] = {
        {ingameMessage::kButtonA, 0, jxcMenu::kClose},
        {ingameMessage::kButtonB, 2, jxcMenu::kClose},
        {ingameMessage::kButtonC, 1, jxcMenu::kClose},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box->command(jxcMenu::kRelease, button(*box, c.id), 0, 1), c.result) << c.id;
        EXPECT_EQ(ingameMessage::getAnswer(), c.answer) << c.id;
    }
    // The text is no answer; a press answers nothing.
    EXPECT_EQ(box->command(jxcMenu::kRelease, box->findComponant(ingameMessage::kTextId), 0, 1),
              jxcMenu::kNothing);
    EXPECT_EQ(box->command(jxcMenu::kPress, button(*box, ingameMessage::kButtonA), 0, 1),
              jxcMenu::kNothing);
    EXPECT_EQ(ingameMessage::getAnswer(), 1);
}

int32_t keepOpen() {
    return 0;
}
int32_t hide() {
    return jxcMenu::kHide;
}

TEST(messageBox, CallbacksAnswerForTheirAnswerAndEveryBoxStartsWithout) {
    stateGuard guard;
    {
        std::unique_ptr<ingameMessage> box = makeBox(GAME_RUNNING, 54);
        // which 2 is answer 1's (button C), 3 answer 2's (button B), any other answer 0's.
        ingameMessage::setAnswerCallback(keepOpen, 2);
        ingameMessage::setAnswerCallback(hide, 3);
        EXPECT_EQ(box->command(jxcMenu::kRelease, button(*box, ingameMessage::kButtonC), 0, 1), 0);
        EXPECT_EQ(ingameMessage::getAnswer(), 1);
        EXPECT_EQ(box->command(jxcMenu::kRelease, button(*box, ingameMessage::kButtonB), 0, 1),
                  jxcMenu::kHide);
        EXPECT_EQ(box->command(jxcMenu::kRelease, button(*box, ingameMessage::kButtonA), 0, 1),
                  jxcMenu::kClose);
        ingameMessage::setAnswerCallback(keepOpen, 7);
        EXPECT_EQ(box->command(jxcMenu::kRelease, button(*box, ingameMessage::kButtonA), 0, 1), 0);
    }
    std::unique_ptr<ingameMessage> fresh = makeBox(GAME_RUNNING, 53);
    EXPECT_EQ(fresh->command(jxcMenu::kRelease, button(*fresh, ingameMessage::kButtonC), 0, 1),
              jxcMenu::kClose);
}

TEST(messageBox, TheCaptionsGiveTheirHotKeys) {
    stateGuard guard;
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    std::unique_ptr<ingameMessage> box = makeBox(GAME_FRONTEND, 53);
    const char* ok = getString(58);
    const char* cancel = getString(59);
    ingameMessage::setContents("?", ok, cancel, "&Maybe");
    EXPECT_EQ(button(*box, ingameMessage::kButtonA)->hotKey, 13);
    EXPECT_EQ(button(*box, ingameMessage::kButtonB)->hotKey, 27);
    EXPECT_EQ(button(*box, ingameMessage::kButtonC)->hotKey, 'm');
    // A button without a caption is hidden and no hot key finds it.
    ingameMessage::setButtonCaption(nullptr, 2);
    EXPECT_FALSE(button(*box, ingameMessage::kButtonC)->shown);
    // An index outside A, B, C changes nothing.
    ingameMessage::setButtonCaption("x", 3);
    ingameMessage::setButtonCaption("x", -1);
    EXPECT_EQ(button(*box, ingameMessage::kButtonA)->hotKey, 13);
}

// ---- Asked through the game root's ticks ------------------------------------------------------

// A small test screen beside the box plays the player from its frame hook, which every tick
// runs; past the limit it asks the program to quit, so that a box that never ends its wait fails
// the test instead of hanging it.
constexpr int kTickLimit = 40;
constexpr int32_t kPlayerScreen = 2;

struct askedBox : jxtest::FrontEndTest {
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        theJx.createParts();
        jxtest::TestScreens& screens = jxtest::useTestScreens();
        screens.real.insert(ingameMessage::kDialogId);
        screens.real.insert(ingameMessage::kWideDialogId);
        screens.layouts[kPlayerScreen] = dInfo(620, 0, 10, 10, 4, 1, 0);
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        for (winEvent drained; winPeekEvent(&drained, true);) {
        }
        delete theMinimap;
        theMinimap = nullptr;
        jxtest::FrontEndTest::TearDown();
    }
    // A running game of one human and one computer player, past its first frame.
    static void runningGame() {
        cJxGamePlayers::addPlayer(0, 0, 8);
        cJxGamePlayers::addPlayer(1, 0, 0)->setUnitCount(1);
        cJxGamePlayers::addPlayer(2, 0, 1)->setUnitCount(1);
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_START;
        firstFramePending = true;
        theJx.tick();
    }
    // Opens the player's screen; its hook runs `play` with the tick's number from 1.
    void playEachTick(std::function<void(int)> play) {
        ASSERT_TRUE(theObjectDialog.openDialog(kPlayerScreen, 0, 0x5, false));
        jxtest::screenOf(kPlayerScreen)->onBeginFrame = [this, play](jxtest::testScreen&) {
            ++ticks;
            if (ticks > kTickLimit) {
                winPostQuit(0);
                return;
            }
            play(ticks);
        };
    }
    // The release of an answer button, as the dialog manager hands it to the open box.
    static void answerWith(int32_t dialogId, int16_t buttonId) {
        jxcMenu* box = theObjectDialog.menus[dialogId];
        ASSERT_NE(box, nullptr);
        box->command(jxcMenu::kRelease, box->findComponant(buttonId), 0, 1);
    }
    int ticks = 0;
};

TEST_F(askedBox, TheWaitRunsTheTicksRefusesAQuestionInsideItAndLetsARunningGameGoOn) {
    const struct {
        const char* name;
        bool running;
        bool wide;
        int16_t button;
        int32_t answer;
    } cases[] = {
        {"front end, normal box, button C", false, false, ingameMessage::kButtonC, 1},
        {"running game, wide box, button B", true, true, ingameMessage::kButtonB, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theObjectDialog.closeAll();
        ticks = 0;
        if (c.running)
            runningGame();
        else
            GAME_STATE = GAME_FRONTEND;
        const int32_t state = GAME_STATE;
        const int32_t dialogId = c.wide ? ingameMessage::kWideDialogId : ingameMessage::kDialogId;
        const int64_t framesBefore = gameClock.getFrameCount();
        int32_t inner = 99;
        int64_t framesWhileWaiting = -1;
        playEachTick([&](int tick) {
            if (tick == 1) {
                // One box for everyone: a second question is refused at once and the first
                // box stays.
                inner = ingameMessage::ask(nullptr, "inner", "x", "y", "z");
                EXPECT_NE(theObjectDialog.menus[dialogId], nullptr);
            } else if (tick == 4) {
                framesWhileWaiting = gameClock.getFrameCount();
                answerWith(dialogId, c.button);
            }
        });
        const int32_t answer = c.wide ? ingameMessage::askWide("outer", "a", "b", "c")
                                      : ingameMessage::ask("title", "outer", "a", "b", "c");
        EXPECT_EQ(inner, -1);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(ticks, 4) << "the wait ends with the answer's tick";
        EXPECT_EQ(theObjectDialog.menus[dialogId], nullptr) << "the box is gone";
        EXPECT_EQ(GAME_STATE, state) << "the box leaves the game state alone";
        if (c.running)
            EXPECT_GT(framesWhileWaiting, framesBefore) << "the game went on under the box";
        else
            EXPECT_EQ(framesWhileWaiting, framesBefore);
        jxtest::screenOf(kPlayerScreen)->onBeginFrame = nullptr;
    }
}

TEST_F(askedBox, AnUnansweredWaitEndsAtAQuitRequestWhichIsPostedAgain) {
    GAME_STATE = GAME_FRONTEND;
    playEachTick([](int) {});
    EXPECT_EQ(ingameMessage::ask(nullptr, "never answered", "a", nullptr, nullptr), -1);
    EXPECT_EQ(ticks, kTickLimit + 1);
    EXPECT_EQ(theObjectDialog.menus[ingameMessage::kDialogId], nullptr);
    // The request is posted again for the outer loop.
    bool quitPosted = false;
    for (winEvent event; winPeekEvent(&event, true);)
        quitPosted = quitPosted || event.type == winEventQuit;
    EXPECT_TRUE(quitPosted);
}

} // namespace
