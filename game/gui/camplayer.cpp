// camPlayer: the campaign profile's file (reader, writer, the scrambled progress), its save and
// the recorded results, the listing of the profile files and the table of panel layouts.
#include "gui/camplayer.h"

#include "gui/gameoptions.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "ingame/mouse3d.h"
#include "oxfile.h"
#include "players/gameresults.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "sysatomic.h"
#include "sysfile.h"
#include "sysfind.h"
#include "syspath.h"

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

// Turns a campaign profile into a token script and back, and keeps the panel layouts that go with
// it. Reading walks nested bracketed lists through readToClose; writing mirrors it entry by entry,
// goes to a temporary file and is renamed over the old one. The layouts live in this one table
// outside the profile objects, and both the constructor and the destructor of camPlayer empty it,
// so even a short-lived profile clears it. save therefore settles progress and panels before it
// writes. The campaign keywords must be loaded while a script is read or written, and the engine's
// are loaded again afterwards.
panelLayout* panelLayouts[kPanelLayouts] = {};

namespace {

// Keywords of "qcmp_symbols.h".
enum : int {
    // These numbers must agree with the keyword table that loadCampaignSymbols loads, as the
    // readers switch on them and the writers pass them on. The panel names 14, 18 and 20 stand in
    // kPanelKeys instead.
    QCMP_PROFILE = 0,
    QCMP_NAME = 1,
    QCMP_PROGRESS = 2,
    QCMP_MISSIONS = 3,
    QCMP_PANELS = 5,
    QCMP_PANEL = 6,
    QCMP_KEY = 7,
    QCMP_POSITION = 9,
    QCMP_SIZE = 10,
    QCMP_MINIMISEDPOSITION = 11,
    QCMP_MINIMISED = 12,
    QCMP_TITLEBUTTON = 13,
    QCMP_STATE = 19,
    QCMP_CURRENTLEVEL = 21,
    QCMP_LEVEL = 22,
    QCMP_PANELCOLOUR = 23,
    QCMP_TEXTCOLOUR = 24,
    QCMP_DIFFICULTY = 25,
    QCMP_EASY = 26,
    QCMP_NORMAL = 27,
    QCMP_HARD = 28,
    QCMP_DESELECT = 32,
};

// The panels that keep a layout: their dialog and the key that names them in the file.
struct panelKey {
    int32_t dialogId;
    int32_t key;
};
constexpr panelKey kPanelKeys[] = {{47, 14}, {51, 18}, {52, 20}};
// The same key as dialog 51 has, and the one a new panelLayout starts with.
constexpr int32_t kDefaultKey = 18;
// Dialogs whose componants take the profile's text colour: the panels and the in-game graphics
// options.
constexpr int32_t kColouredDialogs[] = {47, 51, 52, 43};
// save takes this panel being open as the sign that the layouts should come from the screen and
// not from the file.
constexpr int32_t kMinimapPanel = 47;

// The room of a name's file and folder form: "..\savegames\<form>\<save name>" must stay within
// the 259 characters of a path.
constexpr size_t kMaxFileBase = 200;
// The ending differs from ".qcm", so a leftover is not listed as a profile and no profile's own
// file name can equal it.
constexpr const char* kTemporaryFile = "~profile.new";
constexpr const char* kProfilePattern = "*.qcm";

// The progress word: the level's 8 bits below a 24-bit image of them, turned and masked so that
// the stored number shows neither.
constexpr uint32_t kProgressMask = 0x5A3C9E71u;
// The turns shift by n and by 32 - n, so this has to stay within 1..31; a shift by 32 is
// undefined.
constexpr int kProgressTurn = 13;

// A multiplicative hash modulo 2^32 of which the upper 24 bits are kept. The + 1 gives level 0 a
// check other than zero. Level 1 gives 2 * 0x9E3779B1 = 0x3C6EF362 after the overflow, so
// 0x3C6EF3.
uint32_t progressCheck(uint32_t level) {
    return ((level + 1u) * 2654435761u >> 8) & 0xFFFFFFu;
}

uint32_t turnLeft(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

uint32_t turnRight(uint32_t v, int n) {
    return (v >> n) | (v << (32 - n));
}

// An unknown key gives 0, which openPanel refuses, so restorePanelLayout passes over such a
// record.
int32_t dialogOfKey(int32_t key) {
    for (const panelKey& p : kPanelKeys)
        if (p.key == key)
            return p.dialogId;
    return 0;
}

int32_t keyOfDialog(int32_t dialogId) {
    for (const panelKey& p : kPanelKeys)
        if (p.dialogId == dialogId)
            return p.key;
    return kDefaultKey;
}

// Null stands for a closed panel as well as for an id out of range. Id 0 counts as out of range
// because dialogOfKey uses it for "no dialog".
jxcMenu* openPanel(int32_t dialogId) {
    return dialogId > 0 && dialogId < objectDialog::kDialogs ? theObjectDialog.menus[dialogId]
                                                             : nullptr;
}

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}

// The entries of a block whose opening bracket was read, each to `entry` (false when it is
// malformed), up to the closing bracket; a token that is no symbol where an entry begins is
// malformed too.
template <class Entry> bool readToClose(oxCScript* s, Entry&& entry) {
    // The type is read before the value, and `entry` must consume its whole bracketed list: a
    // token left behind would be taken for the start of the next entry. The end of the text before
    // the bracket also fails here, being neither a symbol nor a close.
    for (;;) {
        const oxTokenType t = s->readTokenType();
        if (t == oxTOKEN_CLOSE)
            return true;
        if (t != oxTOKEN_SYMBOL || !entry(s->readSymbol()))
            return false;
    }
}

// "(" n numbers ")".
bool readNumbers(oxCScript* s, int32_t* out, int n) {
    // The count must match exactly: too few or too many numbers fail. `out` may be partly filled
    // by then, so callers read into scratch variables and take the values over after success.
    if (s->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (int i = 0; i < n; ++i) {
        if (s->readTokenType() != oxTOKEN_NUMBER)
            return false;
        out[i] = s->readInt();
    }
    return s->readTokenType() == oxTOKEN_CLOSE;
}

// Four numbers are required even when `opaque` is set; the fourth is then dropped for 255.
// Out-of-range parts are clamped, so 300 becomes 255 and -5 becomes 0.
bool readColour(oxCScript* s, oxCColour& out, bool opaque) {
    int32_t c[4] = {};
    if (!readNumbers(s, c, 4))
        return false;
    out = oxCColour(clampByte(c[0]), clampByte(c[1]), clampByte(c[2]),
                    opaque ? 255 : clampByte(c[3]));
    return true;
}

bool writeNumbers(oxCScript* s, int id, const int32_t* values, int n) {
    bool ok = s->writeSymbol(id) && s->writeBeginList();
    for (int i = 0; i < n; ++i)
        ok = ok && s->writeInt(values[i]);
    // The list is closed even after a failed write, and `ok` still carries the failure to the
    // caller.
    return s->writeEnd() && ok;
}

bool writeColour(oxCScript* s, int id, oxCColour c) {
    // Red, green, blue, alpha: the order readColour expects.
    const int32_t v[4] = {c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()};
    return writeNumbers(s, id, v, 4);
}

// One panel record of the file (symbol 6 read).
bool readPanel(oxCScript* s, panelLayout& p) {
    if (s->readTokenType() != oxTOKEN_OPEN)
        return false;
    return readToClose(s, [&](int id) {
        // Large enough for the longest list, the state words; the shorter entries use its first
        // places.
        int32_t v[panelLayout::kStateWords] = {};
        bool ok = true;
        switch (id) {
        case QCMP_KEY: {
            int symbol = 0;
            ok = s->readTokenType() == oxTOKEN_OPEN && s->readTokenType() == oxTOKEN_SYMBOL;
            symbol = s->readSymbol();
            ok = ok && s->readTokenType() == oxTOKEN_CLOSE;
            if (ok) {
                p.key = symbol;
                // The key is kept even when no dialog belongs to it, so a record with an unknown
                // key is written back under the same key.
                p.dialogId = dialogOfKey(symbol);
            }
            break;
        }
        case QCMP_POSITION:
            if ((ok = readNumbers(s, v, 2))) {
                p.x = v[0];
                p.z = v[1];
            }
            break;
        case QCMP_SIZE:
            if ((ok = readNumbers(s, v, 2))) {
                p.width = v[0];
                p.height = v[1];
            }
            break;
        case QCMP_MINIMISEDPOSITION:
            if ((ok = readNumbers(s, v, 2))) {
                p.minimisedX = v[0];
                p.minimisedZ = v[1];
            }
            break;
        case QCMP_MINIMISED:
            if ((ok = readNumbers(s, v, 1)))
                p.minimised = v[0] != 0;
            break;
        case QCMP_TITLEBUTTON:
            if ((ok = readNumbers(s, v, 1)))
                p.titleButton = v[0] != 0;
            break;
        case QCMP_STATE:
            if ((ok = readNumbers(s, v, panelLayout::kStateWords)))
                std::copy(v, v + panelLayout::kStateWords, p.panelState);
            break;
        default:
            ok = s->stepOverParameterList();
            break;
        }
        return ok;
    });
}

// The title and the dialog id are not written; the reader finds the dialog again from the key.
bool writePanel(oxCScript* s, const panelLayout& p) {
    bool ok = s->writeSymbol(QCMP_PANEL) && s->writeBegin();
    ok = ok && s->writeSymbolWithSymbol(QCMP_KEY, p.key);
    const int32_t position[2] = {p.x, p.z}, size[2] = {p.width, p.height},
                  minimisedAt[2] = {p.minimisedX, p.minimisedZ};
    ok = ok && writeNumbers(s, QCMP_POSITION, position, 2);
    ok = ok && writeNumbers(s, QCMP_SIZE, size, 2);
    ok = ok && writeNumbers(s, QCMP_MINIMISEDPOSITION, minimisedAt, 2);
    ok = ok && s->writeSymbolWithInt(QCMP_MINIMISED, p.minimised ? 1 : 0);
    ok = ok && s->writeSymbolWithInt(QCMP_TITLEBUTTON, p.titleButton ? 1 : 0);
    // 64 bits hold the sum of sixteen 32-bit words without overflow.
    int64_t sum = 0;
    for (int32_t w : p.panelState)
        sum += w;
    if (sum != 0)
        ok = ok && writeNumbers(s, QCMP_STATE, p.panelState, panelLayout::kStateWords);
    return s->writeEnd() && ok;
}

// The text form has no escapes for a double quote, a line feed or the byte 255.
void copyWritableName(char* to, const char* from, size_t size) {
    copyText(to, from ? from : "", size);
    for (char* c = to; *c; ++c) {
        // Plain char may be signed, and bytes from 128 up would then be negative and pass for
        // control characters. Each replacement is one byte for one, so the length stays as
        // copyText left it.
        const unsigned char u = static_cast<unsigned char>(*c);
        if (*c == '"')
            *c = '\'';
        else if (u < 32)
            *c = ' ';
        else if (u == 0xFF)
            *c = '?';
    }
}

std::vector<listedProfile>& moduleList() {
    static std::vector<listedProfile> list;
    return list;
}

// Destroying the listed profiles runs their destructors, so clearing a list that holds profiles
// also empties the panel table.
void freeList(std::vector<listedProfile>& list) {
    list.clear();
}

// The pointer belongs to the list and is good until the list is next filled or cleared.
const camPlayer* listed(int32_t index) {
    const std::vector<listedProfile>& list = moduleList();
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].profile.get() : nullptr;
}

} // namespace

void freePanelLayouts() {
    // The reference lets the place itself be set to null, so a second call finds nothing to
    // delete.
    for (panelLayout*& p : panelLayouts) {
        delete p;
        p = nullptr;
    }
}

// ---- The profile -----------------------------------------------------------------------------

camPlayer::camPlayer() {
    freePanelLayouts();
}

camPlayer::~camPlayer() {
    freePanelLayouts();
}

void camPlayer::setName(const char* text) {
    copyWritableName(name, text, sizeof name);
}

// Just the upper end is bounded. writeScript stores a value other than 0 and 2 as normal.
void camPlayer::setDifficulty(int32_t value) {
    difficulty = std::min(value, int32_t(2));
}

int32_t camPlayer::getBestScore(int32_t index) const {
    return index >= 0 && index < kLevels ? bestScore[index] : 0;
}

int32_t camPlayer::getTimesPlayed(int32_t index) const {
    return index >= 0 && index < kLevels ? timesPlayed[index] : 0;
}

std::string camPlayer::fileNameOf(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127)
            c = '_';
    }
    // Stops at the first character that is not a dot: "..ab" becomes "__ab", while "a.b" keeps its
    // dot.
    for (char& c : out) {
        if (c != '.')
            break;
        c = '_';
    }
    // The saved-games prefix takes 13 characters, this form up to 200 and the backslash 1,
    // together 214, which leaves 45 of the 259 for the name of a save.
    if (out.size() > kMaxFileBase)
        out.resize(kMaxFileBase);
    return out.empty() ? "_" : out;
}

std::string camPlayer::fileName() const {
    return fileNameOf(name) + kExtension;
}

void camPlayer::appendFolder(std::string& path) const {
    path += fileNameOf(name);
    path += '\\';
}

// Just the low 8 bits survive, so levels 0..255 come back unchanged. Level 1 gives the word
// 0x3C6EF301, masked 0x66526D70, turned left by 13 bits 0x4DAE0CCA.
int32_t camPlayer::scrambleProgress(int32_t level) {
    const uint32_t bits = uint32_t(level) & 0xFFu;
    const uint32_t word = (progressCheck(bits) << 8) | bits;
    return int32_t(turnLeft(word ^ kProgressMask, kProgressTurn));
}

// Undoes scrambleProgress in reverse order, turn first and mask second. A word whose upper 24 bits
// do not fit its level gives 1, the progress of a new profile.
int32_t camPlayer::checkProgress(int32_t stored) {
    const uint32_t word = turnRight(uint32_t(stored), kProgressTurn) ^ kProgressMask;
    const uint32_t bits = word & 0xFFu;
    return (word >> 8) == progressCheck(bits) ? int32_t(bits) : 1;
}

// ---- Reading and writing ---------------------------------------------------------------------

bool camPlayer::readScript(oxCScript* s) {
    // A failure shows its box; the reading goes on (and fails at the first symbol).
    cJx::loadCampaignSymbols();
    if (s->readTokenType() != oxTOKEN_SYMBOL || s->readSymbol() != QCMP_PROFILE ||
        s->readTokenType() != oxTOKEN_OPEN)
        return false;
    s->setUserPtr(this);
    return readToClose(s, [&](int id) {
        int32_t v[3] = {};
        bool ok = true;
        switch (id) {
        case QCMP_NAME:
            ok = s->readTokenType() == oxTOKEN_OPEN && s->readTokenType() == oxTOKEN_STRING;
            // The string is fetched after its token type has been confirmed; on another token the
            // name stays as it was.
            if (ok)
                setName(s->readString());
            ok = ok && s->readTokenType() == oxTOKEN_CLOSE;
            break;
        case QCMP_PROGRESS:
            if ((ok = readNumbers(s, v, 1)))
                levelReached = checkProgress(v[0]);
            break;
        case QCMP_MISSIONS:
            if ((ok = readNumbers(s, v, 1)))
                missionsPlayed = v[0];
            break;
        case QCMP_DIFFICULTY:
            ok = s->readTokenType() == oxTOKEN_OPEN && s->readTokenType() == oxTOKEN_SYMBOL;
            if (ok) {
                const int symbol = s->readSymbol();
                // A symbol other than easy and hard counts as normal, so an unexpected keyword
                // does not fail the file.
                difficulty = symbol == QCMP_EASY ? 0 : symbol == QCMP_HARD ? 2 : 1;
            }
            ok = ok && s->readTokenType() == oxTOKEN_CLOSE;
            break;
        case QCMP_DESELECT:
            // The file holds the switch inverted: 0 turns it on, and another number leaves it as
            // it is. It is not a member of the profile, so reading a profile for the list can set
            // it too.
            if ((ok = readNumbers(s, v, 1)) && v[0] == 0)
                deselectAfterOrderSwitch = 1;
            break;
        case QCMP_LEVEL:
            // A well-formed entry with an index outside 0..99 is ignored without failing the file.
            if ((ok = readNumbers(s, v, 3)) && v[0] >= 0 && v[0] < kLevels) {
                timesPlayed[v[0]] = v[1];
                bestScore[v[0]] = v[2];
            }
            break;
        case QCMP_CURRENTLEVEL:
            if ((ok = readNumbers(s, v, 1)))
                currentLevel = v[0];
            break;
        case QCMP_PANELS:
            ok = readPanels(s);
            break;
        default:
            ok = s->stepOverParameterList();
            break;
        }
        return ok;
    });
}

bool camPlayer::readPanels(oxCScript* s) {
    freePanelLayouts();
    if (s->readTokenType() != oxTOKEN_OPEN)
        return false;
    // Records take places from 0 in file order. The index therefore says nothing about the dialog;
    // use the record's dialogId to find it.
    int next = 0;
    return readToClose(s, [&](int id) {
        bool ok = true;
        switch (id) {
        case QCMP_PANELCOLOUR:
            ok = readColour(s, panelColour, false);
            break;
        case QCMP_TEXTCOLOUR:
            ok = readColour(s, textColour, true);
            break;
        case QCMP_PANEL: {
            auto* p = new panelLayout;
            ok = readPanel(s, *p);
            // Beyond the table's places a record is read and dropped.
            if (ok && next < kPanelLayouts)
                panelLayouts[next++] = p;
            else
                delete p;
            break;
        }
        default:
            ok = s->stepOverParameterList();
            break;
        }
        return ok;
    });
}

bool camPlayer::writeScript(oxCScript* s) {
    cJx::loadCampaignSymbols();
    // save sets the flag for the length of its own write; a write from create takes levelReached
    // as it stands.
    const int32_t progress = keepStoredProgress ? storedProgress : levelReached;
    bool ok = s->writeSymbol(QCMP_PROFILE) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(QCMP_NAME, name);
    ok = ok && s->writeSymbolWithInt(QCMP_PROGRESS, scrambleProgress(progress));
    ok = ok && s->writeSymbolWithInt(QCMP_MISSIONS, missionsPlayed);
    const int level = difficulty == 0 ? QCMP_EASY : difficulty == 2 ? QCMP_HARD : QCMP_NORMAL;
    ok = ok && s->writeSymbolWithSymbol(QCMP_DIFFICULTY, level);
    ok = ok && s->writeSymbolWithInt(QCMP_DESELECT, deselectAfterOrderSwitch ? 0 : 1);
    for (int i = 0; i < kLevels; ++i) {
        // Unplayed levels are left out, and the reader's zeros stand for them.
        if (timesPlayed[i] == 0)
            continue;
        const int32_t entry[3] = {i, timesPlayed[i], bestScore[i]};
        ok = ok && writeNumbers(s, QCMP_LEVEL, entry, 3);
    }
    // The value comes from the game's campaignLevel, whereas the member currentLevel holds what
    // was read or copied.
    ok = ok && s->writeSymbolWithInt(QCMP_CURRENTLEVEL, campaignLevel);
    ok = ok && writePanels(s);
    return s->writeEnd() && ok;
}

bool camPlayer::writePanels(oxCScript* s) {
    bool ok = s->writeSymbol(QCMP_PANELS) && s->writeBegin();
    ok = ok && writeColour(s, QCMP_PANELCOLOUR, panelColour);
    ok = ok && writeColour(s, QCMP_TEXTCOLOUR, textColour);
    // Empty places are skipped, so gaps in the table are closed up on the next reading.
    for (const panelLayout* p : panelLayouts)
        if (p)
            ok = ok && writePanel(s, *p);
    return s->writeEnd() && ok;
}

// ---- Saving ----------------------------------------------------------------------------------

void camPlayer::makeSaveFolder() const {
    std::string folder = kSaveFolder;
    appendFolder(folder);
    oxCFile::createDirectory(folder.c_str());
}

// Scans the file without building a camPlayer, whose constructor would empty the panel table. The
// first progress entry decides; reaching the closing bracket without one returns false.
bool camPlayer::readStoredProgress(int32_t& out) const {
    oxCScript script;
    if (!script.openRead(fileName().c_str(), true) || !cJx::loadCampaignSymbols())
        return false;
    if (script.readTokenType() != oxTOKEN_SYMBOL || script.readSymbol() != QCMP_PROFILE ||
        script.readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        if (script.readTokenType() != oxTOKEN_SYMBOL)
            return false;
        if (script.readSymbol() != QCMP_PROGRESS) {
            if (!script.stepOverParameterList())
                return false;
            continue;
        }
        int32_t word = 0;
        if (!readNumbers(&script, &word, 1))
            return false;
        // A value that fails the check is no stored progress at all here.
        const int32_t level = checkProgress(word);
        // Tells a genuine 1 from the fallback 1 of checkProgress. A stored 0 checks to 1, but the
        // image of 1 is 0x4DAE0CCA, so 0 is refused.
        if (scrambleProgress(level) != word)
            return false;
        out = level;
        return true;
    }
}

void camPlayer::keepFilePanels() {
    const oxCColour panel = panelColour, text = textColour;
    oxCScript script;
    if (script.openRead(fileName().c_str(), true)) {
        // Building the reader empties the table and its readPanels fills it from the file. The
        // result of the reading is not looked at: records read before a failure are kept.
        camPlayer* reader = new camPlayer;
        reader->readScript(&script);
        // The reader's destructor would free the table it filled.
        panelLayout* kept[kPanelLayouts];
        std::copy(std::begin(panelLayouts), std::end(panelLayouts), kept);
        // With the places nulled, the destructor finds nothing to free; ownership goes back to the
        // table with the copy after the delete.
        std::fill(std::begin(panelLayouts), std::end(panelLayouts), nullptr);
        delete reader;
        std::copy(std::begin(kept), std::end(kept), panelLayouts);
    } else {
        // Without a readable file there is no layout to keep, and the new file gets no panel
        // records.
        freePanelLayouts();
    }
    panelColour = panel;
    textColour = text;
}

bool camPlayer::writeFile() {
    const std::string file = fileName();
    std::string target;
    if (!sys::mapPath(file.c_str(), sys::PathUse::Write, target)) {
        trace("Coudlnt create campaign script for :%s", name);
        return false;
    }
    // Written whole beside the file, then renamed over it, the symbols loaded first: a failure
    // keeps the old file. The temporary name is short: a long profile name fills the path.
    const std::string temporary = target.substr(0, target.rfind('/') + 1) + kTemporaryFile;
    bool ok = false;
    {
        oxCScript script;
        ok = cJx::loadCampaignSymbols() && script.openWrite(temporary.c_str(), false) &&
             writeScript(&script);
        // Closed before the rename, which has to find the finished file.
        script.close();
    }
    ok = ok && sys::replaceFile(temporary.c_str(), file.c_str());
    if (!ok) {
        sys::deleteFile(temporary.c_str());
        trace("Coudlnt create campaign script for :%s", name);
    }
    // Writing needed the campaign keywords; the engine's are loaded again whether the write
    // succeeded or failed.
    loadEngineSymbols();
    return ok;
}

bool camPlayer::create() {
    makeSaveFolder();
    return writeFile();
}

bool camPlayer::save() {
    // Winning level 30 makes levelReached 31. The file then keeps its own value if that is at most
    // 30, and gets 30 if it has no valid one or a higher one.
    keepStoredProgress = levelReached > kLastCampaignLevel;
    if (keepStoredProgress) {
        int32_t stored = 0;
        storedProgress = readStoredProgress(stored) && stored <= kLastCampaignLevel
                             ? stored
                             : kLastCampaignLevel;
    }
    makeSaveFolder();
    // Both branches fill the table that writePanels writes, and keepFilePanels reads the old file,
    // so this must come before writeFile.
    if (openPanel(kMinimapPanel))
        capturePanelLayout();
    else
        keepFilePanels();
    const bool ok = writeFile();
    // Reset so that a later write outside save stores levelReached again.
    keepStoredProgress = false;
    return ok;
}

void camPlayer::recordMissionResult(bool won) {
    const playerResult* first = theGameResults.firstResult();
    const int32_t score = first ? first->getScore() : 0;
    // The pointer to the local score is used during the call and not stored; null says that the
    // results have no player.
    recordResult(theGameResults.getLevelNumber(), won, first ? &score : nullptr);
}

void camPlayer::recordResult(int32_t index, bool won, const int32_t* score) {
    if (index < 0 || index >= kLevels)
        return;
    ++missionsPlayed;
    ++timesPlayed[index];
    // Winning level 5 opens 6, and max keeps a replay of an early level from lowering the
    // progress. Indexes above 30 still count as plays and scores but open nothing.
    if (won && index <= kLastCampaignLevel)
        levelReached = std::max(levelReached, index + 1);
    // The counters and the progress above have already changed in memory at this point; without a
    // score they are not written to disk here.
    if (!score)
        return;
    bestScore[index] = std::max(bestScore[index], *score);
    save();
}

// ---- Panels ----------------------------------------------------------------------------------

void camPlayer::applyTextColour() {
    for (int32_t id : kColouredDialogs)
        if (jxcMenu* menu = openPanel(id))
            menu->setComponantsColour(textColour);
}

void camPlayer::restorePanelLayout() {
    for (const panelLayout* p : panelLayouts) {
        jxcMenu* menu = p ? openPanel(p->dialogId) : nullptr;
        if (!menu)
            continue;
        // The panel is opened first, then given both of its places, and the stored minimised state
        // comes last. The stored width and height are not applied.
        menu->setMinimised(false);
        menu->setPosition(objpos(float(p->x), 0.0f, float(p->z)));
        menu->setMinimisedPosition(objpos(float(p->minimisedX), 0.0f, float(p->minimisedZ)));
        menu->setMinimised(p->minimised);
        menu->setTitleToggled(p->titleButton);
        menu->setPanelState(p->panelState);
    }
    // Runs after the loop because it also covers dialog 43, which has no layout record, and panels
    // for which the table holds none.
    applyTextColour();
}

void camPlayer::capturePanelLayout() {
    freePanelLayouts();
    // At most one record per entry of kPanelKeys, three in all, so the table of 57 places needs no
    // bounds check here.
    int next = 0;
    for (const panelKey& k : kPanelKeys) {
        jxcMenu* menu = openPanel(k.dialogId);
        // A closed panel gets no record, so its former layout drops out of the table and out of
        // the next file written from it.
        if (!menu || !menu->layout)
            continue;
        auto* p = new panelLayout;
        p->key = keyOfDialog(k.dialogId);
        p->dialogId = k.dialogId;
        copyText(p->title, menu->getTitle(), sizeof p->title);
        // The conversion cuts the fraction towards zero: 120.7 is kept as 120 and -3.5 as -3.
        p->x = int32_t(menu->layout->position.x);
        p->z = int32_t(menu->layout->position.z);
        p->width = int32_t(menu->layout->size.x);
        p->height = int32_t(menu->layout->size.z);
        p->titleButton = menu->isTitleToggled();
        p->minimised = menu->isMinimised();
        objpos at;
        menu->getMinimisedPosition(at);
        p->minimisedX = int32_t(at.x);
        p->minimisedZ = int32_t(at.z);
        menu->getPanelState(p->panelState);
        panelLayouts[next++] = p;
    }
}

// ---- Listing ---------------------------------------------------------------------------------

int32_t camPlayer::countProfiles() {
    sys::FileSearch search;
    int32_t count = 0;
    for (bool more = search.first(kProfilePattern); more; more = search.next())
        if (!search.isDirectory())
            ++count;
    return count;
}

int32_t camPlayer::listProfiles(std::vector<listedProfile>& list) {
    freeList(list);
    // Counted separately from the reading, so the result can exceed the list's size: 40 files
    // return 40 with at most 32 listed.
    const int32_t count = countProfiles();
    sys::FileSearch search;
    // The limit is on profiles already read, so an unreadable file does not use up a place.
    for (bool more = search.first(kProfilePattern); more && list.size() < size_t(kMaxListed);
         more = search.next()) {
        if (search.isDirectory())
            continue;
        // Each new profile empties the panel table and reading may fill it again, so the current
        // layouts do not outlast a listing; the table ends up with what the last file left in it.
        auto profile = std::make_unique<camPlayer>();
        oxCScript script;
        if (!script.openRead(search.name(), true) || !profile->readScript(&script))
            continue;
        listedProfile entry;
        entry.displayName = profile->getName();
        entry.profile = std::move(profile);
        entry.fileName = search.name();
        list.push_back(std::move(entry));
    }
    // readScript loaded the campaign keywords for the files above.
    loadEngineSymbols();
    return count;
}

int32_t camPlayer::listProfiles() {
    return listProfiles(moduleList());
}

const std::vector<listedProfile>& camPlayer::getListedProfiles() {
    return moduleList();
}

void camPlayer::clearListedProfiles() {
    freeList(moduleList());
}

int32_t camPlayer::getLevelReached(int32_t index) {
    const camPlayer* p = listed(index);
    return p ? p->levelReached : 1;
}

int32_t camPlayer::getCurrentLevel(int32_t index) {
    const camPlayer* p = listed(index);
    return p ? p->currentLevel : 0;
}

// Reads the files anew on each call, replacing the module's list, so earlier indexes and profile
// pointers no longer hold. The index returned belongs to the new list; a null text gives -1.
int32_t camPlayer::findProfile(const char* text) {
    listProfiles();
    const std::vector<listedProfile>& list = moduleList();
    for (size_t i = 0; i < list.size(); ++i)
        if (text && sys::sameNameIgnoringCase(list[i].profile->getName(), text))
            return int32_t(i);
    return -1;
}

camPlayer* camPlayer::copyProfile(const camPlayer* from, camPlayer* to) {
    if (!from)
        return to;
    // A profile made here belongs to the caller, and constructing it empties the panel table.
    if (!to)
        to = new camPlayer;
    copyText(to->name, from->name, sizeof to->name);
    to->levelReached = from->levelReached;
    to->currentLevel = from->currentLevel;
    to->missionsPlayed = from->missionsPlayed;
    // The same upper bound as setDifficulty, since the fields are copied directly.
    to->difficulty = std::min(from->difficulty, int32_t(2));
    std::copy(std::begin(from->timesPlayed), std::end(from->timesPlayed), to->timesPlayed);
    std::copy(std::begin(from->bestScore), std::end(from->bestScore), to->bestScore);
    to->panelColour = from->panelColour;
    to->textColour = from->textColour;
    return to;
}

void camPlayer::copyProfile(int32_t index) {
    // An index without a profile gives a null source, and this profile then stays unchanged.
    copyProfile(listed(index), this);
}

bool camPlayer::createProfile(const char* text, bool clearDeselectSwitch) {
    camPlayer made;
    made.setName(text);
    made.levelReached = 1;
    made.difficulty = 1;
    // Cleared before create, so the first file already carries the new choice, written as 1.
    if (clearDeselectSwitch && gamePointer)
        deselectAfterOrderSwitch = 0;
    const bool written = made.create();
    // A heap copy is needed because `made` ends with this function while theJx.profile lives on.
    camPlayer* replaced = copyProfile(&made, nullptr);
    // The old profile's destructor empties the panel table, so the save below finds no layouts of
    // the former player in it.
    delete theJx.profile;
    theJx.profile = replaced;
    campaignDifficulty = replaced->getDifficulty();
    // save stands first so that it runs even when the first write failed; both must succeed for
    // true.
    return replaced->save() && written;
}
