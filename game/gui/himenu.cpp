// The high-score screen: its rows from the game's high-score table, the first entry of each
// level only.
#include "gui/himenu.h"

#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "players/hiscores.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

namespace {

// Builds a table of texts from the game's high scores when the screen is made, and leads back to
// the main menu. The rows are filled from the top, and a flag for each level number marks those
// already shown, so a later entry of the same level is passed over. The cell pointers are kept
// beside the menu's own list so that the table can be removed and built again without touching the
// title or the button.
constexpr int32_t kMainMenu = 16;
constexpr JXSTRING_TYPE kTitleText = 309;
constexpr JXSTRING_TYPE kBackText = 737;
constexpr float kFirstRowY = 108.0f;
constexpr float kRowStep = 9.0f;
constexpr int32_t kRowFont = 0;

struct column {
    float x, width;
};
constexpr column kColumns[4] = {{112, 64}, {160, 224}, {420, 64}, {492, 64}};

jxcMenu* makeHighScores(int32_t) {
    return new hiMenu(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// Nothing reads this variable; its initialiser registers the maker during static initialisation,
// so the dialog can be opened by number.
[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(hiMenu::kDialogId, makeHighScores);

} // namespace

hiMenu::hiMenu(const dInfo& layout) : jxcMenu(layout) {
    frontEnd::setUpBackdrop(*this);
    add(new jxcTextBloo(frontEnd::titleRecord(5), getString(kTitleText), frontEnd::gold(FONT16), 0,
                        jxcText::kCentredX, false));
    add(new jxcPlasmaButton(frontEnd::record(448, 400, 48, 26, kBackButton), getString(kBackText),
                            labelStyleGold, labelStyleYellow));
    buildTable();
}

hiMenu::~hiMenu() {
    clearTable();
}

// An entry text of "a\b\Title" gives "Title", and one ending in a backslash gives an empty string.
// The result points into the given text, so it lasts only as long as that does.
const char* hiMenu::titlePart(const char* text) {
    if (!text)
        return "";
    const char* cut = std::strrchr(text, '\\');
    return cut ? cut + 1 : text;
}

// Cells that are already null are skipped and every pointer is nulled, so this can be called
// repeatedly. The destructor calls it while the menu part of the object still exists, which
// removing the texts needs.
void hiMenu::clearTable() {
    for (auto& array : texts)
        for (jxcText*& t : array) {
            if (t)
                del(t, true);
            t = nullptr;
        }
    for (bool& s : shown)
        s = false;
    rows = 0;
}

void hiMenu::buildTable() {
    clearTable();
    const hiscoreTable* table = theJx.hiscores;
    if (!table)
        return;
    const textStyleParams style = frontEnd::white(kRowFont);
    // Skipped entries use up the limit of 30 as well, so there may be fewer rows than levels in
    // the table. Entries for levels 3, 5 and 3 give two rows, the second 3 being dropped.
    for (int32_t i = 0; i < kEntriesShown && i < table->getCount() && rows < kTexts; ++i) {
        const hiscoreEntry* entry = table->entryAt(i);
        // A level number beyond the flags has no row either: it could not be marked shown.
        if (!entry || entry->getId() < 0 || entry->getId() >= kLevelNumbers ||
            shown[entry->getId()])
            continue;
        shown[entry->getId()] = true;
        char number[16];
        char score[16];
        // Level 7 becomes five spaces and "07", a score of 950 becomes "000950".
        std::snprintf(number, sizeof number, "     %02d", int(entry->getId()));
        std::snprintf(score, sizeof score, "%06d", int(entry->getScore()));
        const char* cells[4] = {number, titlePart(entry->getText()), entry->getName(), score};
        // Counted by rows shown, not by entries read, so skipped entries leave no gap. The third
        // row stands at 126 and a thirtieth would stand at 369, above the Back button at 400.
        const float y = kFirstRowY + kRowStep * float(rows);
        for (int c = 0; c < 4; ++c) {
            auto* text =
                new jxcTextTest(frontEnd::record(kColumns[c].x, y, kColumns[c].width, 16, 0),
                                cells[c], style, 0, jxcText::kNone, true);
            // A negative answer means the menu did not take the text, so it is freed here and its
            // cell stays null. The row still counts.
            if (add(text) < 0) {
                delete text;
                text = nullptr;
            }
            texts[c][rows] = text;
        }
        ++rows;
    }
}

const jxcText* hiMenu::rowText(int32_t row, int32_t column) const {
    if (row < 0 || row >= rows || column < 0 || column > 3)
        return nullptr;
    return texts[column][row];
}

int32_t hiMenu::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    // The id is compared as an unsigned 16-bit number, because 36899 held in a signed one reads as
    // -28637 and would never match.
    const bool back =
        componant && componant->layout && uint16_t(componant->layout->componantId) == kBackButton;
    // A key on Back counts as its release.
    if (message == kCharacter && back) {
        message = kRelease;
        buttons |= frontEnd::kLeftButton;
    }
    if (message == kPress && left && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    // The buttons are tested again because "left" was worked out before a key press on Back was
    // turned into a release with the left button.
    if (message == kRelease && (left || (buttons & frontEnd::kLeftButton)) && back) {
        componant->lostFocus(kPointer, 0);
        theObjectDialog.closeAnimated(kDialogId);
        theObjectDialog.openDialog(kMainMenu, 0, frontEnd::kOpenDrawn, false);
        return kClose;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}
