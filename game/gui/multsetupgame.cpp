// The set-up lobby: its controls, the slots, the set-up exchanged with the other machines, the
// chat, and the start of the game.
#include "gui/multsetupgame.h"

#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcimage.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "neterror.h"
#include "netplayer.h"
#include "netsession.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "winevent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

#include "oxlockstep.h"

// Runs the lobby in which the map, the settings and the player slots are agreed before a game. On
// the host, applySetup carries the controls' values into the session and sends them out; on a
// joined machine it carries the session's values into the controls. command does the checks common
// to its messages and leaves the rest to commandNotStarted until the players are ready, and then
// startGame copies the controls into the lobby globals and starts the level. A changed player
// count needs a fixed order: buildMapTable, recreateMapCombo, applySetup, refreshSlots.
int32_t lobbyTechLevel = 1;
int32_t lobbyStartCredits = 5000;
int32_t lobbyMaxUnits = 100;
int32_t lobbyGameType = 0;
int64_t lobbyTimeLimit = 0;
int32_t lobbyDifficulty = 1;
// Filled from the slots' states by copySlotStates, so the choice can be read without the dialog.
int32_t skirmishSlotKinds[kSkirmishSlots] = {};
// Each entry is null or a new[] copy made by copyOf; freeLobbyPlayerNames gives them back.
char* lobbyPlayerNames[kSkirmishSlots] = {};
int32_t lobbyPlayerColours[kSkirmishSlots] = {};
int32_t lobbyPlayerCount = 2;

namespace {

using frontEnd::record;
using frontEnd::respond;

constexpr int32_t kSkirmish = 0;
constexpr int32_t kSessionList = 46;
constexpr int32_t kPreviewBitmap = 101;
// The index is the game type's number, as the combo and the session use it, so the order must not
// change.
constexpr JXSTRING_TYPE kGameTypeTexts[] = {412, 413, 414, 415, 417};
// Index 0 is shown for a human or closed slot and index 1 for a computer player; refreshSlots and
// toggleSlot set the combos by these numbers.
constexpr JXSTRING_TYPE kSlotStateTexts[] = {421, 422};
constexpr JXSTRING_TYPE kDifficultyTexts[] = {426, 429, 431};
constexpr JXSTRING_TYPE kCreditsLabel = 454;
constexpr JXSTRING_TYPE kUnitsLabel = 455;
constexpr JXSTRING_TYPE kTechLabel = 456;
constexpr JXSTRING_TYPE kDifficultyLabel = 461;
constexpr JXSTRING_TYPE kMapLabel = 479;
constexpr JXSTRING_TYPE kPlayersLabel = 457;
constexpr JXSTRING_TYPE kTimeLabel = 481;
constexpr JXSTRING_TYPE kSendText = 453;
constexpr JXSTRING_TYPE kWaitingText = 63;
constexpr JXSTRING_TYPE kNotReadyText = 411;
constexpr JXSTRING_TYPE kReadyChat = 529;
constexpr const char* kTechTexts[] = {"1", "2", "3", "4", "5", "6", "7"};
// Must keep the order of kLobbyPlayerCounts: countEntry searches that table, and the index it
// finds is used to select a line of this one.
constexpr const char* kCountTexts[] = {"2", "3", "4", "6", "8"};
// An index and not a level: entry 3 of kTechTexts shows "4", and startGame adds 1 to get the same.
constexpr int32_t kDefaultTech = 3;
constexpr int32_t kDefaultDifficulty = 1;
// The lobby's own commands come with the chat list's timer.
constexpr int64_t kTimerPeriod = 100;
// The four colour sets of the slot combos: closed or open, not switchable or switchable.
const oxCColour kSlotColours[2][2] = {
    {oxCColour(90, 90, 90, 255), oxCColour(128, 128, 128, 255)},
    {oxCColour(200, 200, 200, 255), oxCColour(123, 148, 244, 255)}};
constexpr int32_t kEveryone = 255;
// The frames: the heading strip, the four columns and the three panels of the lower half.
struct frame {
    float x, y, w, h;
};
constexpr frame kFrames[] = {{128, 96, 378, 15},  {130, 98, 188, 144}, {224, 98, 47, 144},
                             {270, 98, 48, 144},  {318, 98, 191, 144}, {205, 239, 176, 22},
                             {380, 239, 126, 22}, {205, 260, 301, 58}};

// Gives a new[] copy that the caller must free with delete[]. Null is taken as the empty text, so
// the result is a valid string in both cases.
char* copyOf(const char* text) {
    const size_t n = std::strlen(text ? text : "");
    char* copy = new char[n + 1];
    std::memcpy(copy, text ? text : "", n);
    copy[n] = 0;
    return copy;
}

int32_t clampSetting(int32_t value, int32_t most) {
    return std::clamp(value, int32_t(0), most);
}

// The index of a player count in the list; -1 when it is not offered.
int32_t countEntry(int32_t count) {
    for (size_t i = 0; i < std::size(kLobbyPlayerCounts); ++i)
        if (kLobbyPlayerCounts[i] == count)
            return int32_t(i);
    return -1;
}

// Stores the new control in the caller's pointer and adds it to the menu. A control that the menu
// refuses is still owned here, so it is deleted and the pointer set to null.
template <class T> void addTo(jxcMenu& menu, T*& componant, T* made) {
    componant = made;
    if (menu.add(made) < 0) {
        delete made;
        componant = nullptr;
    }
}

} // namespace

void freeLobbyPlayerNames() {
    for (char*& name : lobbyPlayerNames) {
        delete[] name;
        // Set to null so that a second call, or a later fill of fewer slots, meets no freed
        // pointer.
        name = nullptr;
    }
}

// Lobby colours 1 to 8 become indices 0 to 7, and other values, 0 among them, become 8. Colour 3
// gives 2, and lobbyColourOfColourIndex turns 2 back into 3; a colour of 12 gives 8 and comes back
// as 0.
int32_t colourIndexOfLobbyColour(int32_t lobbyColour) {
    return lobbyColour >= 1 && lobbyColour <= 8 ? lobbyColour - 1 : 8;
}

int32_t lobbyColourOfColourIndex(int32_t colourIndex) {
    return colourIndex == 8 ? 0 : colourIndex + 1;
}

const char* gameTypeName(int32_t type) {
    return type >= 0 && type < int32_t(std::size(kGameTypeTexts)) ? getString(kGameTypeTexts[type])
                                                                  : nullptr;
}

// Goes back to the values the globals have at program start, so the two sets must be changed
// together. The names are freed and not just cleared, because the array owns them.
void resetLobbySettings() {
    lobbyTechLevel = 1;
    lobbyStartCredits = 5000;
    lobbyMaxUnits = 100;
    lobbyGameType = 0;
    lobbyTimeLimit = 0;
    lobbyDifficulty = 1;
    std::fill(std::begin(skirmishSlotKinds), std::end(skirmishSlotKinds), 0);
    freeLobbyPlayerNames();
    std::fill(std::begin(lobbyPlayerColours), std::end(lobbyPlayerColours), 0);
    lobbyPlayerCount = 2;
}

// ---- Construction -----------------------------------------------------------------------------

multSetupGame::multSetupGame(const dInfo& layout) : multmenu(layout) {
    frontEnd::setUpBackdrop(*this);
    forgetLevelPreviewBitmap();
    // The one-human switch: a skirmish has one human, whose slot the player chooses.
    oneHumanSwitch = gameType == kSkirmish;
    // A skirmish counts as hosted here, which leaves the settings open to the player; the network
    // is not asked in that case.
    multIsHost = gameType == kSkirmish || networkSystem().amIHost();
    lobbyPlayerCount = 2;
    if (networked()) {
        if (const netCSession* s = session()) {
            const int32_t count = int32_t(s->getMaxPlayers());
            // A count that the combo cannot show is passed over, and the lobby keeps 2.
            if (countEntry(count) >= 0)
                lobbyPlayerCount = count;
        }
    }

    // The name arrays are filled before the controls are made, because the combos are built over
    // them.
    for (int i = 0; i < 2; ++i)
        slotStateNames[i] = getString(kSlotStateTexts[i]);
    for (int i = 0; i < kTechLevels; ++i)
        techNames[i] = kTechTexts[i];
    for (int i = 0; i < 3; ++i)
        difficultyNames[i] = getString(kDifficultyTexts[i]);
    for (int i = 0; i < kGameTypes; ++i)
        gameTypeNames[i] = gameTypeName(i);
    for (size_t i = 0; i < std::size(kCountTexts); ++i)
        playerCountNames[i] = kCountTexts[i];

    for (const frame& f : kFrames)
        frontEnd::addOutlinedPanel(*this, f.x, f.y, f.w, f.h);

    createSlotControls();
    createSettingControls();

    addTo(*this, chatList,
          new jxcTextList(dInfo(128, 317, 378, 43, int16_t(kChatList), 1, kTimerPeriod), chatLines,
                          frontEnd::white(1), false));
    // The chat list only shows the lines and takes no click: it is as high as its lines, and
    // with enough of them it reaches over the top of the entry below it, where a click must
    // reach the entry (a line that came in while the player clicked there would otherwise take
    // the click, and the typing that follows would go nowhere).
    if (chatList)
        chatList->state &= ~jxComponant::kActive;
    addTo(*this, chatEntry,
          new jxcEditableText(record(130, 361, 378, 16, kField), "", frontEnd::white(1),
                              jxcEditableText::kLetters | jxcEditableText::kDigits |
                                  jxcEditableText::kSpace | jxcEditableText::kSymbols,
                              kChatLength));
    addTo(*this, okButton,
          new jxcPlasmaButton(record(222, 400, 52, 26, frontEnd::kOkButton),
                              getString(frontEnd::kOkText), labelStyleGold, labelStyleYellow));
    add(new jxcPlasmaButton(record(360, 400, 64, 26, frontEnd::kBackButton),
                            getString(frontEnd::kBackText), labelStyleGold, labelStyleYellow));
    add(new jxcPlasmaButton(record(512, 359, 48, 18, kChatSend), getString(kSendText),
                            labelStyleGold, labelStyleYellow));
    addTo(*this, statusText,
          new jxcTextBloo(record(128, 382, 378, 12, kStatus), " ", frontEnd::gold(1), 0,
                          jxcText::kNone, true));

    // A skirmish has no session, so the name field starts with a single space there.
    const char* gameName = session() ? session()->getGameName() : " ";
    addTo(*this, gameNameField,
          new jxcEditableText(record(286, 244, 80, 0, kField), gameName, frontEnd::white(1),
                              jxcEditableText::kLetters | jxcEditableText::kDigits |
                                  jxcEditableText::kSpace,
                              netCSession::kNameLength));
    addTo(*this, gameTypeCombo,
          new jxcComboBox(record(269, 281, 0, 0, kGameTypeCombo), gameTypeNames, frontEnd::white(1),
                          true));
    gameTypeCombo->setValue(0);
    gameTypeCombo->setColour(frontEnd::kBlue);
    addTo(*this, playerCountCombo,
          new jxcComboBox(record(476, 244, 12, 10, kPlayerCountCombo), playerCountNames,
                          frontEnd::white(1), true));
    playerCountCombo->setLabel(frontEnd::white(1), getString(kPlayersLabel), 0, 70, 0, false);
    playerCountCombo->setColour(frontEnd::kBlue);
    selectPlayerCount(lobbyPlayerCount);
    addTo(*this, timeLimitField,
          new jxcEditableText(record(444, 281, 32, 16, kField), "10", frontEnd::white(1),
                              jxcEditableText::kDigits, 3));
    timeLimitField->setLabel(frontEnd::white(1), getString(kTimeLabel), 0, 60, 0, false);
    timeLimitField->setColour(frontEnd::kBlue);
    // Off at first, since game type 0 has just been selected; setHostControls decides again at the
    // end.
    respond(timeLimitField, false);
    addTo(*this, terrainText,
          new jxcTextBloo(record(294, 301, 128, 16, 0), "?", frontEnd::white(1), 0, jxcText::kNone,
                          true));
    addTo(*this, sizeText,
          new jxcTextBloo(record(432, 301, 128, 16, 0), "? x ?", frontEnd::white(1), 0,
                          jxcText::kNone, true));

    // The table comes first because the map combo is built over the names that go with it.
    // applySetup then settles selectedMapLevel, and refreshSlots reads that level's teams, so
    // these calls cannot change places.
    buildMapTable(lobbyPlayerCount);
    recreateMapCombo();
    // A joined machine chooses no row here: applySetup finds the row of the host's map.
    if (multIsHost && mapTableCount() > 0)
        mapCombo->setValue(0);
    applySetup();
    refreshSlots();
    setHostControls();
}

multSetupGame::~multSetupGame() {
    // The lines are copies owned by this dialog.
    for (char*& line : chatLines) {
        delete[] line;
        line = nullptr;
    }
    // leaving is set where command closes the lobby after a lost connection; the preview bitmap is
    // not released here in that case.
    if (leaving)
        leaving = false;
    else
        fence::releaseBitmap(kPreviewBitmap);
    forgetLevelPreviewBitmap();
}

void multSetupGame::createSlotControls() {
    for (int i = 0; i < kSlots; ++i) {
        slotRecord& s = slots[i];
        // Rows stand 16 apart from 112 down, so slot 3 is at 160.
        const float y = 112.0f + 16.0f * float(i);
        // The id carries the slot number: commandNotStarted subtracts kFirstSlotCombo to find the
        // slot that was clicked, so the ids must stay in one unbroken run.
        s.combo = new jxcComboBox(record(152, y, 0, 0, uint16_t(kFirstSlotCombo + i)),
                                  slotStateNames, frontEnd::white(1), true);
        // A slot's combo switches its state when clicked; it opens no list.
        s.combo->canOpen = false;
        s.combo->setColour(guiColourBlue);
        // Hidden and locked until refreshSlots knows whether the slot is open and who holds it.
        s.combo->shown = false;
        s.combo->setLocked(true);
        if (add(s.combo) < 0) {
            delete s.combo;
            s.combo = nullptr;
        }
        s.nameText = new jxcTextBloo(record(240, y, 0, 0, 0), "", frontEnd::white(1), 0,
                                     jxcText::kNone, true);
        s.nameText->shown = false;
        if (add(s.nameText) < 0) {
            delete s.nameText;
            s.nameText = nullptr;
        }
    }
}

// Removes the controls and marks the slots as not open, so in a skirmish the next refreshSlots
// treats the open ones as new and gives them to computer players.
void multSetupGame::deleteSlotControls() {
    for (slotRecord& s : slots) {
        if (s.combo)
            del(s.combo, true);
        if (s.nameText)
            del(s.nameText, true);
        s.combo = nullptr;
        s.nameText = nullptr;
        s.open = false;
    }
}

void multSetupGame::createSettingControls() {
    // The four settings stand in the right column, labelled to their left.
    constexpr float kX = 440.0f, kLabelOffset = 110.0f;
    // The entry fields share the id kField, so command tells them apart by pointer and not by id.
    addTo(*this, creditsField,
          new jxcEditableText(record(kX, 112, 0, 12, kField), "10000", frontEnd::white(1),
                              jxcEditableText::kDigits, 5));
    creditsField->setLabel(frontEnd::white(1), getString(kCreditsLabel), 0, int32_t(kLabelOffset),
                           0, false);
    creditsField->setColour(guiColourBlue);
    addTo(*this, unitsField,
          new jxcEditableText(record(kX, 136, 0, 12, kField), "100", frontEnd::white(1),
                              jxcEditableText::kDigits, 3));
    unitsField->setLabel(frontEnd::white(1), getString(kUnitsLabel), 0, int32_t(kLabelOffset), 0,
                         false);
    unitsField->setColour(guiColourBlue);
    // This combo and the difficulty combo have no branch of their own in commandNotStarted: on the
    // host, applySetup reads them at the next command and notices the change.
    addTo(*this, techCombo,
          new jxcComboBox(record(kX, 160, 0, 12, kSettingCombo), techNames, frontEnd::white(1),
                          true));
    techCombo->setValue(kDefaultTech);
    techCombo->setLabel(frontEnd::white(1), getString(kTechLabel), 0, int32_t(kLabelOffset), 0,
                        false);
    techCombo->setColour(guiColourBlue);
    addTo(*this, difficultyCombo,
          new jxcComboBox(record(kX, 184, 0, 12, kSettingCombo), difficultyNames,
                          frontEnd::white(1), true));
    difficultyCombo->setValue(kDefaultDifficulty);
    difficultyCombo->setLabel(frontEnd::white(1), getString(kDifficultyLabel), 0,
                              int32_t(kLabelOffset), 0, false);
    difficultyCombo->setColour(guiColourBlue);
}

// Needs buildMapTable first, since the new combo is built over mapNames. It has no chosen row yet,
// so the caller sets one or lets applySetup do so, and the loaded preview is dropped because it
// belonged to the old choice.
void multSetupGame::recreateMapCombo() {
    if (mapCombo)
        del(mapCombo, true);
    mapCombo = nullptr;
    addTo(*this, mapCombo,
          new jxcComboBox(record(269, 264, 0, 0, kMapCombo), mapNames, frontEnd::white(1), true));
    mapCombo->setLabel(frontEnd::white(1), getString(kMapLabel), 0, 50, 0, false);
    mapCombo->setColour(frontEnd::kBlue);
    forgetLevelPreviewBitmap();
    previewLoaded = false;
}

// ---- Small queries ----------------------------------------------------------------------------

bool multSetupGame::networked() const {
    // gameType alone is not enough: the network must also be in use and running. Much of the
    // dialog asks this before it touches the session or sends anything.
    return gameType != kSkirmish && networkGame && networkSystem().isInitialized();
}

// Null in a skirmish and also when the network knows no current session, so callers must test the
// result.
netCSession* multSetupGame::session() const {
    if (!networked())
        return nullptr;
    netCSystem& net = networkSystem();
    return net.getSessionInfo(net.getCurrentSession());
}

// Gives an index that can be used on mapTable as it is, or -1 when there is no combo, no choice,
// or a row past the end of the table.
int32_t multSetupGame::mapRow() const {
    const int32_t row = mapCombo ? mapCombo->getValue() : -1;
    return row >= 0 && row < mapTableCount() ? row : -1;
}

const char* multSetupGame::getTerrainText() const {
    return terrainText ? terrainText->text : "";
}

const char* multSetupGame::getSizeText() const {
    return sizeText ? sizeText->text : "";
}

const char* multSetupGame::getStatusText() const {
    return statusText ? statusText->text : "";
}

void multSetupGame::setStatus(const char* text) {
    if (statusText)
        statusText->setText(text);
}

void multSetupGame::selectPlayerCount(int32_t count) {
    const int32_t entry = countEntry(count);
    // An unknown count leaves the combo as it was. A count of 4 selects entry 2, the "4" of
    // kCountTexts.
    if (entry < 0) {
        trace("Warning : Could find %d players in translation list", int(count));
        return;
    }
    if (playerCountCombo)
        playerCountCombo->setValue(entry);
}

void multSetupGame::copySlotStates() {
    for (int i = 0; i < kSlots; ++i)
        skirmishSlotKinds[i] = slots[i].state;
}

// ---- Controls ---------------------------------------------------------------------------------

void multSetupGame::setHostControls() {
    const bool host = multIsHost;
    for (jxComponant* c :
         std::initializer_list<jxComponant*>{mapCombo, gameTypeCombo, playerCountCombo, techCombo,
                                             difficultyCombo, creditsField, unitsField})
        respond(c, host);
    // The time limit asks for more than the others: the host may change it just while the timed
    // game type is chosen.
    respond(timeLimitField, host && gameTypeCombo && gameTypeCombo->getValue() == kTimedGame);
    // A skirmish has no session to carry a name, so its field is closed even though the player
    // counts as host.
    respond(gameNameField, host && !oneHumanSwitch);
}

// Outside a network game the button is left as it is. The host must wait for a second human and
// for the others to be ready; a joined machine must have the host's map, which mapRow shows by a
// row of 0 or more.
void multSetupGame::updateOkButton() {
    if (!okButton || !networked())
        return;
    netCSystem& net = networkSystem();
    const bool grey =
        multIsHost ? net.getNumHumanPlayers() < 2 || !net.allPlayersReadyExceptMe() : mapRow() < 0;
    if (grey)
        okButton->state |= jxComponant::kDisabled;
    else if (!started)
        okButton->state &= ~jxComponant::kDisabled;
}

void multSetupGame::colourSlot(slotRecord& s) {
    if (!s.combo)
        return;
    // In a skirmish an open slot is enough for the open colours, while in a network game it needs
    // a named player too. An empty network slot therefore gets the first row and, being
    // switchable, the grey of 128; an open skirmish slot gets the blue.
    const bool open = s.open && (oneHumanSwitch || (s.present && !s.name.empty()));
    s.combo->setColour(kSlotColours[open ? 1 : 0][s.switchable ? 1 : 0]);
}

void multSetupGame::refreshSlots() {
    netCSystem& net = networkSystem();
    const bool net_ = networked();
    // An index outside the level list gives no level, and the slots' startValue is then 0.
    const levelData* level = selectedMapLevel >= 0 && selectedMapLevel < theJx.levels.count
                                 ? theJx.levels[selectedMapLevel]
                                 : nullptr;
    for (int i = 0; i < kSlots; ++i) {
        slotRecord& s = slots[i];
        // Kept before the slot is changed, to tell a slot that has just been opened from one whose
        // state the player may have chosen.
        const bool wasOpen = s.open;
        if (i < lobbyPlayerCount) {
            s.open = true;
            s.switchable = true;
            if (net_) {
                s.present = true;
                // Network players take the slots in the order of their index. A slot past the last
                // player, or one whose player is not human, is shown as a computer player without
                // a name.
                const netCPlayer* p = i < net.getNumPlayers() ? net.getPlayer(i) : nullptr;
                if (p && p->isHuman()) {
                    s.state = kHuman;
                    s.name = p->getName();
                    s.switchable = false;
                } else {
                    s.state = kComputer;
                    s.name.clear();
                }
            } else if (!wasOpen) {
                // A slot opened by the player count starts as a computer player's.
                s.state = kComputer;
                s.name.clear();
            }
            s.startValue = level ? level->slotTeam[i] : 0;
        } else {
            // Slots past the player count are emptied fully, so that a higher count later opens
            // them as new.
            s.open = s.switchable = s.present = false;
            s.state = kClosed;
            s.name.clear();
            s.startValue = 0;
        }
        char number[8];
        std::snprintf(number, sizeof number, "%d", i + 1);
        // A named slot shows its name as text and hides the combo; other open slots show the
        // combo. The slot number moves to the label of whichever one is visible.
        const bool named = s.open && s.present && !s.name.empty();
        if (s.combo) {
            s.combo->shown = s.open && !named;
            // toggleSlot does not ask who the host is: this lock is what keeps the slots from a
            // joined machine.
            s.combo->setLocked(!s.open || !multIsHost);
            s.combo->setLabel(frontEnd::white(1), named ? "" : number, 0, 16, 0, false);
            s.combo->setValue(s.state == kComputer ? 1 : 0);
            colourSlot(s);
        }
        if (s.nameText) {
            s.nameText->shown = named;
            s.nameText->setText(named ? s.name.c_str() : " ");
            s.nameText->setLabel(frontEnd::white(1), named ? number : "", 0, 16, 0, false);
        }
    }
    // One human: the first switchable open slot, unless the player chose another already.
    if (oneHumanSwitch) {
        int humans = 0;
        for (int i = 0; i < lobbyPlayerCount && i < kSlots; ++i)
            humans += slots[i].state == kHuman ? 1 : 0;
        // Exactly one human means that the player's choice still holds. With the human in slot 5
        // and the count lowered from 8 to 4, none is left among slots 0 to 3, so slot 0 becomes
        // the human one and the other three go to the computer.
        if (humans != 1) {
            bool given = false;
            for (int i = 0; i < lobbyPlayerCount && i < kSlots; ++i) {
                slotRecord& s = slots[i];
                const bool human = !given && s.switchable;
                given = given || human;
                s.state = human ? kHuman : kComputer;
                if (s.combo)
                    s.combo->setValue(human ? 0 : 1);
            }
        }
    }
    copySlotStates();
}

// In a skirmish a click moves the one human to this slot and gives the other open slots to the
// computer, so a click on the human's own slot changes nothing. Otherwise the click swaps this
// slot's state alone. A slot number out of range, a closed slot or one held by a network player is
// ignored.
void multSetupGame::toggleSlot(int32_t slot) {
    if (!validSlot(slot) || !slots[slot].open || !slots[slot].switchable)
        return;
    if (oneHumanSwitch) {
        for (int i = 0; i < kSlots; ++i) {
            slotRecord& s = slots[i];
            if (!s.open)
                continue;
            s.state = i == slot ? kHuman : kComputer;
            if (s.combo)
                s.combo->setValue(i == slot ? 0 : 1);
        }
    } else {
        slotRecord& s = slots[slot];
        s.state = s.state == kHuman ? kComputer : kHuman;
        if (s.combo)
            s.combo->setValue(s.state == kHuman ? 0 : 1);
    }
    copySlotStates();
}

// ---- The set-up -------------------------------------------------------------------------------

void multSetupGame::takeMapRow(int32_t row) {
    // Copies the chosen map's facts into the lobby's own state. A row below 0 means no map: the
    // size and terrain are cleared and selectedMapLevel goes to 0, which can also be the index of
    // a real level.
    if (row >= 0) {
        lobbyMapWidth = mapTable[row].width;
        lobbyMapHeight = mapTable[row].height;
        lobbyMapTerrain = mapTable[row].terrainName;
        selectedMapLevel = mapTable[row].levelIndex;
    } else {
        lobbyMapWidth = lobbyMapHeight = 0;
        lobbyMapTerrain.clear();
        selectedMapLevel = 0;
    }
}

void multSetupGame::showMapFacts() {
    const int32_t row = mapRow();
    // Remembered so that applySetup can tell whether the facts on the screen belong to the present
    // row.
    shownMapRow = row;
    if (terrainText)
        terrainText->setText(row >= 0 && !lobbyMapTerrain.empty() ? lobbyMapTerrain.c_str() : "?");
    char size[32];
    if (lobbyMapWidth == 0 || lobbyMapHeight == 0)
        std::snprintf(size, sizeof size, "? x ?");
    else
        std::snprintf(size, sizeof size, "%d x %d", int(lobbyMapWidth), int(lobbyMapHeight));
    if (sizeText)
        sizeText->setText(size);
    // The old picture goes even when no map is chosen, so no preview of an earlier map stays
    // behind.
    if (preview)
        del(preview, true);
    preview = nullptr;
    if (row < 0)
        return;
    const mapRecord& map = mapTable[row];
    const std::string file = map.fileName + ".tga";
    addTo(*this, preview,
          new jxcTexImageFilename(record(128, 239, 77, 79, kPreview), file.c_str()));
    // Done after the control is made, because the box is worked out from the size of its texture
    // as well as from the map's play area.
    if (preview)
        preview->setUV(previewTextureBox(map.playArea, previewTextureSize(*preview)));
}

void multSetupGame::applySetup() {
    netCSession* s = session();
    if (multIsHost) {
        const int32_t row = mapRow();
        const int32_t before = selectedMapLevel;
        takeMapRow(row);
        // The level alone does not show every change: no map and a map with level index 0 both
        // give 0, and then the row tells them apart.
        if (selectedMapLevel != before || row != shownMapRow)
            showMapFacts();
        // A skirmish ends here: its map facts are now shown, and there is nobody to send the rest
        // to.
        if (!s || row < 0)
            return;
        const netGameSetup& old = s->getSetupInfo();
        const uint8_t type = uint8_t(gameTypeCombo ? gameTypeCombo->getValue() : 0);
        const uint16_t credits = uint16_t(clampSetting(creditsField->getInt(), kMaxCredits));
        const uint16_t units = uint16_t(clampSetting(unitsField->getInt(), kMaxUnits));
        // The session holds the level and the combo the index, so entry 3 is sent as 4; the joined
        // machine takes the 1 off again.
        const uint8_t tech = uint8_t(techCombo->getValue() + 1);
        const uint8_t difficulty = uint8_t(difficultyCombo->getValue());
        // The field takes three digits but the session has one byte, so 300 is sent as 255 and
        // does not wrap round.
        const uint8_t limit = uint8_t(std::clamp(timeLimitField->getInt(), 0, 255));
        // The host comes through here at nearly each command, so the set-up is sent just when a
        // value differs. The comparison must stand before the setters, which change the session's
        // values.
        const bool changed = std::strcmp(old.mapName, mapTable[row].fileName.c_str()) != 0 ||
                             old.gameType != type || old.startCredits != credits ||
                             old.maxUnits != units || old.maxTech != tech ||
                             old.timeLimit != limit || old.difficulty != difficulty;
        if (!changed)
            return;
        s->setMapName(mapTable[row].fileName.c_str());
        s->setMapCRC(mapTable[row].crc);
        s->setGameType(type);
        s->setStartCredits(credits);
        s->setMaxUnits(units);
        s->setMaxTech(tech);
        // The low eight bits of the command count, so 300 commands give 44. It is left out of the
        // comparison above, because the count grows with each command and would make the set-up
        // look changed each time.
        s->setRandomOffset(uint8_t(callCount & 0xFF));
        s->setDifficulty(difficulty);
        s->setTimeLimit(limit);
        networkSystem().sendGameSetupInfo(false);
        return;
    }
    if (!s)
        return;
    // The host's values are outside input: each control takes only a value of its range.
    const netGameSetup& setup = s->getSetupInfo();
    if (gameNameField)
        gameNameField->setText(s->getGameName());
    if (setup.gameType < kGameTypes)
        gameTypeCombo->setValue(setup.gameType);
    creditsField->setInt(std::min<int32_t>(setup.startCredits, kMaxCredits));
    unitsField->setInt(std::min<int32_t>(setup.maxUnits, kMaxUnits));
    // The session counts tech levels from 1; a 0 or a level past the last leaves the combo where
    // it was.
    if (setup.maxTech >= 1 && setup.maxTech <= kTechLevels)
        techCombo->setValue(setup.maxTech - 1);
    if (setup.difficulty <= 2)
        difficultyCombo->setValue(setup.difficulty);
    timeLimitField->setInt(setup.timeLimit);
    respond(timeLimitField, false);
    // One byte longer than the session's array, so the name ends in a zero even if the host filled
    // the array to its last byte.
    char name[sizeof setup.mapName + 1] = {};
    std::memcpy(name, setup.mapName, sizeof setup.mapName);
    int32_t found = -1;
    // Name and CRC must both agree. A map with the right name but other contents counts as not
    // found, mapRow then gives -1, and updateOkButton keeps OK grey.
    for (int32_t i = 0; i < mapTableCount() && found < 0; ++i)
        if (mapTable[i].fileName == name && mapTable[i].crc == setup.mapCRC)
            found = i;
    takeMapRow(found);
    if (mapCombo)
        mapCombo->setValue(found);
    if (found < 0 && mapCombo)
        mapCombo->selected = -1;
    showMapFacts();
}

void multSetupGame::followHostsSession() {
    netCSession* s = session();
    if (!s)
        return;
    // The session uses 0 for no limit, but the lobby needs a real number of slots and takes 2.
    const int32_t count = s->getMaxPlayers() == 0 ? 2 : int32_t(s->getMaxPlayers());
    if (count == lobbyPlayerCount) {
        // With the count unchanged, just the game's name is compared here; other changes come in
        // through isUpdated in commandNotStarted.
        if (std::strcmp(gameNameField->getText(), s->getGameName()) != 0)
            applySetup();
    } else if (countEntry(count) >= 0) {
        // The count is set before the table is built for it, and the map is looked up after the
        // combo is new. A count that the lobby does not offer changes nothing.
        lobbyPlayerCount = count;
        buildMapTable(lobbyPlayerCount);
        selectPlayerCount(count);
        recreateMapCombo();
        applySetup();
        refreshSlots();
    }
}

void multSetupGame::updateSession() {
    netCSession* s = session();
    if (!s)
        return;
    netCSystem& net = networkSystem();
    // The limit goes into the session before updateHostedSession, so that the session is given out
    // with the new number.
    s->setMaxPlayers(uint32_t(lobbyPlayerCount));
    net.updateHostedSession();
    net.sendGameSetupInfo(false);
    net.sendPlayerInfo(false);
}

// ---- The chat ---------------------------------------------------------------------------------

void multSetupGame::addChatLine(const char* line) {
    // A full list loses its oldest line: that copy is freed, the others move down one place, and
    // the last place is cleared because its pointer now stands one place lower.
    if (chatLineCount == kChatLines) {
        delete[] chatLines[0];
        std::move(chatLines + 1, chatLines + kChatLines, chatLines);
        chatLines[--chatLineCount] = nullptr;
    }
    chatLines[chatLineCount++] = copyOf(line);
    // The null marks the end of the lines, so chatLines needs one place more than kChatLines.
    chatLines[chatLineCount] = nullptr;
    if (chatList)
        chatList->setLines(chatLines);
}

void multSetupGame::sendChat() {
    const char* text = chatEntry ? chatEntry->getText() : "";
    if (!networked() || !*text)
        return;
    netChatText chat{};
    chat.mask = kEveryone;
    copyText(chat.text, text, sizeof chat.text);
    // A message that could not be sent stays in the entry, so the player can try again; the entry
    // is cleared at the end, after sending has worked.
    if (networkSystem().sendChatMessage(chat) != npOk)
        return;
    // Shown as the others see it, under the name the session knows this player by.
    const netCPlayer* me = networkSystem().getMyPlayer();
    char line[64];
    std::snprintf(line, sizeof line, "%s > %s", me ? me->getName() : multPlayerName, chat.text);
    addChatLine(line);
    chatEntry->setText("");
}

// ---- The start --------------------------------------------------------------------------------

void multSetupGame::startGame() {
    // Reads the controls themselves, clamped once more, so that the globals hold the last values
    // even if no command has passed them on.
    lobbyStartCredits = clampSetting(creditsField->getInt(), kMaxCredits);
    lobbyMaxUnits = clampSetting(unitsField->getInt(), kMaxUnits);
    lobbyTechLevel = techCombo->getValue() + 1;
    // A combo without a choice can give -1, which is turned into entry 0.
    lobbyDifficulty = std::max(difficultyCombo->getValue(), int32_t(0));
    lobbyGameType = std::max(gameTypeCombo->getValue(), int32_t(0));
    lobbyTimeLimit = int64_t(timeLimitField->getInt());
    copySlotStates();
    if (gameType == kSkirmish || gameType == 2) {
        // Old names go first, in a skirmish too, where none are put in their place. In a network
        // game the copies are needed because the game reads them after the lobby is gone.
        freeLobbyPlayerNames();
        if (networked()) {
            netCSystem& net = networkSystem();
            for (int i = 0; i < net.getNumPlayers() && i < kSkirmishSlots; ++i) {
                const netCPlayer* p = net.getPlayer(i);
                lobbyPlayerNames[i] = copyOf(p ? p->getName() : "");
                lobbyPlayerColours[i] = p ? p->getColour() : 0;
            }
        }
    }
    lostFocus(kPointer, 0);
    const int32_t row = mapRow();
    if (row >= 0)
        cJxGamePlayers::startLevel(mapTable[row].levelIndex);
}

// ---- Commands ---------------------------------------------------------------------------------

void multSetupGame::draw(int32_t layer) {
    // Done before the controls are drawn, so the button shows the players' state of this frame.
    updateOkButton();
    multmenu::draw(layer);
}

int32_t multSetupGame::pressOk(jxComponant* componant) {
    componant->lostFocus(kPointer, 0);
    if (started || mapRow() < 0)
        return kNothing;
    if (gameType == kSkirmish) {
        // A skirmish has nobody to wait for and starts from the button itself; a network game just
        // marks this player ready here and starts from command.
        startGame();
        return kClose;
    }
    if (!networked())
        return kNothing;
    netCSystem& net = networkSystem();
    if (net.getNumHumanPlayers() < 2)
        return kNothing;
    netCPlayer* me = net.getMyPlayer();
    char text[128];
    if (multIsHost) {
        if (!net.allPlayersReadyExceptMe())
            return kNothing;
        int made = 0;
        // Fills the free places with computer players: with a count of 4 and two humans in the
        // session, two are made. If a name or a player cannot be made, the loop ends with fewer,
        // as it would otherwise go round without end.
        while (net.getNumPlayers() < lobbyPlayerCount) {
            char unique[64];
            if (!net.makeUniqueName("CPU", unique, sizeof unique) ||
                net.createPlayer(net.getCurrentSession(), unique) != npOk)
                break;
            ++made;
        }
        // command waits until all players are ready, and nobody else would set the computer
        // players so.
        for (int i = 0; i < net.getNumPlayers(); ++i)
            if (netCPlayer* p = net.getPlayer(i); p && !p->isHuman())
                p->setReady(true);
        netCError::report("Created %i CPU players", made);
        netCError::report("Sent player info");
        // Locked before updateSession, so that the session it gives out already carries the lock.
        if (netCSession* s = session())
            s->lock(true);
        updateSession();
        net.sendGameSetupInfo(true);
        // The host is marked ready after the set-up has been sent, because its being ready is what
        // lets command start the game.
        if (me)
            me->setReady(true);
        netCError::report("Set my player ready");
        net.sendPlayerInfo(true);
        netCError::report("Sent player info");
        std::snprintf(text, sizeof text, getString(kWaitingText), multPlayerName);
    } else {
        if (me)
            me->setReady(true);
        netCError::report("Set my player ready");
        net.sendPlayerReady(true);
        netCError::report("Sent my player ready");
        std::snprintf(text, sizeof text, getString(kReadyChat), multPlayerName);
    }
    netChatText chat{};
    chat.mask = kEveryone;
    copyText(chat.text, text, sizeof chat.text);
    // The player's own line is added by hand, as in sendChat, and just when the message went out.
    if (net.sendChatMessage(chat) == npOk)
        addChatLine(text);
    if (multIsHost)
        refreshSlots();
    setStatus(getString(kWaitingText));
    okButton->state |= jxComponant::kDisabled;
    return kNothing;
}

int32_t multSetupGame::pressBack(jxComponant* componant) {
    componant->lostFocus(kPointer, 0);
    if (networked()) {
        netCSystem& net = networkSystem();
        if (netCSystem::isLobbyLaunch()) {
            // When the program was started from an outside lobby there is no dialog to go back to,
            // so the main window is asked to close.
            winPostMessage(mainWindow, kCloseMessage, 0, 0);
            return kClose;
        }
        netCPlayer* me = net.getMyPlayer();
        // The first press on Back takes back a player's readiness and stays in the lobby; the next
        // one leaves the session.
        if (me && me->isReady()) {
            me->setReady(false);
            net.sendPlayerReady(false);
            okButton->state &= ~jxComponant::kDisabled;
            setStatus(getString(kNotReadyText));
            return kNothing;
        }
        net.closeMe();
    }
    theObjectDialog.closeAnimated(kDialogId);
    theObjectDialog.openDialog(returnDialogId, 0, frontEnd::kOpenDrawn, false);
    return kClose;
}

int32_t multSetupGame::commandNotStarted(int32_t message, jxComponant* componant, int32_t key,
                                         int32_t buttons) {
    netCSystem& net = networkSystem();
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    if (networked()) {
        // The host's controls are read at each command, which is how edits without a branch of
        // their own reach the others. A joined machine changes its controls just when the session
        // reports something new.
        if (multIsHost)
            applySetup();
        else if (session() && session()->isUpdated())
            applySetup();
    }
    if (message == kTimer) {
        if (networked())
            net.keepLobbyInStep();
        // Shows players who have come or gone since the last tick.
        refreshSlots();
        char line[1024];
        // Takes the waiting messages until none is left, so several that came within one period
        // are shown together.
        while (net.isInitialized() && net.getChatMessage(line, sizeof line))
            addChatLine(line);
        return kNothing;
    }
    if (message == kPress) {
        if (componant)
            componant->gainedFocus(kPointer, 0);
        return kNothing;
    }
    const uint16_t id =
        componant && componant->layout ? uint16_t(componant->layout->componantId) : 0;
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    if (id >= kFirstSlotCombo && id <= kLastSlotCombo) {
        toggleSlot(int32_t(id - kFirstSlotCombo));
        componant->lostFocus(kPointer, 0);
        if (networked())
            net.sendPlayerInfo(false);
        return kNothing;
    }
    if (id == kChatSend) {
        sendChat();
        return SecondaryCommandProc(message, componant, key, buttons);
    }
    if (id == kPlayerCountCombo && left && multIsHost) {
        componant->lostFocus(kPointer, 0);
        const int32_t entry = playerCountCombo->getValue();
        // An entry outside the table falls back to 2.
        lobbyPlayerCount = entry >= 0 && entry < int32_t(std::size(kLobbyPlayerCounts))
                               ? kLobbyPlayerCounts[entry]
                               : 2;
        // The new table makes the old rows worthless, so the combo is made again and put on the
        // first map. setHostControls must follow, since the new combo has not been opened or
        // closed for this player yet.
        buildMapTable(lobbyPlayerCount);
        recreateMapCombo();
        if (mapTableCount() > 0)
            mapCombo->setValue(0);
        setHostControls();
        applySetup();
        refreshSlots();
        if (networked())
            updateSession();
        return kNothing;
    }
    if (id == kMapCombo && left && multIsHost) {
        componant->lostFocus(kPointer, 0);
        // previewLoaded is cleared so that command loads the new map's picture when it is next
        // called, after applySetup has set selectedMapLevel.
        forgetLevelPreviewBitmap();
        previewLoaded = false;
        applySetup();
        refreshSlots();
        if (networked())
            updateSession();
        return kNothing;
    }
    if (id == kGameTypeCombo && left) {
        componant->lostFocus(kPointer, 0);
        // The time limit follows the choice at once; the type itself is sent by applySetup at the
        // next command.
        respond(timeLimitField, multIsHost && gameTypeCombo->getValue() == kTimedGame);
        return SecondaryCommandProc(message, componant, key, buttons);
    }
    if (id == frontEnd::kOkButton && left)
        return pressOk(componant);
    if (id == frontEnd::kBackButton && left)
        return pressBack(componant);
    if (left)
        componant->lostFocus(kPointer, 0);
    return SecondaryCommandProc(message, componant, key, buttons);
}

int32_t multSetupGame::command(int32_t message, jxComponant* componant, int32_t key,
                               int32_t buttons) {
    // Also the source of the random offset that applySetup puts into the session.
    ++callCount;
    netCSystem& net = networkSystem();
    // The network can make another machine the host while the lobby is open. The slots' locks and
    // the settings are then set anew for this player's new part.
    if (networked() && net.amIHost() != multIsHost) {
        multIsHost = net.amIHost();
        refreshSlots();
        setHostControls();
    }
    updateOkButton();

    if (message == kTextFinished) {
        if (componant == chatEntry) {
            sendChat();
        } else if (componant == gameNameField) {
            if (netCSession* s = session()) {
                s->setGameName(gameNameField->getText());
                updateSession();
            }
        } else if (componant == creditsField) {
            if (creditsField->getInt() > kMaxCredits)
                creditsField->setInt(kMaxCredits);
        } else if (componant == unitsField) {
            if (unitsField->getInt() > kMaxUnits)
                unitsField->setInt(kMaxUnits);
        } else if (componant == timeLimitField && gameTypeCombo->getValue() == kTimedGame) {
            if (netCSession* s = session()) {
                s->setTimeLimit(uint8_t(std::clamp(timeLimitField->getInt(), 0, 255)));
                updateSession();
            }
        }
        return kNothing;
    }

    copySlotStates();
    // A joined machine whose connection has failed goes back to the dialog it came from. This
    // stands before the work on the session below, which would have nothing left to follow.
    if (networked() && !multIsHost && net.dplayFail()) {
        net.closeMe();
        theObjectDialog.closeAnimated(kDialogId);
        theObjectDialog.openDialog(returnDialogId, 0, frontEnd::kOpenDrawn, false);
        leaving = true;
        return kClose;
    }
    // Loads the picture once for a chosen map; recreateMapCombo and the map combo's branch clear
    // the flag when the map changes.
    if (!previewLoaded) {
        loadLevelPreviewBitmap(selectedMapLevel);
        previewLoaded = true;
    }
    if (networked() && !multIsHost)
        followHostsSession();
    // With everyone ready, started is set and this same call goes on to startGame. A skirmish does
    // not come this way, since networked() is false there.
    if (networked() && net.allPlayersReady() && !started) {
        netCError::report("Game created");
        started = true;
    }
    if (!started)
        return commandNotStarted(message, componant, key, buttons);

    startGame();
    // Asked after startGame: a network game whose connection has failed opens the session list, or
    // closes the program if an outside lobby started it.
    if (!networked() || !net.dplayFail())
        return kClose;
    if (netCSystem::isLobbyLaunch()) {
        winPostMessage(mainWindow, kCloseMessage, 0, 0);
        return kClose;
    }
    net.closeMe();
    theObjectDialog.openDialog(kSessionList, 0, frontEnd::kOpenDrawn, false);
    leaving = true;
    return kClose;
}

namespace {

// The whole screen, from the dialog manager's factory.
jxcMenu* makeSetupLobby(int32_t) {
    return new multSetupGame(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// The initialiser registers the lobby under its dialog number at program start; the variable
// itself is not read.
[[maybe_unused]] const objectDialog::dialogMaker registeredSetupLobby =
    objectDialog::registerDialog(multSetupGame::kDialogId, makeSetupLobby);

} // namespace
