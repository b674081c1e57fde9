// The message box as the dialog factory makes it: the buttons' places and panel by game state and
// width, the answers by componant id (not by place), callbacks, hidden buttons and the hot keys
// the captions give.
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

} // namespace
