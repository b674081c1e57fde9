// The single-player end statistics (see spendstats.h).
#include "gui/spendstats.h"

#include "audio/musicplayer.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "players/gameresults.h"
#include "players/hiscores.h"
#include "shell/jx.h"
#include "shell/shellutil.h"
#include "shell/textstrings.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

using frontEnd::record;

// Builds the statistics screen of a finished mission and acts on its buttons. The constructor
// reads up to two result records, starts the song of the outcome and creates the widgets, with
// helpers for the objectives and the two columns. The time, score, objective and column texts are
// kept in members, and the widgets are given pointers into them. Releasing one of the two working
// buttons enters the score, sets the leave request and closes the dialog. A static registration
// lets the dialog manager create the screen by its number.
constexpr int32_t kWon = 1;
constexpr int32_t kLost = 2;
constexpr int32_t kModelType = 248;
constexpr float kModelAngle = 225.0f;
constexpr int32_t kMarkTexture = 5;
constexpr int32_t kWrapWidth = 360;
constexpr int32_t kWrapFont = 1;
constexpr int32_t kMaxWrappedLines = 16;
const char* const kWinSong = "..\\sfx\\win\\win.dsf";
const char* const kLoseSong = "..\\sfx\\lose\\lose.dsf";

// Passes ownership of the widget to the menu. If the menu refuses it, the widget is deleted and
// null returned, so a caller that goes on to use the result has to test it.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

jxcText* addLabelled(jxcMenu& menu, const dInfo& layout, const char* text, JXSTRING_TYPE label) {
    jxcText* t = addOrDrop(
        menu, new jxcTextBloo(layout, text, frontEnd::white(FONT12), 0, jxcText::kNone, true));
    if (t)
        t->setLabel(frontEnd::white(FONT12), getString(label), 0, 104, 0, false);
    return t;
}

std::string line(JXSTRING_TYPE text, int32_t value) {
    char out[160];
    // The number is padded to three places, so 7 becomes two spaces and a 7; snprintf cuts a
    // longer line at 159 characters.
    std::snprintf(out, sizeof out, "%s %3d", getString(text), int(value));
    return out;
}

} // namespace

SPEndStats::SPEndStats(const dInfo& layout) : jxcMenu(layout) {
    backgroundRed = backgroundGreen = backgroundBlue = -1;
    panelTexture = 9;
    first = theGameResults.firstResult();
    // nextResult continues from firstResult, so it is asked second and only when there was a first
    // record. Either pointer may stay null.
    second = first ? theGameResults.nextResult() : nullptr;
    // Kept in a member because command needs the outcome again when a button is released.
    won = cJx::isResultShown() == kWon;

    const char* levelName = theGameResults.getLevelName();
    addOrDrop(*this, new jxcTextBloo(record(0, 20, 440, 18, 5), *levelName ? levelName : " ",
                                     frontEnd::gold(FONT16), 0, jxcText::kCentredX, false));
    addLabelled(*this, record(212, 48, 96, 0, 5), theJx.profile ? theJx.profile->getName() : " ",
                468);
    const int32_t seconds = theGameResults.getLength();
    char played[96];
    // Minutes aren't split into hours: 754 seconds show as 12 and 34, 3725 seconds as 62 and 5.
    std::snprintf(played, sizeof played, "%2d %s : %2d %s", int(seconds / 60), getString(469),
                  int(seconds % 60), getString(470));
    timeLine = played;
    timeText = addLabelled(*this, record(212, 112, 100, 0, 5), timeLine.c_str(), 579);
    if (auto* model = addOrDrop(*this, new jxcModelImage(record(26, 44, 80, 80, 2), kModelType))) {
        model->setModelType(kModelType, 1);
        model->setAngle(kModelAngle);
    }

    // The song of the outcome in place of the game's, and a comment drawn from its table with
    // the second generator (what only shows never touches the game's).
    const int32_t outcome = cJx::isResultShown();
    // The blank stays for an outcome that is neither won nor lost; such a screen also leaves the
    // music alone.
    const char* comment = " ";
    if (outcome == kWon || outcome == kLost) {
        // The stream is stopped before the song is exchanged and restarted only once the new one
        // has been set.
        streamOutput::stop();
        musicPlayer::playSong(outcome == kWon ? kWinSong : kLoseSong);
        streamOutput::restart();
        int32_t pick = int32_t(effectRandom.get(float(kComments)));
        // Holds the pick in 0 to 9. The tables adjoin: a pick of 10 after a loss would give 536 +
        // 10 = 546, the first comment for a win.
        pick = pick < 0 ? 0 : pick >= kComments ? kComments - 1 : pick;
        comment = getString(JXSTRING_TYPE((outcome == kWon ? kWinComments : kLoseComments) + pick));
    }
    commentText = addLabelled(*this, record(138, 144, 200, 0, 5), comment, 471);
    char score[16];
    // Zeros fill the score to six digits, so 4250 shows as 004250; without a first record it shows
    // 000000.
    std::snprintf(score, sizeof score, "%06d", int(first ? first->getScore() : 0));
    scoreLine = score;
    scoreText = addLabelled(*this, record(212, 80, 128, 0, 5), scoreLine.c_str(), 515);

    addOrDrop(*this, new jxcPlasmaButton(record(37, 360, 68, 18, kMainMenuButton), getString(270),
                                         labelStyleGold, labelStyleYellow));
    // Nothing answers this button: it shows greyed.
    frontEnd::respond(
        addOrDrop(*this, new jxcPlasmaButton(record(137, 360, 68, 18, kUnusedButton),
                                             getString(342), labelStyleGold, labelStyleYellow)),
        false);
    addOrDrop(*this, new jxcPlasmaButton(record(330, 360, 68, 18, kNextButton), getString(472),
                                         labelStyleGold, labelStyleYellow));
    addObjectives();
    addColumns();

    // Rows left from an earlier build are freed before new ones are made; the destructor frees
    // this set.
    freeLevelRows();
    buildLevelRows(levelRowNames, levelRowIndex);
    auto* strip =
        addOrDrop(*this, new jxcTextBloo(record(36, 284, 363, 19, 0), " ", frontEnd::white(FONT12),
                                         0, jxcText::kNone, true));
    if (strip)
        strip->state &= ~jxComponant::kActive;
    // Runs after the widgets above have been added; without a profile they keep the colours they
    // were created with.
    if (theJx.profile)
        setComponantsColour(theJx.profile->getTextColour());
    GAME_STATE = GAME_END_STATS;
}

SPEndStats::~SPEndStats() {
    freeLevelRows();
}

// Marks and text lines share one row count. Mark i sits at 177 + 12 * i, level with the list's top
// for i = 0, and a wrapped objective uses up one mark for each of its lines. If the first
// objective wraps to two lines and the second to one, marks 0 and 2 show and mark 1 stays hidden.
void SPEndStats::addObjectives() {
    for (int i = 0; i < kMarks; ++i) {
        marks[i] = addOrDrop(
            *this, new jxcTexImage(record(24, 177.0f + 12.0f * float(i), 12, 12, 0), kMarkTexture));
        // A mark starts hidden and inactive; only the loop below shows it, and it may be null if
        // the menu refused it.
        if (marks[i]) {
            marks[i]->shown = false;
            marks[i]->state &= ~jxComponant::kActive;
        }
    }
    int used = 0;
    for (int32_t k = 0; k < gameResults::kSlots; ++k) {
        const resultObjective* o = theGameResults.objectiveAt(k);
        if (!o)
            continue;
        // The pieces come back as separate arrays that this loop must delete once copied. The null
        // start lets a piece that was not filled in become an empty line.
        char* wrapped[kMaxWrappedLines] = {};
        const int32_t n =
            wrapText(kWrapWidth, kWrapFont, o->text.c_str(), wrapped, kMaxWrappedLines);
        if (n <= 0) {
            objectiveTexts.push_back(o->text);
        } else {
            for (int32_t i = 0; i < n; ++i) {
                objectiveTexts.emplace_back(wrapped[i] ? wrapped[i] : "");
                delete[] wrapped[i];
            }
        }
        // Text that could not be wrapped was pushed whole above, so it counts as one line here
        // too.
        const int lines = n <= 0 ? 1 : n;
        for (int i = 0; i < lines; ++i, ++used) {
            // Lines past the eighth get no mark but remain in the list's text.
            if (used >= kMarks || !marks[used])
                continue;
            // Only an objective's first line carries its mark.
            if (i == 0 && !o->text.empty()) {
                const bool done = o->state != 0;
                ticks[used] = done;
                marks[used]->setUV(done ? guiTexels(kMarkTexture, 80, 112, 96, 128)
                                        : guiTexels(kMarkTexture, 96, 112, 112, 128));
                marks[used]->shown = true;
            }
        }
    }
    // The pointers are taken only now that objectiveTexts is complete: a push_back that
    // reallocates could move the strings and leave earlier c_str pointers dangling. The null added
    // afterwards ends the list.
    for (const std::string& t : objectiveTexts)
        objectiveLines.push_back(t.c_str());
    objectiveLines.push_back(nullptr);
    objectiveList =
        addOrDrop(*this, new jxcTextList(record(36, 177, 256, 48, kListId), objectiveLines.data(),
                                         frontEnd::white(FONT12), false));
    if (objectiveList)
        objectiveList->setLabel(frontEnd::white(FONT12), getString(297), 0, 0, 16, false);
}

// Column 0 belongs to the first record and column 1 to the second. A missing record leaves its
// column null.
void SPEndStats::addColumns() {
    const playerResult* records[2] = {first, second};
    for (int c = 0; c < 2; ++c) {
        const playerResult* own = records[c];
        const playerResult* other = records[1 - c];
        if (!own)
            continue;
        columnTexts[c][0] = line(475, own->getOwnUnits());
        // This row is read from the other side's record, so it shows 0 when there is no second
        // one; the rows around it come from the column's own record.
        columnTexts[c][1] = line(473, other ? other->getEnemyBuildings() : 0);
        columnTexts[c][2] = line(474, int32_t(own->getPeakCredits()));
        // Only three of the entries are set. The rest stay null from the member's initializer,
        // which ends the list and makes getColumnLine return null for indexes 3 to 15.
        for (int i = 0; i < 3; ++i)
            columnLines[c][i] = columnTexts[c][i].c_str();
        columns[c] = addOrDrop(
            *this, new jxcScrollableTextList(record(c == 0 ? 36 : 217, 302, 182, 60, kListId),
                                             columnLines[c], frontEnd::white(FONT12), false));
        if (!columns[c])
            continue;
        // Column 0 takes text 476 as its label, column 1 text 477.
        columns[c]->setLabel(frontEnd::white(FONT12), getString(JXSTRING_TYPE(476 + c)), 0, 0, 16,
                             false);
        if (c == 1)
            columns[c]->setSelectionColour(oxCColour(100, 100, 100, 100));
    }
}

const char* SPEndStats::getColumnLine(int column, int index) const {
    if (column < 0 || column > 1 || index < 0 || index >= kColumnLines)
        return nullptr;
    return columnLines[column][index];
}

std::string SPEndStats::describe() const {
    std::string out = musicPlayer::isSongOpen() ? "song " + musicPlayer::getSong().getName()
                                                : std::string("no song");
    out += ", time " + timeLine + ", score " + scoreLine + ", marks";
    // ticks has a meaning only for a shown mark, so hidden ones are skipped; one done and one
    // failed objective end the line with "marks tick cross".
    for (int i = 0; i < kMarks; ++i)
        if (marks[i] && marks[i]->shown)
            out += ticks[i] ? " tick" : " cross";
    return out;
}

void SPEndStats::enterScore() {
    hiscoreTable* table = theJx.hiscores;
    if (!first || !table)
        return;
    const int32_t level = theGameResults.getLevelNumber();
    for (int32_t i = 0; i < table->getCount(); ++i) {
        const hiscoreEntry* e = table->entryAt(i);
        // The table row is found by the level number stored as its id, not by position. The first
        // match alone is submitted, with its own text handed back; with no match nothing is
        // entered.
        if (e && e->getId() == level) {
            table->submit(i, first->getScore(), first->getName(), e->getText(), 0, 0, 0, level,
                          true);
            return;
        }
    }
}

// A missing component or layout gives id 0, which equals none of the ids tested, so the branches
// that compare ids can use componant without another null test.
int32_t SPEndStats::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    const bool over = (buttons & frontEnd::kLeftButton) != 0;
    const uint16_t id =
        componant && componant->layout ? uint16_t(componant->layout->componantId) : 0;
    if (message == kRelease && over && (id == kMainMenuButton || id == kNextButton)) {
        // The score is entered for either button and after a loss as well.
        enterScore();
        componant->lostFocus(kPointer, 0);
        if (id == kMainMenuButton) {
            // Unlike the next-mission branch, this one leaves campaignLevel as it is and doesn't
            // save the profile.
            if (won)
                theJx.selectCampaignLevel(false, false);
            leaveRequest = 1;
        } else {
            // After a win the next mission is the campaign's next level, which becomes the
            // current one so that winning it leads on again (the level's own index would play
            // the mission just won once more); after the last mission there is none and the
            // player goes to the main menu. After a loss the same mission is played again.
            bool next = true;
            if (won) {
                theJx.selectCampaignLevel(false, false);
                next = campaignLevelIndex >= 0;
                if (next)
                    ++campaignLevel;
            }
            leaveRequest = next ? LEAVE_NEXT_LEVEL : 1;
            // Saved after the step above because the profile's file carries campaignLevel; saving
            // earlier would store the mission just finished.
            if (theJx.profile)
                theJx.profile->save();
        }
        return kClose;
    }
    // The objectives and both columns share this id, so a press on any of them lands here,
    // whichever button is down.
    if (message == kPress && id == kListId) {
        componant->gainedFocus(kPointer, 0);
        return kNothing;
    }
    if (message == kPress && over && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

namespace {

// The whole screen, from the dialog manager's factory.
jxcMenu* makeEndStatistics(int32_t) {
    // Every sound of the game stops before the statistics come.
    theSoundSystem.stopInstances();
    return new SPEndStats(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// The initializer's call does the registering during static initialization; the variable itself is
// never read.
[[maybe_unused]] const objectDialog::dialogMaker registeredEndStatistics =
    objectDialog::registerDialog(SPEndStats::kDialogId, makeEndStatistics);

} // namespace
