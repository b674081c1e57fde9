// The keyboard handler's tick, its layout tables and the base class's (empty) slots; the game's
// bindings are in keybindings.cpp, the mouse camera in mousecamera.cpp.
#include "ingame/keys.h"

#include "gui/gameoptions.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "ingame/inputrecorder.h"
#include "ingame/kbx.h"
#include "netsystem.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/wininit.h"
#include "winevent.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

// Both the isPauseKey test and the wait that follows it in poll use this code, so the key that
// opens the pause dialog and the key waited on stay the same.
const int32_t keys::pauseScanCode = kScanP;
// Static, so it outlives the ticks and is shared by every handler object. It moves forward only
// when a dialog took the Backspace.
int64_t keys::lastBackspaceRepeat = 0;

namespace {

// The device sets the top bit of a key's state byte while the key is down, so held keys are tested
// with this mask and not by comparing the whole byte.
constexpr uint8_t kKeyDown = 0x80;
// Escape's question in a running network game, "Quit to the main menu?", and its answers: the
// in-game menu's (first Cancel, then OK).
constexpr JXSTRING_TYPE kLeaveQuestion = 527;
constexpr JXSTRING_TYPE kCancelText = 59;
// Handed to the question after the Cancel text, so picking it comes back as kAnswerB, the one
// answer that leaves the game.
constexpr JXSTRING_TYPE kOkText = 58;

using layoutTable = std::array<uint8_t, 256>;

// Four rows of the main block: scan codes 2..13, 16..27, 30..40 (with 41 and 43 after them) and
// 44..53; a byte 0 in a row gives no character. Rows are written as byte strings in
// Windows-1252, '\0' standing for "none".
struct layoutRows {
    // The rows are copied by fixed byte counts, never by string length, so a '\0' in the middle is
    // kept. A row must hold at least its stated count. When editing one, mind that a \x escape
    // swallows hex digits that follow it, and \0 swallows following octal digits.
    const char* digits; // 12 bytes: 2..13
    const char* top;    // 12 bytes: 16..27
    const char* middle; // 11 bytes: 30..40
    const char* bottom; // 10 bytes: 44..53
    uint8_t grave;      // 41
    uint8_t hash;       // 43
    uint8_t extra;      // 86, the key beside the left Shift
};

// Starts from all zeros, so a scan code that no row or fixed entry names gives no character. The
// ranges do not overlap, so the order of the steps does not matter.
layoutTable makeTable(const layoutRows& rows) {
    layoutTable t{};
    auto put = [&t](int first, const char* bytes, int count) {
        for (int i = 0; i < count; ++i)
            t[size_t(first + i)] = uint8_t(bytes[i]);
    };
    // Byte i of a row lands at first + i: with the French top row "azertyuiop^$", scan code 16
    // gives 'a' and 17 gives 'z'.
    put(2, rows.digits, 12);
    put(16, rows.top, 12);
    put(30, rows.middle, 11);
    put(44, rows.bottom, 10);
    t[41] = rows.grave;
    t[43] = rows.hash;
    t[86] = rows.extra;
    // The same in every table.
    t[1] = 0x1B;
    t[14] = 0x08;
    t[15] = 0x09;
    t[28] = 0x0D;
    t[57] = ' ';
    t[55] = '*';
    // The number pad, scan codes 71 to 83 in one run: 71 is '7', 74 is '-', 78 is '+', 82 is '0'
    // and 83 is '.'.
    put(71, "789-456+1230.", 13);
    return t;
}

// Memory order: UK [normal, Alt, Shift], then French, German, Italian, Spanish, Polish, each
// [normal, Shift, Alt].
std::array<layoutTable, keys::kLayoutTables> buildLayouts() {
    // Serves three places in the result: UK normal, UK Alt and Polish normal. A change here
    // changes all three.
    const layoutRows ukNormal{
        "1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./", '`', '#', '\\'};
    const layoutRows ukShift{
        "!\"\xA3$%^\0*()-+", "QWERTYUIOP[]", "ASDFGHJKL:\\", "ZXCVBNM<>?", 0xAC, '~', '|'};
    const layoutRows frNormal{"\0\xE9\"'(-\xE8_\xE7\xE0)=",
                              "azertyuiop^$",
                              "qsdfghjklm\xF9",
                              "wxcvbn,;:!",
                              0xB2,
                              '*',
                              '<'};
    const layoutRows frShift{
        "1234567890\xB0+", "AZERTYUIOP\xA8\xA3", "QSDFGHJKLM%", "WXCVBN?./\xA7", 0, 0xB5, '>'};
    // Mostly zeros: a key without an Alt character gives 0 and does not fall back to the normal
    // table.
    const layoutRows frAlt{"\0~#{[|`\\^@]}",
                           "\0\0\x80\0\0\0\0\0\0\0\0\xA4",
                           "\0\0\0\0\0\0\0\0\0\0\0",
                           "\0\0\0\0\0\0\0\0\0\0",
                           0,
                           0,
                           0};
    const layoutRows deNormal{
        "1234567890\xDF'", "qwertzuiop\xFC+", "asdfghjkl\xF6\xE4", "yxcvbnm,.-", '^', '#', '<'};
    const layoutRows deShift{
        "!\"\xA7$%&/()=?`", "QWERTZUIOP\xDC*", "ASDFGHJKL\xD6\xC4", "YXCVBNM;:_", 0xB0, '\'', '>'};
    const layoutRows deAlt{"\0\xB2\xB3\0\0\0{[]}\\\0",
                           "@\0\x80\0\0\0\0\0\0\0\0~",
                           "\0\0\0\0\0\0\0\0\0\0\0",
                           "\0\0\0\0\0\0\xB5\0\0\0",
                           0,
                           0,
                           '|'};
    const layoutRows itNormal{
        "1234567890'\xEC", "qwertyuiop\xE8+", "asdfghjkl\xF2\xE0", "zxcvbnm,.-", '\\', 0xF9, '<'};
    const layoutRows itShift{
        "!\"\xA3$%&/()=?^", "QWERTYUIOP\xE9*", "ASDFGHJKL\xE7\xB0", "ZXCVBNM;:_", '|', 0xA7, '>'};
    const layoutRows itAlt{"\0\0\0\0\0\0\0\0\0\0\0\0",
                           "\0\0\x80\0\0\0\0\0\0\0[]",
                           "\0\0\0\0\0\0\0\0\0@#",
                           "\0\0\0\0\0\0\0\0\0\0",
                           0,
                           0,
                           0};
    const layoutRows esNormal{
        "1234567890'\xA1", "qwertyuiop`+", "asdfghjkl\xF1\xB4", "zxcvbnm,.-", 0xBA, 0xE7, '<'};
    const layoutRows esShift{
        "!\"\xB7$%&/()=?\xBF", "QWERTYUIOP^*", "ASDFGHJKL\xD1\xA8", "ZXCVBNM;:_", 0xAA, 0xC7, '>'};
    const layoutRows esAlt{"|@#~\0\xAC\0\0\0\0\0\0",
                           "\0\0\x80\0\0\0\0\0\0\0[]",
                           "\0\0\0\0\0\0\0\0\0\0{",
                           "\0\0\0\0\0\0\0\0\0\0",
                           '\\',
                           '}',
                           0};
    const layoutRows plShift{
        "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"", "ZXCVBNM<>?", '~', '|', '|'};
    const layoutRows plAlt{
        "1234567890-=", "QWERTYUIOP[]", "ASDFGHJKL;'", "ZXCVBNM,./", '`', '\\', '\\'};
    // The position in this list is the index characterOf computes as block * 3 + table, so
    // reordering the entries means changing blockOf or the modifier choice too.
    return {makeTable(ukNormal), makeTable(ukNormal), makeTable(ukShift),  makeTable(frNormal),
            makeTable(frShift),  makeTable(frAlt),    makeTable(deNormal), makeTable(deShift),
            makeTable(deAlt),    makeTable(itNormal), makeTable(itShift),  makeTable(itAlt),
            makeTable(esNormal), makeTable(esShift),  makeTable(esAlt),    makeTable(ukNormal),
            makeTable(plShift),  makeTable(plAlt)};
}

// The tables are built on the first call and live until the program ends, so pointers handed out
// by keys::layoutTable stay valid.
const std::array<layoutTable, keys::kLayoutTables>& layouts() {
    static const std::array<layoutTable, keys::kLayoutTables> tables = buildLayouts();
    return tables;
}

// The block of a language: 1 French, 2 German, 3 Spanish, 4 Italian, 5 Polish, else UK.
int blockOf(int32_t language) {
    switch (language) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        // Spanish and Italian cross over here: language 3 is Spanish, but the tables hold Italian
        // as block 3 and Spanish as block 4.
        return 4;
    case 4:
        return 3;
    case 5:
        return 5;
    default:
        return 0;
    }
}

int32_t settingsLanguage() {
    // Without settings the language is 0, which blockOf turns into the UK block.
    const gameOptions* settings = cJx::getSettings();
    return settings ? settings->getLanguage() : 0;
}

// Does no range check. Callers pass a fixed scan code, or check the range first as isKeyDown does.
bool isHeld(int32_t scanCode) {
    return (keyState[scanCode] & kKeyDown) != 0;
}

// Game states in which typed keys run no command.
bool commandsOff() {
    // Asked only after a dialog has been offered the character, so typing into dialogs still works
    // in these states. The arrow and page keys that poll runs while held do not pass through this
    // test.
    return GAME_STATE == 3 || GAME_STATE == GAME_FRONTEND || GAME_STATE == GAME_PAUSED ||
           GAME_STATE == GAME_END_STATS;
}

// The window's queued events reach the devices (a wait for a key's release).
void pumpWindowEvents() {
    winEvent e;
    while (winPeekEvent(&e, true))
        theWininit.dispatch(e);
}

// The slots of the scan codes that run a command, in scan-code order.
using slotFunction = void (keys::*)();
// The slots are pointers to virtual methods, so a call through one runs the override of the actual
// object: &keys::keyF1 on a keysRelease runs keysRelease::keyF1.
struct commandKey {
    int32_t scanCode;
    slotFunction slot;
};
// Searched from the front for an equal scan code, so a second entry for the same code would never
// run. Escape is missing because runCommand handles it first; the arrow and page keys are missing
// because poll calls them on every tick they are held.
constexpr commandKey kCommandKeys[] = {
    {2, &keys::key1},        {3, &keys::key2},           {4, &keys::key3},
    {5, &keys::key4},        {6, &keys::key5},           {7, &keys::key6},
    {8, &keys::key7},        {9, &keys::key8},           {10, &keys::key9},
    {11, &keys::key0},       {15, &keys::keyTab},        {16, &keys::keyQ},
    {17, &keys::keyW},       {18, &keys::keyE},          {19, &keys::keyR},
    {20, &keys::keyT},       {21, &keys::keyY},          {22, &keys::keyU},
    {23, &keys::keyI},       {24, &keys::keyO},          {25, &keys::keyP},
    {28, &keys::keyEnter},   {30, &keys::keyA},          {31, &keys::keyS},
    {32, &keys::keyD},       {33, &keys::keyF},          {34, &keys::keyG},
    {35, &keys::keyH},       {36, &keys::keyJ},          {37, &keys::keyK},
    {38, &keys::keyL},       {41, &keys::keyGrave},      {44, &keys::keyZ},
    {45, &keys::keyX},       {46, &keys::keyC},          {47, &keys::keyV},
    {48, &keys::keyB},       {49, &keys::keyN},          {50, &keys::keyM},
    {51, &keys::keyComma},   {52, &keys::keyFullStop},   {55, &keys::keyPadMultiply},
    {57, &keys::keySpace},   {59, &keys::keyF1},         {60, &keys::keyF2},
    {61, &keys::keyF3},      {62, &keys::keyF4},         {63, &keys::keyF5},
    {64, &keys::keyF6},      {65, &keys::keyF7},         {66, &keys::keyF8},
    {67, &keys::keyF9},      {68, &keys::keyF10},        {71, &keys::keyPad7},
    {72, &keys::keyPad8},    {73, &keys::keyPad9},       {74, &keys::keyPadMinus},
    {75, &keys::keyPad4},    {76, &keys::keyPad5},       {77, &keys::keyPad6},
    {78, &keys::keyPadPlus}, {79, &keys::keyPad1},       {80, &keys::keyPad2},
    {81, &keys::keyPad3},    {83, &keys::keyPadDecimal}, {87, &keys::keyF11},
    {88, &keys::keyF12},     {181, &keys::keyPadDivide}, {199, &keys::keyHome},
};

} // namespace

keys::~keys() = default;

bool keys::developerKeys() {
    // Only the exact text "1" turns the keys on. An unset variable gives null, which must be
    // tested before strcmp. The environment is read anew on each call.
    const char* value = std::getenv("JX_DEVELOPER");
    return value && std::strcmp(value, "1") == 0;
}

bool keys::startDevice() {
    // The device's init reports failure with a nonzero value, hence the negation.
    return !keyboardDevice.init(64);
}

void keys::releaseDevice() {
    keyboardDevice.shutdown();
}

const uint8_t* keys::layoutTable(int32_t index) {
    if (index < 0 || index >= kLayoutTables)
        return nullptr;
    return layouts()[size_t(index)].data();
}

// Shift wins when both modifiers are held. Example: German (language 2), scan code 21 with Shift
// gives block 2, table 1, so index 7, and byte 5 of the row "QWERTZUIOP" is 'Z'. The same key in
// the UK tables gives 'Y'.
uint8_t keys::characterOf(int32_t scanCode, int32_t language, bool shiftHeld, bool altHeld) {
    if (scanCode < 0 || scanCode > 255)
        return 0;
    const int block = blockOf(language);
    // UK keeps [normal, Alt, Shift]; the others [normal, Shift, Alt].
    int table = 0;
    if (shiftHeld)
        table = block == 0 ? 2 : 1;
    else if (altHeld)
        table = block == 0 ? 1 : 2;
    return layouts()[size_t(block * 3 + table)][size_t(scanCode)];
}

bool keys::isKeyDown(int32_t scanCode) const {
    return scanCode >= 0 && scanCode <= 255 && isHeld(scanCode);
}

void keys::takeHeldKeys() {
    // Left and right keys are merged here; beginFrame keeps the sides apart. The bytes become
    // exactly 0 or 1, which isCtrl and isShift rely on when they compare with 1.
    ctrl = isHeld(kScanLeftCtrl) || isHeld(kScanRightCtrl);
    shift = isHeld(kScanLeftShift) || isHeld(kScanRightShift);
    alt = isHeld(kScanLeftAlt) || isHeld(kScanRightAlt);
    escapeHeld = isHeld(kScanEscape);
    space = isHeld(kScanSpace);
}

void keys::forgetLastChar() {}

// The parameter is unnamed and unused: both values do the same. The held-key bytes stay 0 only
// until the next poll, which sets them again for keys still down.
void keys::flushInput(bool) {
    // Drained event by event, as the device hands them out.
    while (keyboardDevice.pending(false) > 0 && keyboardDevice.next_key() != 0) {
    }
    keyboardDevice.clear();
    ctrl = shift = escapeHeld = space = alt = 0;
}

void keys::clearState() {
    flushInput(false);
}

// Blocks the tick until the key is up. The recorder is paused for the whole wait and resumed on
// both ways out of the loop, since a failed read breaks and does not return.
void keys::waitOutLiveKey(int32_t scanCode) {
    inputRecorder::setPaused(true);
    // Each read is a frame of the device; a failed read (device lost) ends the wait.
    while (isHeld(scanCode)) {
        // Must stay inside the loop: the release arrives as a window event, and the read after it
        // brings it into the key state that isHeld tests.
        pumpWindowEvents();
        if (keyboardDevice.read())
            break;
    }
    keyboardDevice.pending(true);
    inputRecorder::setPaused(false);
    // Drops what was pressed during the wait, so it does not run as commands on the next tick.
    keyboardDevice.clear();
}

// The order matters: the read refreshes the key state, takeHeldKeys derives the modifier bytes
// from it, and only then are buffered events turned into characters with those modifiers. Several
// branches end the tick early, and then the held arrow and page keys do not run.
void keys::poll() {
    ctrl = shift = escapeHeld = space = alt = 0;
    keyboardDevice.read();
    takeHeldKeys();
    beginFrame();

    // During a playback, a held Escape or pause key is handled here straight from the key state
    // and ends the tick. Escape is tested first, so it wins when both are held.
    if (inputRecorder::isPlaying()) {
        if (isHeld(kScanEscape)) {
            waitOutLiveKey(kScanEscape);
            escape();
            return;
        }
        if (isPauseKey()) {
            waitOutLiveKey(pauseScanCode);
            theObjectDialog.openDialog(DIALOG_PAUSE, 0, 21, false);
            return;
        }
    }

    // A held Backspace takes the whole tick: whether or not a character 8 is typed, no other event
    // is handled and no held key runs.
    if (isHeld(kScanBackspace)) {
        const int64_t now =
            GAME_STATE == GAME_RUNNING ? gameClock.getTime() : interfaceClock.getTime();
        // The gap must exceed 150 ms: after a repeat at 1000, a tick at 1150 does nothing and one
        // at 1151 types again. The time test comes first, so a dialog is not offered the character
        // too early.
        if (now - lastBackspaceRepeat > kBackspaceRepeat && theObjectDialog.typeChar(8)) {
            lastBackspaceRepeat = now;
            keyboardDevice.next_key();
            // The buffer is emptied because this press has already been typed; left there, its
            // event would type it again through handleEvent.
            keyboardDevice.clear();
        }
        return;
    }

    // A positive event is a key going down, a negative one the same key coming up, and 0 means
    // there is nothing to take.
    while (keyboardDevice.pending(false) > 0) {
        const int32_t event = keyboardDevice.next_key();
        if (event == 0)
            break;
        // Once a dialog has taken a character, the remaining events are dropped and the tick ends,
        // so keys meant for the dialog do not also move the camera.
        if (!handleEvent(event)) {
            keyboardDevice.clear();
            return;
        }
    }

    // These run from the key state, once per tick while held, not once per press. They are
    // separate tests, so Up and Left held together both run.
    if (isHeld(kScanUp))
        keyUp();
    if (isHeld(kScanLeft))
        keyLeft();
    if (isHeld(kScanRight))
        keyRight();
    if (isHeld(kScanDown))
        keyDown();
    if (isHeld(kScanPageUp))
        keyPageUp();
    if (isHeld(kScanPageDown))
        keyPageDown();
}

bool keys::handleEvent(int32_t event) {
    // The sign carries only the direction, so the tables and commands are looked up by the
    // absolute value.
    const int32_t scanCode = std::abs(event);
    // Recordings are outside data: a code beyond the key state types and runs nothing.
    if (scanCode > 255)
        return true;
    // The modifiers are those held at this tick's read, not at the moment the key went down.
    const uint8_t character = characterOf(scanCode, settingsLanguage(), shift != 0, alt != 0);
    // Releases are offered too, as negative characters: with UK tables and Shift held, event 30
    // offers 65 ('A') and event -30 offers -65. A character of 0 is never offered, so such a key
    // goes straight to the command test.
    if (character != 0 && theObjectDialog.typeChar(event > 0 ? character : -int32_t(character)))
        return false;
    // Only a press runs a command, and only if no dialog took its character. A code without a
    // command is simply passed over, as the result is not used.
    if (event > 0 && !commandsOff() && (!typingMode || passesTypingMode(scanCode)))
        runCommand(scanCode);
    return true;
}

bool keys::runCommand(int32_t scanCode) {
    // escape is not one of the virtual slots, so it is called directly and has no entry in the
    // table.
    if (scanCode == kScanEscape) {
        escape();
        return true;
    }
    for (const commandKey& key : kCommandKeys)
        if (key.scanCode == scanCode) {
            (this->*key.slot)();
            return true;
        }
    // Reached for codes such as 12 and 13, which type a character but have no slot.
    return false;
}

bool keys::passesTypingMode(int32_t scanCode) {
    switch (scanCode) {
    case kScanEscape:
    case kScanP:
    case kScanEnter:
    case kScanSpace:
    case 51: // comma
    case 52: // full stop
        return true;
    default:
        return false;
    }
}

void keys::askToLeaveNetworkGame() {
    // The game runs on while the question waits: the other machines do not stop for it.
    const int32_t answer = ingameMessage::ask(nullptr, getString(kLeaveQuestion),
                                              getString(kCancelText), getString(kOkText), nullptr);
    // A game that ended while the question waited has no one left to resign.
    if (answer == ingameMessage::kAnswerB && GAME_STATE == GAME_RUNNING && isNetworkGame())
        resignAndLeave();
}

void keys::escape() {
    // When called from the event loop in poll, this also drops the keys queued behind Escape.
    keyboardDevice.clear();
    // While the tracking camera runs, Escape goes no further here.
    if (isTrackingCamRunning())
        return;
    // A network game never reaches the in-game menu below: it asks while running, closes the
    // session on the way to the front end unless it was a lobby launch, and otherwise ignores the
    // key.
    if (isNetworkGame()) {
        if (GAME_STATE == GAME_RUNNING)
            askToLeaveNetworkGame();
        else if (GAME_STATE == GAME_TO_FRONTEND && !netCSystem::isLobbyLaunch()) {
            networkSystem().closeMe();
            pendingCommand = LEAVE_KEEP_SESSION;
        }
        return;
    }
    // Escape opens the menu only after more than 3000 ms of play: with a start at 5000, a press at
    // 8000 does nothing and one at 8001 opens it.
    if (GAME_STATE == GAME_RUNNING && !isEndCountdownRunning() &&
        gameClock.getTime() - playStartTime > 3000)
        pendingCommand = DIALOG_IN_GAME_MENU;
}

// ---- The base class's slots: nothing bound ----
void keys::keyUp() {}
// Empty bodies, not pure virtuals, so a derived handler overrides only what it binds. In
// keysRelease, keys such as D, I, Y, Z and Tab still land here, and runCommand returns true for
// them although nothing happens.
void keys::keyDown() {}
void keys::keyLeft() {}
void keys::keyRight() {}
void keys::keyHome() {}
void keys::keyPageUp() {}
void keys::keyPageDown() {}
void keys::mouseCamera(int32_t, int32_t, int32_t, bool, bool, bool) {}
bool keys::isCtrl() const {
    return ctrl == 1;
}
// False even while Alt is held; keysRelease overrides it. isAltDown is the one that reads the
// byte.
bool keys::isAlt() const {
    return false;
}
// keysRelease does not override this, so it is also the reset its mouse camera gets.
void keys::resetMouseCamera() {
    leftLatch = rightLatch = middleGrab = 0;
}
void keys::keyF1() {}
void keys::keyF2() {}
void keys::keyF3() {}
void keys::keyF4() {}
void keys::keyF5() {}
void keys::keyF6() {}
void keys::keyF7() {}
void keys::keyF8() {}
void keys::keyF9() {}
void keys::keyF10() {}
void keys::keyF11() {}
void keys::keyF12() {}
void keys::key1() {}
void keys::key2() {}
void keys::key3() {}
void keys::key4() {}
void keys::key5() {}
void keys::key6() {}
void keys::key7() {}
void keys::key8() {}
void keys::key9() {}
void keys::key0() {}
void keys::keyA() {}
void keys::keyB() {}
void keys::keyC() {}
void keys::keyD() {}
void keys::keyE() {}
void keys::keyF() {}
void keys::keyG() {}
void keys::keyH() {}
void keys::keyI() {}
void keys::keyJ() {}
void keys::keyK() {}
void keys::keyL() {}
void keys::keyM() {}
void keys::keyN() {}
void keys::keyO() {}
void keys::keyP() {}
void keys::keyQ() {}
void keys::keyR() {}
void keys::keyW() {}
void keys::keyS() {}
void keys::keyT() {}
void keys::keyU() {}
void keys::keyV() {}
void keys::keyX() {}
void keys::keyY() {}
void keys::keyZ() {}
void keys::keyFullStop() {}
void keys::keyComma() {}
void keys::keySpace() {}
void keys::keyEnter() {}
void keys::keyGrave() {}
void keys::keyTab() {}
void keys::keyPadMinus() {}
void keys::keyPadPlus() {}
void keys::keyPadMultiply() {}
void keys::keyPadDivide() {}
void keys::keyPad1() {}
void keys::keyPad2() {}
void keys::keyPad3() {}
void keys::keyPad4() {}
void keys::keyPad5() {}
void keys::keyPad6() {}
void keys::keyPad7() {}
void keys::keyPad8() {}
void keys::keyPad9() {}
void keys::keyPadDecimal() {}
bool keys::isShift() const {
    return shift == 1;
}
// True on every tick the key is held, while the keyP slot runs once per press event.
bool keys::isPauseKey() const {
    return isHeld(pauseScanCode);
}
void keys::beginFrame() {
    previousCtrl = ctrl;
    previousShift = shift;
    previousAlt = alt;
    // The sides come from the key state directly, since ctrl, shift and alt no longer tell left
    // from right.
    leftCtrl = isHeld(kScanLeftCtrl);
    rightCtrl = isHeld(kScanRightCtrl);
    leftShift = isHeld(kScanLeftShift);
    rightShift = isHeld(kScanRightShift);
    leftAlt = isHeld(kScanLeftAlt);
    rightAlt = isHeld(kScanRightAlt);
}
