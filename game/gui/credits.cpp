// The credits screen: the reader of "credits.dat" and the rolling list it fills.
#include "gui/credits.h"

#include "gui/frontendstyle.h"
#include "gui/gameoptions.h"
#include "gui/jxcautoscrolltextlist.h"
#include "gui/jxcimage.h"
#include "gui/objectdialog.h"
#include "ingame/kbx.h"
#include "ingame/keys.h"
#include "oxscript.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

// Turns a credits script into rolling lines and leads back to the dialog named by this variable,
// which must be set before the roll ends or Escape is pressed. The constructor creates the list
// and then fills it: readCreditsFile parses the script into plain entries, and readCredits makes a
// line or picture of each. After that, draw watches for the end of the roll and command for
// Escape. The lines are allocated here and freed by the destructor, not by the list.
int32_t creditsReturnDialogId = 16;

namespace {

// Keywords of "qcmp_symbols.h" the credits use.
enum : int {
    // These numbers are compared with what readSymbol returns, so they must agree with the
    // campaign symbols loaded before the script is read.
    QCMP_CREDITS = 29,
    QCMP_LINE = 30,
    QCMP_PICTURE = 31,
};

constexpr int32_t kOpenDrawn = frontEnd::kOpenDrawn;
constexpr float kCentreX = 320.0f;
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

jxcMenu* makeCredits(int32_t) {
    return new unitLocator(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// The initialiser does the registration at program start; the variable itself is not read
// afterwards.
[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(unitLocator::kDialogId, makeCredits);

uint8_t channel(int32_t v) {
    // Clamped before narrowing: 300 becomes 255, where a bare cast would give 44.
    return uint8_t(std::clamp(v, 0, 255));
}

char* copyText(const char* text) {
    // The terminating zero is copied too. The array form of new is matched by delete[] in the
    // destructor.
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// "(" a string, then n numbers ")"; false when the list breaks that form.
bool readStringAndNumbers(oxCScript& s, char* text, size_t textSize, int32_t* out, int n) {
    if (s.readTokenType() != oxTOKEN_OPEN || s.readTokenType() != oxTOKEN_STRING)
        return false;
    // Cut to the caller's buffer. The "%s" keeps a percent sign in a credit from being read as a
    // format.
    std::snprintf(text, textSize, "%s", s.readString());
    for (int i = 0; i < n; ++i) {
        if (s.readTokenType() != oxTOKEN_NUMBER)
            return false;
        out[i] = s.readInt();
    }
    // A number too many is caught here, since the closing bracket must follow directly.
    return s.readTokenType() == oxTOKEN_CLOSE;
}

} // namespace

unitLocator::unitLocator(const dInfo& layout) : jxcMenu(layout) {
    // The rolling lines cover the screen: a dark backdrop, no 3-D frame.
    backgroundRed = backgroundGreen = backgroundBlue = 8;
    const textStyleParams styles[jxcAutoScrollTextList::kStyles] = {
        frontEnd::white(0), frontEnd::white(1), frontEnd::white(2), frontEnd::white(3),
        frontEnd::white(4)};
    list = new jxcAutoScrollTextList(frontEnd::record(0, -32, 640, 512, kListId), styles);
    if (add(list) < 0) {
        // A list that was not added has no other owner. With list null, readCredits, draw and the
        // destructor skip their work on it.
        delete list;
        list = nullptr;
    }
    readCredits();
}

unitLocator::~unitLocator() {
    // The lines are the screen's: their texts and pictures go with it.
    if (!list)
        return;
    for (int i = 0; i < list->lines.count; ++i) {
        creditLine* line = list->lines[i];
        delete[] line->text;
        delete line->image;
        delete line;
    }
    // The list outlives this body, so its count is emptied to keep it from reaching the freed
    // lines.
    list->lines.count = 0;
}

const char* unitLocator::fileName(int32_t language, char (&out)[32]) {
    std::snprintf(out, sizeof out, "credits.dat%s", languageSuffix(language));
    return out;
}

// The result indexes the five styles that the constructor hands to the list, so the two must
// change together. A size of 16, having no case, takes style 2.
int32_t unitLocator::styleOfSize(int32_t size) {
    switch (size) {
    case 8:
        return 0;
    case 12:
        return 1;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 2;
    }
}

bool readCreditsFile(const char* fileName, std::vector<creditEntry>& out) {
    // A script unloads the symbols when it goes: they are loaded for each file.
    if (!cJx::loadCampaignSymbols())
        return false;
    oxCScript s;
    if (!s.openRead(fileName, false))
        return true;
    // The tests run from left to right and each read moves the script on, so their order is the
    // grammar: keyword first, then the opening bracket.
    if (s.readTokenType() != oxTOKEN_SYMBOL || s.readSymbol() != QCMP_CREDITS ||
        s.readTokenType() != oxTOKEN_OPEN)
        return false;
    char text[oxCScript::kStringSize];
    for (;;) {
        const oxTokenType t = s.readTokenType();
        if (t == oxTOKEN_CLOSE)
            return true;
        // A script that ends before its closing bracket also fails here, with the entries read so
        // far left in out.
        if (t != oxTOKEN_SYMBOL)
            return false;
        int32_t v[5] = {};
        creditEntry entry;
        switch (s.readSymbol()) {
        case QCMP_LINE:
            // The numbers are the text size and four colour channels: 24 255 255 0 255 gives style
            // 3 with the channels 255, 255, 0, 255.
            if (!readStringAndNumbers(s, text, sizeof text, v, 5))
                return false;
            entry.text = text;
            entry.style = unitLocator::styleOfSize(v[0]);
            entry.colour = oxCColour(channel(v[1]), channel(v[2]), channel(v[3]), channel(v[4]));
            out.push_back(entry);
            break;
        case QCMP_PICTURE:
            if (!readStringAndNumbers(s, text, sizeof text, v, 2))
                return false;
            // A picture of no size, or larger than the screen, breaks the grammar.
            if (v[0] <= 0 || v[1] <= 0 || v[0] > kScreenWidth || v[1] > kScreenHeight)
                return false;
            entry.picture = true;
            entry.text = text;
            entry.width = v[0];
            entry.height = v[1];
            out.push_back(entry);
            break;
        default:
            // An unknown keyword is passed over with its parameters, so it does not stop the
            // entries after it from being read.
            if (!s.stepOverParameterList())
                return false;
            break;
        }
    }
}

bool unitLocator::readCredits() {
    if (!list)
        return false;
    char name[32];
    fileName(theJx.settings ? theJx.settings->getLanguage() : 0, name);
    std::vector<creditEntry> entries;
    // The result is kept until the end, so that entries read before a grammar error are still
    // shown.
    const bool ok = readCreditsFile(name, entries);
    for (const creditEntry& e : entries) {
        auto* line = new creditLine;
        if (e.picture) {
            // Half the width is taken from the centre: a picture 200 wide starts at 320 - 100 =
            // 220.
            const float w = float(e.width);
            auto* picture = new jxcTexImageFilename(
                frontEnd::record(kCentreX - w / 2.0f, 0, w, float(e.height), kPictureId),
                e.text.c_str());
            picture->setAlternate(1);
            line->image = picture;
        } else {
            // The entries vanish when this method returns, so the line needs a copy of its own.
            line->text = copyText(e.text.c_str());
            line->style = e.style;
            line->colour = e.colour;
        }
        list->addLine(line);
    }
    return ok;
}

void unitLocator::draw(int32_t layer) {
    // The end is checked before drawing, and the return skips the menu's drawing once the dialogs
    // have been switched.
    if (list && list->isFinished()) {
        theObjectDialog.commandDialog(kDialogId, DIALOG_CLOSE);
        theObjectDialog.openDialog(creditsReturnDialogId, 0, kOpenDrawn, false);
        return;
    }
    jxcMenu::draw(layer);
}

int32_t unitLocator::command(int32_t message, jxComponant* componant, int32_t key,
                             int32_t buttons) {
    // The high bit of the key's state means it is held down. Here the close is asked for through
    // the return value, whereas draw returns nothing and has to command it.
    if (message == kCharacter && (keyState[kScanEscape] & 0x80)) {
        theObjectDialog.openDialog(creditsReturnDialogId, 0, kOpenDrawn, false);
        return kClose;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}
