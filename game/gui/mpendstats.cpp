// The multiplayer end statistics: the rows from the game's results, their order and the way back
// to the front end.
#include "gui/mpendstats.h"

#include "audio/musicplayer.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/gameresults.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "winevent.h"

#include <cstdio>
#include <utility>

#include "oxlockstep.h"

namespace {

using frontEnd::record;

// Numbers into the game's text table, passed to getString when the screen is built. The patterns
// kept there are part of the layout too: kDecided's text is used as a printf pattern that receives
// two ints, minutes and then seconds.
constexpr JXSTRING_TYPE kLevelLabel = 451;
constexpr JXSTRING_TYPE kTypeLabel = 452;
constexpr JXSTRING_TYPE kTimeLabel = 579;
constexpr JXSTRING_TYPE kMinutes = 469;
constexpr JXSTRING_TYPE kSeconds = 470;
constexpr JXSTRING_TYPE kWinner = 692;
constexpr JXSTRING_TYPE kDecided = 693;
constexpr JXSTRING_TYPE kOkText = 270;
constexpr int32_t kNetworkGame = 2;
constexpr int32_t kSkirmish = 0;
// Dialog numbers for pendingFrontEndDialog: command leaves one of them there when the player
// presses OK.
constexpr int32_t kSessionList = 46;
constexpr int32_t kMainMenu = 16;

// The column headings: text and place.
struct heading {
    JXSTRING_TYPE text;
    float x, y;
};
constexpr heading kHeadings[] = {{468, 30, 157},  {685, 206, 157}, {686, 286, 150}, {687, 270, 165},
                                 {688, 310, 165}, {689, 350, 150}, {690, 350, 165}};
// One x for each column, in the order makeColumns lists the texts: name, result, score, units,
// credits. Changing one order means changing the other.
constexpr float kColumnX[] = {30, 116, 190, 270, 358};
constexpr float kColumnY = 190;

const char* const kWinSong = "..\\sfx\\win\\win.dsf";
const char* const kLoseSong = "..\\sfx\\lose\\lose.dsf";

// Fills a pattern with up to two whole numbers; a pattern that uses only one ignores b. Text
// beyond 127 characters is cut off by snprintf, which still ends it with a null.
std::string format(const char* pattern, int a, int b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The game player of the colour index (slots 1 to 8); null when none has it.
const player* playerOfColour(int32_t colourIndex) {
    for (int32_t slot = 1; slot <= 8; ++slot)
        if (const player* p = cJxGamePlayers::getPlayer(slot);
            p && p->getColourIndex() == colourIndex)
            return p;
    return nullptr;
}

// The results are kept by the players' slots: a player's record is its slot's.
const playerResult* resultOf(const player* p) {
    // Player numbers start at 1 and result slots at 0, so player 3 reads slot 2. A null player
    // gives a null result, which collectRows takes as a row to leave empty.
    return p ? theGameResults.resultAt(p->getPlayerNumber() - 1) : nullptr;
}

// Row j goes before row k.
bool goesFirst(const MPEndStats::row& j, const MPEndStats::row& k) {
    // The first difference decides. Among players who did not win, one decided at 300 seconds with
    // score 10 goes before one decided at 200 seconds with score 5000; the score counts only when
    // the seconds are equal too. Full ties give false both ways, so the sort never exchanges them
    // directly.
    if (j.won != k.won)
        return j.won;
    if (j.decisionSeconds != k.decisionSeconds)
        return j.decisionSeconds > k.decisionSeconds;
    return j.scoreValue > k.scoreValue;
}

} // namespace

void MPEndStats::sortRows(row* rows, int count) {
    // An exchange sort: each position l takes any later row that should go before it. A pass
    // without an exchange proves the rest is in order and ends the loop. Empty rows get no special
    // treatment and compare as not won with zero seconds and zero score, so they can end up
    // between filled ones; makeColumns skips them.
    for (int k = 0; k < count; ++k) {
        bool exchanged = false;
        for (int l = k; l < count; ++l)
            for (int m = l + 1; m < count; ++m)
                if (goesFirst(rows[m], rows[l])) {
                    std::swap(rows[l], rows[m]);
                    exchanged = true;
                }
        if (!exchanged)
            break;
    }
}

// Building the screen does all the work: it collects the results, sets up the music, adds the
// texts, fills and sorts the rows, and only then releases the lobby names and the network session
// that the rows were read from.
MPEndStats::MPEndStats(const dInfo& layout) : jxcMenu(layout) {
    backgroundRed = backgroundGreen = backgroundBlue = -1;
    panelTexture = 9;
    // The level name, the game length and each player's record are read from theGameResults below,
    // so this has to come first.
    theGameResults.collect();
    // The win or lose song in place of the game's.
    streamOutput::stop();
    musicPlayer::playSong(cJx::isResultShown() == 1 ? kWinSong : kLoseSong);
    streamOutput::restart();

    const auto labelled = [this](float y, const char* text, JXSTRING_TYPE label) {
        auto* value = new jxcTextBloo(record(220, y, 440, 18, 0), text, frontEnd::white(2), 0,
                                      jxcText::kNone, true);
        value->setLabel(frontEnd::white(2), getString(label), 0, 100, 0, false);
        // A negative result means the menu did not take the component, so it is still owned here
        // and has to be deleted.
        if (add(value) < 0)
            delete value;
    };
    labelled(32, theGameResults.getLevelName(), kLevelLabel);
    const char* type = gameTypeName(lobbyGameType);
    labelled(64, type ? type : " ", kTypeLabel);
    const int32_t seconds = theGameResults.getLength();
    char length[96];
    // A game of 125 seconds reads as 2 minutes and 5 seconds, each number padded to two places.
    std::snprintf(length, sizeof length, "%2d %s : %2d %s", int(seconds / 60), getString(kMinutes),
                  int(seconds % 60), getString(kSeconds));
    // Kept in a member because the local buffer ends with the constructor, while getGameTimeText
    // hands out these characters later.
    gameTime = length;
    labelled(96, gameTime.c_str(), kTimeLabel);
    for (const heading& h : kHeadings)
        add(new jxcTextTest(record(h.x, h.y, 0, 0, 0), getString(h.text), frontEnd::white(1), 0,
                            jxcText::kNone, false));

    // This order matters: makeColumns stores pointers into the rows' strings, so the rows must be
    // filled and sorted before it runs. Exchanging rows afterwards would change or invalidate the
    // text behind those pointers.
    collectRows();
    sortRows(rows, kRows);
    makeColumns();
    add(new jxcPlasmaButton(record(37, 360, 68, 18, kOkButton), getString(kOkText), labelStyleGold,
                            labelStyleYellow));

    freeLevelRows();
    buildLevelRows(levelRowNames, levelRowIndex);
    // collectRows has already copied the names it needs into the rows, so the lobby's names can go
    // now. Moved above collectRows, this would leave a network game with an empty table.
    freeLobbyPlayerNames();
    if (gameType == kNetworkGame && networkSystem().isInitialized())
        networkSystem().closeMe();
    GAME_STATE = GAME_END_STATS;
}

MPEndStats::~MPEndStats() {
    freeLevelRows();
}

void MPEndStats::collectRows() {
    const bool network = gameType == kNetworkGame;
    for (int j = 0; j < kRows; ++j) {
        // Each row starts from its defaults, so a skipped slot keeps an empty name and counts as
        // empty everywhere else.
        row& r = rows[j];
        r = row();
        const player* p = nullptr;
        std::string name;
        if (network) {
            if (!lobbyPlayerNames[j])
                continue;
            name = lobbyPlayerNames[j];
            // A lobby place is not a game slot, so the player is found through the colour chosen
            // in the lobby.
            p = playerOfColour(colourIndexOfLobbyColour(lobbyPlayerColours[j]));
        } else {
            // Outside a network game, row j simply belongs to player slot j + 1.
            p = cJxGamePlayers::getPlayer(j + 1);
            if (!p)
                continue;
            const bool local = p == getLocalPlayer();
            name = local ? (theJx.profile ? theJx.profile->getName() : "") : getCpuName(j);
        }
        const playerResult* result = resultOf(p);
        // A row needs both a name and a result record. A local player without a profile has an
        // empty name and is left out as well.
        if (name.empty() || !result)
            continue;
        r.name = name;
        if (p) {
            // The top byte is forced to 255 whatever the player's colour holds there.
            r.colour = oxCColour(p->getColour() | 0xFF000000u);
            r.won = p->getResultState() == player::kWon;
            r.decisionSeconds = p->getEndTime();
        }
        const bool playing = p && p->getResultState() == player::kPlaying;
        if (r.won)
            r.result = getString(kWinner);
        else if (playing)
            r.result = ' ';
        else
            r.result = format(getString(kDecided), int(r.decisionSeconds / 60),
                              int(r.decisionSeconds % 60));
        // The plain number is kept for goesFirst, and the padded text beside it is only for
        // display.
        r.scoreValue = result->getScore();
        r.score = format("   %06d", int(r.scoreValue));
        // Enemy units come first, then the player's own: 7 and 12 give 007/012. Three digits is a
        // minimum width, so larger numbers are printed in full.
        r.units = format("  %03d/%03d", int(result->getEnemyUnits()), int(result->getOwnUnits()));
        r.credits = format("%06d", int(result->getPeakCredits()));
    }
}

void MPEndStats::makeColumns() {
    for (int c = 0; c < 5; ++c) {
        // Counts filled rows only, so the lines close up where empty rows were skipped.
        int n = 0;
        for (const row& r : rows) {
            if (r.empty())
                continue;
            const std::string* text[] = {&r.name, &r.result, &r.score, &r.units, &r.credits};
            columnLines[c][n++] = text[c]->c_str();
        }
        // The list ends at this null. With all eight rows filled n is 8, which is why columnLines
        // has kRows + 1 places.
        columnLines[c][n] = nullptr;
        columns[c] = new jxcTextListColour(record(kColumnX[c], kColumnY, 0, 0, kColumnList),
                                           columnLines[c], frontEnd::white(1), false);
        // The same walk with the same skipping, so line n gets the colour of the row whose text it
        // shows.
        n = 0;
        for (const row& r : rows)
            if (!r.empty())
                columns[c]->setLineColour(r.colour, n++);
        if (add(columns[c]) < 0) {
            delete columns[c];
            columns[c] = nullptr;
        }
    }
}

void MPEndStats::draw(int32_t layer) {
    jxcMenu::draw(layer);
}

int32_t MPEndStats::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    // Stays 0 without a component, so a match with one of the ids below also proves that componant
    // is not null.
    const uint16_t id =
        componant && componant->layout ? uint16_t(componant->layout->componantId) : 0;
    if (message == kRelease && left && id == kOkButton) {
        componant->lostFocus(kPointer, 0);
        // A game launched from a lobby closes the main window instead of returning to the front
        // end.
        if (gameType == kNetworkGame && netCSystem::isLobbyLaunch()) {
            winPostMessage(mainWindow, kCloseMessage, 0, 0);
        } else {
            // A skirmish goes back to the main menu, any other game type to the session list. The
            // number is stored before the state changes to GAME_TO_FRONTEND.
            pendingFrontEndDialog = gameType == kSkirmish ? kMainMenu : kSessionList;
            GAME_STATE = GAME_TO_FRONTEND;
        }
        return kClose;
    }
    // Tested before the general press below because the columns take focus whichever button is
    // down.
    if (message == kPress && id == kColumnList) {
        componant->getValue();
        componant->gainedFocus(kPointer, 0);
        return kNothing;
    }
    if (message == kPress && left && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

namespace {

// The whole screen, from the dialog manager's factory.
jxcMenu* makeEndStatistics(int32_t) {
    // The game's sounds stop before the statistics come.
    theSoundSystem.stopInstances();
    return new MPEndStats(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// The variable exists for its initializer, which registers the factory under the dialog's number
// during static initialisation.
[[maybe_unused]] const objectDialog::dialogMaker registeredEndStatistics =
    objectDialog::registerDialog(MPEndStats::kDialogId, makeEndStatistics);

} // namespace
