// The text field on the opened front end (glyphs 8 wide, font 1 twelve tall): the character
// filter by its permission bits, the length, buffer and width limits, Backspace and Enter with
// the typing sound, the number read and written, the focus, the caret's blink on the game or the
// interface clock and the focus box; the drop-down menu's list joining and leaving the menu, its
// choice copied into the field (or not), and a menu deleted with a drop-down in it in either
// order; and the classes known to the archives by name.
#include "gui/jxceditabletext.h"
#include "ingame/mousep.h"

#include "gui/jxcdropdownmenu.h"
#include "gui/jxcmenu.h"
#include "gui/jxctextlist.h"
#include "gui/tests/interfacesound.h"
#include "gui/tests/overlayshapes.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"
#include "tests/support/gameclock.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "oxlockstep.h"

namespace {

// The first colour comes back in the caret test as 0xC80A141E: its alpha of 200 is C8, and 10, 20
// and 30 are 0A, 14 and 1E.
const textStyleParams kStyle{1, oxCColour(10, 20, 30, 200), 2, oxCColour(0, 0, 0, 120), 1};
// 400 wide: the width never limits unless a test says so.
const dInfo kLayout(100, 50, 400, 20, jxcEditableText::kFieldId, 1, 0);
// The drop-down menus are given this array without a count, so the null pointer has to stay last
// to mark its end.
const char* const kThree[] = {"one", "two", "three", nullptr};

using editableTexts = jxtest::FrontEndTest;

// The text the field holds after typing the characters into an empty field.
struct Typed {
    bool taken;
    std::string text;
};

// A field made from an empty text holds one counted space, so it is cleared first; otherwise 'a'
// would give " a". A refused character leaves the cleared field's uncounted space in place, which
// is why the refused rows below expect " ". With room for 50 characters and 400 units, neither
// limit can refuse a single character.
Typed typeInto(int32_t permissions, int32_t ch) {
    jxcEditableText field(kLayout, "", kStyle, permissions, 50);
    field.clearText();
    const bool taken = field.typeChar(ch);
    return {taken, field.getText()};
}

TEST_F(editableTexts, ThePermissionsFilterAndChangeTheCharacters) {
    // As the rows show, 0x01 admits letters, 0x02 digits, 0x04 the space and 0x08 symbols, 0x10
    // refuses lower case, 0x20 refuses upper case, 0x40 turns lower case into upper and 0x80 upper
    // into lower. The last rows set all eight bits, so that the range check is what refuses them:
    // 'a' + 256 is 353, which would turn into 'a' if it were cut to a byte before the check.
    const struct Case {
        int32_t permissions;
        int32_t ch;
        bool taken;
        const char* text;
    } cases[] = {
        {0x01, 'a', true, "a"},
        {0x01, '1', false, " "},
        {0x01, ' ', false, " "},
        {0x02, '1', true, "1"},
        {0x04, ' ', true, " "},
        {0x41, 'a', true, "A"},
        {0x41, '1', false, " "},
        {0x81, 'A', true, "a"},
        {0x11, 'a', false, " "},
        {0x11, 'A', true, "A"},
        {0x21, 'A', false, " "},
        {0x21, 'a', true, "a"},
        // A letter made upper case is not then made lower case, nor refused as upper case.
        {0xC1, 'a', true, "A"},
        {0xE1, 'a', true, "A"},
        {0xC1, 'A', true, "a"},
        // Letters, digits and space: the pound sign and the double quote are symbols...
        {0x07, 'a', true, "a"},
        {0x07, '1', true, "1"},
        {0x07, ' ', true, " "},
        {0x07, 163, false, " "},
        {0x07, '"', false, " "},
        // ...while the vertical bar and the backquote belong to no class.
        {0x07, '|', true, "|"},
        {0x07, '`', true, "`"},
        {0x08, 163, true, "\xA3"},
        {0x08, '"', true, "\""},
        {0x08, '\\', true, "\\"},
        {0x08, 'a', false, " "},
        {0x00, '|', true, "|"},
        {0x00, 233, true, "\xE9"},
        // Control characters, key releases and anything beyond a byte are not characters.
        {0xFF, 31, false, " "},
        {0xFF, 0, false, " "},
        {0xFF, -'a', false, " "},
        {0xFF, -93, false, " "},
        {0xFF, 256, false, " "},
        {0xFF, 'a' + 256, false, " "},
    };
    for (const Case& c : cases) {
        const Typed typed = typeInto(c.permissions, c.ch);
        EXPECT_EQ(typed.taken, c.taken) << c.permissions << " " << c.ch;
        // The typed text is a std::string, so this compares characters and not pointers.
        EXPECT_EQ(typed.text, c.text) << c.permissions << " " << c.ch;
    }
}

// The length, not the text, tells a cleared field from one that holds a space: both read " ", but
// the cleared one counts 0 and the one made from "" counts 1.
TEST_F(editableTexts, AnEmptyTextIsOneSpaceThatTheFirstCharacterReplacesAfterClearing) {
    jxcEditableText field(kLayout, "", kStyle, 0x07, 10);
    EXPECT_STREQ(field.getText(), " ");
    EXPECT_EQ(field.getLength(), 1);
    EXPECT_EQ(field.kind, jxComponant::kText);
    EXPECT_FALSE(field.isFocused());
    // Typed after the space.
    EXPECT_TRUE(field.typeChar('a'));
    EXPECT_STREQ(field.getText(), " a");
    field.clearText();
    EXPECT_STREQ(field.getText(), " ");
    EXPECT_EQ(field.getLength(), 0);
    // With a length of 0 the next character goes to the start and overwrites the space, giving "b"
    // and a length of 1 instead of " b" and 2.
    EXPECT_TRUE(field.typeChar('b'));
    EXPECT_STREQ(field.getText(), "b");
    EXPECT_EQ(field.getLength(), 1);
    // The constructor and setText both accept a null text and turn it into the same single space
    // as an empty one.
    jxcEditableText none(kLayout, nullptr, kStyle, 0x07, 10);
    EXPECT_STREQ(none.getText(), " ");
    none.setText("");
    EXPECT_STREQ(none.getText(), " ");
    none.setText(nullptr);
    EXPECT_STREQ(none.getText(), " ");
}

// Each row leaves the other limits so wide that one alone stops the typing. In the buffer row 300
// glyphs need 2400 of the 4000 units and the maximum is 300 as well, so only kMaxTyped can end it
// sooner.
TEST_F(editableTexts, TheLimits) {
    const struct Case {
        const char* what;
        float width;
        const char* text;
        int32_t maxLength;
        int32_t typed; // 'x' typed this often
        int32_t length;
    } cases[] = {
        // Five glyphs of 8 fill 40: the sixth would make the text wider.
        {"a field 40 wide", 40, "", 50, 10, 5},
        {"the length limit", 400, "", 3, 10, 3},
        {"a length of 0: the text's", 400, "abcd", 0, 10, 4},
        {"the buffer", 4000, "", 300, 300, jxcEditableText::kMaxTyped},
    };
    for (const Case& c : cases) {
        jxcEditableText field(dInfo(100, 50, c.width, 20, 28, 1, 0), c.text, kStyle, 0x07,
                              c.maxLength);
        // The space made from an empty text counts as a character and would take the room of one
        // 'x', leaving the number taken one short. A given text such as "abcd" has to stay, since
        // its length of 4 is the limit under test.
        if (!*c.text)
            field.clearText();
        int32_t taken = 0;
        for (int32_t i = 0; i < c.typed; ++i)
            taken += field.typeChar('x') ? 1 : 0;
        EXPECT_EQ(field.getLength(), c.length) << c.what;
        EXPECT_EQ(int32_t(std::string(field.getText()).size()), c.length) << c.what;
        // Characters given to the constructor were not typed: the field 40 wide takes 5 - 0 = 5,
        // while "abcd" with its maximum of 4 takes 4 - 4 = 0.
        EXPECT_EQ(taken, c.length - int32_t(std::string(c.text).size())) << c.what;
    }
}

// The maximum of 10 limits typing only; the constructor and setText both store 255 characters in
// spite of it. A layout without a size is measured from that maximum, 10 * 8 = 80, and not from
// the much longer text held.
TEST_F(editableTexts, TextsAreCutTo255AndAnEmptyLayoutTakesTheTextsSize) {
    const std::string longText(300, 'y');
    jxcEditableText field(dInfo(10, 20, 0, 0, 28, 1, 0), longText.c_str(), kStyle, 0x07, 10);
    EXPECT_EQ(std::string(field.getText()), std::string(255, 'y'));
    EXPECT_EQ(field.getLength(), 255);
    // Ten letters W wide, one line tall.
    EXPECT_FLOAT_EQ(field.layout->size.x, 80);
    EXPECT_FLOAT_EQ(field.layout->size.z, 12);
    field.setText(std::string(400, 'z').c_str());
    EXPECT_EQ(std::string(field.getText()), std::string(255, 'z'));
    EXPECT_EQ(field.getLength(), 255);
    // A cut text's length is its maximum when none is given.
    jxcEditableText given(kLayout, longText.c_str(), kStyle, 0x07, 0);
    EXPECT_EQ(given.maxLength, 255);
}

// The prefix picks the base, as in strtol with base 0: "017" is octal, 1 * 8 + 7 = 15, "0x1F" is
// 16 + 15 = 31, and "08" stops at the 8, which is no octal digit, leaving 0. A number out of range
// becomes the nearest int32_t limit instead of wrapping round.
TEST_F(editableTexts, GetIntReadsAsPercentIDoes) {
    const struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {" 12ab", 12},
        {"abc", 0},
        {"017", 15},
        {"0x1F", 31},
        {"-0x10", -16},
        {"+7", 7},
        {"08", 0},
        {"0x", 0},
        {"-", 0},
        {"2147483647", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        jxcEditableText field(kLayout, c.text, kStyle, 0x07, 50);
        EXPECT_EQ(field.getInt(), c.value) << c.text;
    }
    // Random texts of signs, digits, hex letters, x and spaces against strtol with base 0.
    std::mt19937 generator(55);
    // The Z is a digit in neither base 8, 10 nor 16, so it also makes the reading stop in the
    // middle of a text.
    const std::string alphabet = " +-0123456789abcdefxXABZ";
    // The generator's seed is fixed, so a text that fails comes back in the next run.
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // From 1 to 12 characters, long enough for numbers beyond 32 bits, such as twelve nines,
        // so the clamping is exercised too.
        const size_t size = 1 + generator() % 12;
        for (size_t i = 0; i < size; ++i)
            text += alphabet[generator() % alphabet.size()];
        jxcEditableText field(kLayout, text.c_str(), kStyle, 0x07, 50);
        const long expected = std::strtol(text.c_str(), nullptr, 0);
        // Where long has 64 bits, strtol returns values that int32_t cannot hold. They are brought
        // to the same limits as getInt uses before the two are compared.
        const long clamped = expected > INT32_MAX   ? INT32_MAX
                             : expected < INT32_MIN ? INT32_MIN
                                                    : expected;
        // The assertion leaves at the first mismatch and prints its text, instead of reporting up
        // to 2000 of them.
        ASSERT_EQ(field.getInt(), clamped) << "\"" << text << "\"";
    }
}

// setInt has to replace the text and its length together. "-42" has a length of 3, so the '7'
// lands right behind the 2; a length left over from another text would put it elsewhere.
TEST_F(editableTexts, SetIntWritesTheNumberAndTypingGoesOnAfterIt) {
    jxcEditableText field(kLayout, "abc", kStyle, 0x07, 50);
    field.setInt(-42);
    EXPECT_STREQ(field.getText(), "-42");
    EXPECT_EQ(field.getLength(), 3);
    EXPECT_TRUE(field.typeChar('7'));
    EXPECT_STREQ(field.getText(), "-427");
    EXPECT_EQ(field.getInt(), -427);
}

// Despite its name, lostFocus is the call that gives this field the focus, from the pointer as
// from the keyboard. clickedElsewhere lets it keep the focus; unfocus and Enter take it away.
TEST_F(editableTexts, TheFocusComesWithAClickUnlessLockedAndGoesWithEnter) {
    jxcEditableText field(kLayout, "ab", kStyle, 0x07, 50);
    field.lostFocus(jxComponant::kPointer, 0);
    EXPECT_TRUE(field.isFocused());
    field.clickedElsewhere();
    EXPECT_TRUE(field.isFocused());
    field.unfocus();
    EXPECT_FALSE(field.isFocused());
    field.lostFocus(jxComponant::kKeyboard, 0);
    EXPECT_TRUE(field.isFocused());
    // Enter is answered with true although it adds nothing to the text.
    EXPECT_TRUE(field.typeChar(jxcEditableText::kEnter));
    EXPECT_FALSE(field.isFocused());
    EXPECT_STREQ(field.getText(), "ab");

    // A locked field refuses the focus and the keys alike. Even Enter, which an unlocked field
    // accepts, is answered with false here.
    field.setLocked(true);
    field.lostFocus(jxComponant::kPointer, 0);
    EXPECT_FALSE(field.isFocused());
    // The cast gives the braced list a single element type; a plain 'c' is a char, and the type of
    // the list could not be deduced.
    for (int32_t ch : {int32_t('c'), jxcEditableText::kBackspace, jxcEditableText::kEnter})
        EXPECT_FALSE(field.typeChar(ch)) << ch;
    EXPECT_STREQ(field.getText(), "ab");
}

class typingSounds : public interfaceSounds {
  protected:
    void SetUp() override {
        interfaceSounds::SetUp();
        giveSound(jxcEditableText::kTypeSound);
    }
    // The checks rely on an answer not carrying over to the next step: a true one is followed by a
    // false one after a silent step, with no reset in between.
    static bool heard() { return playedRow(jxcEditableText::kTypeSound); }
};

// The two refusals have different causes. "ab" and 'c' fill the maximum of 3, so 'd' fails on the
// length; after Backspace there is room again, and '1' fails because 0x01 admits letters only.
TEST_F(typingSounds, TypingAndBackspacePlayTheTypingSound) {
    jxcEditableText field(kLayout, "ab", kStyle, 0x01, 3);
    EXPECT_TRUE(field.typeChar('c'));
    EXPECT_TRUE(heard());
    // Refused: silent.
    EXPECT_FALSE(field.typeChar('d'));
    EXPECT_FALSE(heard());
    EXPECT_TRUE(field.typeChar(jxcEditableText::kBackspace));
    EXPECT_TRUE(heard());
    EXPECT_STREQ(field.getText(), "ab");
    EXPECT_FALSE(field.typeChar('1'));
    EXPECT_FALSE(heard());
    // deleteLast removes a character as Backspace does, but silently: the sound comes from
    // typeChar. It takes the 'b', and the Backspace after it takes the 'a', which leaves a length
    // of 0.
    EXPECT_TRUE(field.deleteLast());
    EXPECT_FALSE(heard());
    EXPECT_TRUE(field.typeChar(jxcEditableText::kBackspace));
    EXPECT_TRUE(heard());
    EXPECT_EQ(field.getLength(), 0);
    // Backspace on an empty field still sounds, and answers false.
    EXPECT_FALSE(field.typeChar(jxcEditableText::kBackspace));
    EXPECT_TRUE(heard());
    EXPECT_FALSE(field.deleteLast());
    EXPECT_TRUE(field.typeChar(jxcEditableText::kEnter));
    EXPECT_FALSE(heard());
}

using jxtest::overlayShapes;

TEST_F(editableTexts, TheCaretBlinksOnTheRunningClockAndTheFocusBoxFollows) {
    // The times lie on either side of 256 ms: the caret shows at 0x100 and 0x17F and is hidden at
    // 0x80 and 0xFF. In each focused row the two clocks disagree, so reading the wrong one for the
    // game state fails the row. A hidden caret leaves a space in its place, while a field without
    // focus adds nothing.
    const struct Case {
        const char* what;
        int32_t gameState;
        int64_t gameMs, interfaceMs;
        bool focused;
        const char* text;
    } cases[] = {
        {"not focused", GAME_FRONTEND, 0, 0, false, "ab"},
        {"front end, shown", GAME_FRONTEND, 0x80, 0x17F, true, "ab_"},
        {"front end, hidden", GAME_FRONTEND, 0x17F, 0x80, true, "ab "},
        {"running, shown", GAME_RUNNING, 0x100, 0x80, true, "ab_"},
        {"running, hidden", GAME_RUNNING, 0xFF, 0x100, true, "ab "},
    };
    for (const Case& c : cases) {
        GAME_STATE = c.gameState;
        jxtest::setClock(gameClock, c.gameMs, 16);
        jxtest::setClock(interfaceClock, c.interfaceMs, 16);
        jxcEditableText field(kLayout, "ab", kStyle, 0x07, 10);
        if (c.focused)
            field.lostFocus(jxComponant::kPointer, 0);
        field.draw(8);
        ASSERT_EQ(screenTextCount, 1) << c.what;
        EXPECT_STREQ(screenTexts[0].text, c.text) << c.what;
        EXPECT_EQ(screenTexts[0].x, 100) << c.what;
        EXPECT_EQ(screenTexts[0].y, 50) << c.what;
        // The text goes one layer above the one passed to draw, so it lies over the focus box,
        // which is on layer 8 itself.
        EXPECT_EQ(screenTexts[0].layer, 9) << c.what;
        EXPECT_EQ(screenTexts[0].colourA.getARGB(), 0xC80A141Eu) << c.what;
        const std::vector<const fenceShape*> drawn = overlayShapes();
        if (!c.focused) {
            EXPECT_TRUE(drawn.empty()) << c.what;
        } else {
            ASSERT_EQ(drawn.size(), 1u) << c.what;
            const fenceShape& box = *drawn[0];
            EXPECT_EQ(box.kind, fence::kFilled) << c.what;
            EXPECT_EQ(box.layer, 8) << c.what;
            EXPECT_EQ(box.x, 100) << c.what;
            EXPECT_EQ(box.y, 50) << c.what;
            EXPECT_EQ(box.width, 400) << c.what;
            EXPECT_EQ(box.height, 20) << c.what;
            // The colour is packed with blue in the low byte, so 128 is a half-bright blue without
            // red or green; the alpha of 255 shows in drawColour only.
            EXPECT_EQ(box.colour, 128u) << c.what;
            EXPECT_EQ(box.drawColour[2], 128) << c.what;
            EXPECT_EQ(box.drawColour[3], 255) << c.what;
        }
        // The overlay and the text queue outlive the field. Left filled, they would make the next
        // row count two texts and a box too many.
        fence::clear();
        theGateway.flushTextQueue();
    }
    // The game state is a global, so it is put back for the tests that run after this one.
    GAME_STATE = GAME_FRONTEND;
}

// The field is never focused here, so the hover box does not depend on the focus.
TEST_F(editableTexts, TheHoverBoxIsOneLayerUpUnlessLocked) {
    jxcEditableText field(kLayout, "ab", kStyle, 0x07, 10);
    field.drawHover(8);
    ASSERT_EQ(overlayShapes().size(), 1u);
    EXPECT_EQ(overlayShapes()[0]->layer, 9);
    EXPECT_EQ(overlayShapes()[0]->kind, fence::kFilled);
    // The first box has to go before the locked field is drawn, or the empty check would find it.
    fence::clear();
    field.setLocked(true);
    field.drawHover(8);
    EXPECT_TRUE(overlayShapes().empty());
}

TEST_F(editableTexts, SetColourAndPrepareText) {
    jxcEditableText field(kLayout, "ab", kStyle, 0x07, 10);
    field.setColour(oxCColour(1, 2, 3, 4));
    EXPECT_EQ(field.style->colour.getARGB(), oxCColour(1, 2, 3, 4).getARGB());
    // The second colour takes over the new alpha: kStyle gave it 120, and it ends at 4.
    EXPECT_EQ(field.style->secondColour.getAlpha(), 4);
    context()->log().clear();
    // The text is printed through the context at once, at 0,0 instead of the field's corner, and
    // is not queued, so the count of screen texts stays 0. The log is cleared beforehand so that
    // the print found can only come from this call.
    field.prepareText();
    const auto* print = context()->log().last("print");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->args, "0,0,ab");
    EXPECT_EQ(screenTextCount, 0);
}

// ---- The drop-down menus ----

using dropDowns = jxtest::FrontEndTest;

// The menu at (100, 50); the drop-down at (10, 10) in it.
const dInfo kMenuLayout(100, 50, 300, 200, 4, 1, 0);
const dInfo kDropLayout(10, 10, 120, 14, 31, 1, 0);

// The constructor puts only the field into the menu, so the count is 1; neither the list nor the
// drop-down itself is an entry yet. Joining adds the menu's corner to a layout: the field goes
// from (10, 10) to (110, 60), and the list from (10, 30) to (110, 80) when it opens.
TEST_F(dropDowns, TheFieldJoinsTheMenuAndTheListOnlyWhileOpen) {
    jxcMenu menu(kMenuLayout);
    jxcDropDownMenu drop(kDropLayout, "start", kThree, &menu, kStyle, true);
    jxcEditableTextDropDown* field = drop.getField();
    jxcTextListDropDown* list = drop.getList();
    EXPECT_EQ(drop.kind, jxComponant::kText);
    EXPECT_EQ(field->owner, &drop);
    EXPECT_EQ(list->owner, &drop);
    EXPECT_EQ(field->permissions, jxcDropDownMenu::kFieldPermissions);
    EXPECT_EQ(field->maxLength, jxcDropDownMenu::kFieldLength);
    EXPECT_STREQ(field->getText(), "start");
    EXPECT_EQ(menu.count, 1);
    EXPECT_EQ(menu.componants.get(field->slot), field);
    // The field's layout became absolute in the menu.
    EXPECT_FLOAT_EQ(field->layout->position.x, 110);
    EXPECT_FLOAT_EQ(field->layout->position.z, 60);
    EXPECT_EQ(list->layout->componantId, 31);
    EXPECT_FLOAT_EQ(list->layout->position.x, 10);
    EXPECT_FLOAT_EQ(list->layout->position.z, 30);
    EXPECT_FALSE(drop.isOpen());

    // A click on the field opens the list in the menu, another closes it again.
    field->lostFocus(jxComponant::kPointer, 0);
    EXPECT_TRUE(drop.isOpen());
    // The click is spent on opening the list, so unlike a plain editable text this field does not
    // become focused.
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(menu.count, 2);
    EXPECT_EQ(menu.componants.get(list->slot), list);
    EXPECT_FLOAT_EQ(list->layout->position.x, 110);
    EXPECT_FLOAT_EQ(list->layout->position.z, 80);
    field->lostFocus(jxComponant::kPointer, 0);
    EXPECT_FALSE(drop.isOpen());
    EXPECT_EQ(menu.count, 1);
    // Leaving the menu takes its corner off again. Otherwise each opening would add another 50,
    // and the list would move down from 80 to 130.
    EXPECT_FLOAT_EQ(list->layout->position.z, 30);
    // Closing a closed list changes nothing.
    drop.close();
    EXPECT_EQ(menu.count, 1);
}

TEST_F(dropDowns, ChoosingCopiesTheLineUnlessItIsTheCheckForm) {
    const struct Case {
        bool check;
        const char* text;
    } cases[] = {{false, "two"}, {true, "start"}};
    for (const Case& c : cases) {
        jxcMenu menu(kMenuLayout);
        // Declared after the menu, the drop-down is destroyed before it, while the menu that holds
        // its field still exists.
        std::unique_ptr<jxcDropDownMenu> drop;
        if (c.check)
            drop = std::make_unique<jxcDropDownMenuCheck>(kDropLayout, "start", kThree, &menu,
                                                          kStyle, true);
        else
            drop = std::make_unique<jxcDropDownMenu>(kDropLayout, "start", kThree, &menu, kStyle,
                                                     true);
        drop->toggle();
        // The pointer on the second line of the open list (at 80, 12 tall).
        cMousep::pointerY = float(95);
        // This call chooses the line under the pointer: (95 - 80) / 12 is 1 in whole lines, which
        // is "two". Both forms then close the list; only the plain one writes the field.
        drop->getList()->lostFocus(jxComponant::kPointer, 0);
        EXPECT_STREQ(drop->getField()->getText(), c.text) << c.check;
        EXPECT_FALSE(drop->isOpen()) << c.check;
        EXPECT_EQ(menu.count, 1) << c.check;
        // A press elsewhere closes an open list.
        drop->toggle();
        drop->getList()->clickedElsewhere();
        EXPECT_FALSE(drop->isOpen()) << c.check;
        EXPECT_EQ(menu.count, 1) << c.check;
    }
}

TEST_F(dropDowns, TheListIsDrawnWhileOpenThenTheField) {
    jxcMenu menu(kMenuLayout);
    jxcDropDownMenu drop(kDropLayout, "start", kThree, &menu, kStyle, true);
    drop.draw(8);
    ASSERT_EQ(screenTextCount, 1);
    EXPECT_STREQ(screenTexts[0].text, "start");
    // Without the flush the "start" of the closed drawing would head the texts collected below.
    theGateway.flushTextQueue();
    drop.toggle();
    drop.draw(8);
    std::vector<std::string> texts;
    for (int i = 0; i < screenTextCount; ++i)
        texts.push_back(screenTexts[i].text);
    // The list's selection is written again as its highlight.
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "one", "two", "three", "start"}));
}

// The menu deletes its entries, and the drop-down also looks after the field and list that are
// entries of the same menu. Both orders matter, because either side may be the first to delete a
// part.
TEST_F(dropDowns, AMenuDeletedWithADropDownInItDeletesEachPartOnce) {
    // Run under the address sanitizer: a part deleted twice or never fails.
    const struct Case {
        const char* what;
        bool addDropDown;
        bool dropDownFirst; // its entry before its field's
        bool open;
    } cases[] = {
        {"after its parts, closed", true, false, false},
        {"after its parts, open", true, false, true},
        {"before its parts, closed", true, true, false},
        {"before its parts, open", true, true, true},
        {"kept outside the menu, open", false, false, true},
    };
    for (const Case& c : cases) {
        auto menu = std::make_unique<jxcMenu>(kMenuLayout);
        jxComponant* placeholder = nullptr;
        // The placeholder holds the first slot while the drop-down's constructor adds its field
        // behind it. Once it is removed, the drop-down itself takes the freed slot and so comes
        // before its field.
        if (c.dropDownFirst) {
            placeholder = new jxcEditableText(kLayout, "x", kStyle, 0x07, 5);
            menu->add(placeholder);
        }
        auto* drop = new jxcDropDownMenu(kDropLayout, "start", kThree, menu.get(), kStyle, true);
        if (c.open)
            drop->toggle();
        if (placeholder)
            menu->del(placeholder, true);
        if (c.addDropDown) {
            menu->add(drop);
            EXPECT_EQ(drop->slot < drop->getField()->slot, c.dropDownFirst) << c.what;
            menu.reset();
        } else {
            // A drop-down that is no entry of the menu is deleted by the test while the menu
            // lives. It has to take out both its field and its open list, which brings the count
            // from 2 to 0.
            delete drop;
            EXPECT_EQ(menu->count, 0) << c.what;
            menu.reset();
        }
    }
}

TEST(editableTextClasses, EachFieldAndDropDownIsMadeByItsName) {
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"jxcEditableText", &typeid(jxcEditableText)},
        {"jxcEditableTextDropDown", &typeid(jxcEditableTextDropDown)},
        {"jxcDropDownMenu", &typeid(jxcDropDownMenu)},
        {"jxcDropDownMenuCheck", &typeid(jxcDropDownMenuCheck)},
    };
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    for (const Case& c : cases) {
        std::unique_ptr<poCPersistence> made(
            poNDynCreate::poCAbstractFactory::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        // typeid applied to a reference of a polymorphic class gives the type of the object
        // itself, so a name that made only a base class would fail here.
        const poCPersistence& object = *made;
        EXPECT_EQ(typeid(object), *c.type) << c.name;
        auto* componant = dynamic_cast<jxComponant*>(made.get());
        ASSERT_NE(componant, nullptr) << c.name;
        // Objects made by name got no layout, text, owner or menu from the test, yet a click and a
        // drawing have to work on them.
        componant->lostFocus(jxComponant::kPointer, 0);
        componant->draw(4);
        if (auto* field = dynamic_cast<jxcEditableText*>(componant)) {
            EXPECT_STREQ(field->getText(), " ") << c.name;
            // The space of a field made this way counts as a character, so there is one to delete.
            EXPECT_TRUE(field->deleteLast()) << c.name;
        }
        theGateway.flushTextQueue();
        fence::clear();
    }
    // The lines are copied while the sink is still registered, so nothing is read from it after
    // its removal.
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
}

} // namespace
