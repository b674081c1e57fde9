// The load-game screen: the saved games of the current profile, listed from its folder.
#include "gui/loadgamemenu.h"

#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "oxscript.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/loadrequest.h"
#include "shell/textstrings.h"
#include "sysfile.h"
#include "sysfind.h"

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

namespace {

// Builds a menu whose list mirrors the profile's save folder: the information files found there
// become entries of a title to show and a name to act on, and entry 0 is the heading. The list
// widget shows the same entries in the same order, so its selected line is also the index of the
// save. Load and Delete both start from that index and treat an entry with an empty name as no
// choice. Deleting rebuilds the entries and the widget together, which keeps the two in step.
constexpr int32_t kMainMenu = 16;
constexpr int32_t kLevelSelection = 18;
constexpr int32_t kInGameMenu = 24;
constexpr JXSTRING_TYPE kTitleText = 735;
constexpr JXSTRING_TYPE kLoadText = 736;
constexpr JXSTRING_TYPE kDeleteText = 16;
constexpr JXSTRING_TYPE kBackText = 737;
constexpr JXSTRING_TYPE kLoadQuestion = 273;
constexpr JXSTRING_TYPE kDeleteQuestion = 306;
constexpr JXSTRING_TYPE kYes = 58;
constexpr JXSTRING_TYPE kNo = 288;
constexpr const char* kInfoExtension = ".snf";
constexpr const char* kGameExtension = ".sjx";

// The save-information file's keywords ("qsnf_sym.h", prefix "qsnfID_", version 5): the root
// and the title.
constexpr int kSnfRoot = 0;
constexpr int kSnfTitle = 6;
constexpr int kSnfVersion = 5;

jxcMenu* makeLoadGame(int32_t) {
    return new loadGameMenu(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// The initialiser registers the maker at program start, so other screens can open this one by its
// id alone; nothing reads the variable.
[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(loadGameMenu::kDialogId, makeLoadGame);

// A missing componant or layout gives 0, which matches none of the handler's cases and so ends in
// its default.
uint16_t idOf(const jxComponant* c) {
    return c && c->layout ? uint16_t(c->layout->componantId) : 0;
}

bool endsWithIgnoringCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    // Keeps the subtraction below from wrapping. With "A.SNF" and ".snf" the sizes are 5 and 4, so
    // the comparison starts at index 1.
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

} // namespace

loadGameMenu::loadGameMenu(const dInfo& layout) : jxcMenu(layout) {
    frontEnd::setUpBackdrop(*this);
    add(new jxcTextBloo(frontEnd::titleRecord(5), getString(kTitleText), frontEnd::gold(FONT16), 0,
                        jxcText::kCentredX, false));
    add(new jxcPlasmaButton(frontEnd::record(224, 392, 48, 26, kLoadButton), getString(kLoadText),
                            labelStyleGold, labelStyleYellow));
    add(new jxcPlasmaButton(frontEnd::record(300, 392, 48, 26, kDeleteButton),
                            getString(kDeleteText), labelStyleGold, labelStyleYellow));
    add(new jxcPlasmaButton(frontEnd::record(376, 392, 48, 26, kBackButton), getString(kBackText),
                            labelStyleGold, labelStyleYellow));
    buildList();
}

loadGameMenu::~loadGameMenu() = default;

std::string loadGameMenu::saveFolder() {
    std::string folder = camPlayer::kSaveFolder;
    if (theJx.profile)
        theJx.profile->appendFolder(folder);
    return folder;
}

std::string loadGameMenu::readTitle(const char* path) {
    std::string title;
    // Quietly: without the header every save shows its file name.
    if (oxCScript::loadSymbols("qsnf_sym.h", "qsnfID_", kSnfVersion)) {
        // The script lives in this inner block so that it is destroyed, and its symbols unloaded,
        // before the engine's symbols are loaded again below.
        oxCScript s;
        // The order of the conditions is the order of reading: root symbol, then opening bracket.
        // The first mismatch leaves the title empty.
        if (s.openRead(path, true) && s.readTokenType() == oxTOKEN_SYMBOL &&
            s.readSymbol() == kSnfRoot && s.readTokenType() == oxTOKEN_OPEN) {
            // Entries of one parameter each, in any order; the title is symbol 6.
            for (oxTokenType t = s.readTokenType(); t == oxTOKEN_SYMBOL; t = s.readTokenType()) {
                // Other entries are stepped over whole, so that the next token read is the next
                // entry's symbol; if that fails, the title stays empty.
                if (s.readSymbol() != kSnfTitle) {
                    if (!s.stepOverParameterList())
                        break;
                    continue;
                }
                if (s.readTokenType() != oxTOKEN_OPEN || s.readTokenType() != oxTOKEN_STRING)
                    break;
                title = s.readString();
                break;
            }
        }
    }
    // Reached on every path, even when the header did not load, because the symbols loaded above
    // took the place of the engine's.
    loadEngineSymbols();
    return title;
}

std::vector<loadGameMenu::savedGame> loadGameMenu::listSavedGames() {
    std::vector<savedGame> out;
    savedGame heading;
    // Without a profile the heading is "[]", and the search below runs in the bare save folder.
    heading.line = std::string("[") + (theJx.profile ? theJx.profile->getName() : "") + "]";
    out.push_back(heading);
    const std::string folder = saveFolder();
    sys::FileSearch search;
    for (bool more = search.first((folder + "*" + kInfoExtension).c_str());
         more && out.size() <= size_t(kMaxSaves); more = search.next()) {
        // The ending is tested again here because the cut below removes four characters unseen:
        // "march.snf" has 9 and leaves "march".
        const std::string file = search.name();
        if (search.isDirectory() || !endsWithIgnoringCase(file, kInfoExtension))
            continue;
        savedGame save;
        save.name = file.substr(0, file.size() - std::strlen(kInfoExtension));
        // A file called just ".snf" would give an empty name and so pass for a heading.
        if (save.name.empty())
            continue;
        save.line = readTitle((folder + file).c_str());
        // A save without a title, or one that would read as a heading, shows its name.
        if (save.line.empty() || save.line[0] == '[')
            save.line = save.name;
        out.push_back(save);
    }
    return out;
}

void loadGameMenu::buildList() {
    // The old widget goes before the entries and line pointers it was built from are replaced.
    if (list)
        del(list, true);
    list = nullptr;
    saves = listSavedGames();
    // These pointers lead into the strings of saves, so saves must not change without rebuilding
    // them. A null ends the array.
    lines.clear();
    for (const savedGame& s : saves)
        lines.push_back(s.line.c_str());
    lines.push_back(nullptr);
    list = new jxcScrollableTextList(frontEnd::record(200, 128, 240, 130, kListId), lines.data(),
                                     frontEnd::white(FONT12), true);
    // A refused widget is still ours to delete. With the list null, selectedLine gives -1, and
    // Load and Delete then find no choice.
    if (add(list) < 0) {
        delete list;
        list = nullptr;
        return;
    }
    // The heading cannot be chosen: the first save is, when there is one.
    if (list->list)
        list->list->selected = saves.size() > 1 ? 1 : -1;
}

int32_t loadGameMenu::selectedLine() const {
    return list && list->list ? list->list->selected : -1;
}

void loadGameMenu::keepChoosable(int32_t previous) {
    const int32_t now = selectedLine();
    // A heading cannot be chosen: the previous line stays selected.
    if (now >= 0 && size_t(now) < saves.size() && saves[size_t(now)].name.empty() && list &&
        list->list)
        list->list->selected = previous;
}

int32_t loadGameMenu::command(int32_t message, jxComponant* componant, int32_t key,
                              int32_t buttons) {
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    // The press only gives the focus; the action waits for the release.
    if (message == kPress && left && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message != kRelease || !left || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    switch (idOf(componant)) {
    case kListId: {
        const int32_t previous = selectedLine();
        componant->lostFocus(kPointer, 0);
        keepChoosable(previous);
        return kNothing;
    }
    case kLoadButton:
        load(componant);
        return kNothing;
    case kDeleteButton:
        remove(componant);
        return kNothing;
    case kBackButton:
        // The focus is given up first, since the closing animation may destroy the menu and this
        // button with it.
        componant->lostFocus(kPointer, 0);
        theObjectDialog.closeAnimated(kDialogId);
        theObjectDialog.openDialog(kMainMenu, 0, frontEnd::kOpenDrawn, false);
        return kClose;
    default:
        return SecondaryCommandProc(message, componant, key, buttons);
    }
}

void loadGameMenu::load(jxComponant* button) {
    const int32_t line = selectedLine();
    const bool chosen =
        line >= 0 && size_t(line) < saves.size() && !saves[size_t(line)].name.empty();
    // The menu is inactive while the question is open, so every path that keeps it must activate
    // it again.
    theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
    const int32_t answer = ingameMessage::ask("Jx", getString(kLoadQuestion), getString(kYes),
                                              getString(kNo), nullptr);
    // Without a chosen save there is nothing to load: the yes changes nothing either.
    if (answer != 0 || !chosen) {
        theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
        button->lostFocus(kPointer, 0);
        return;
    }
    // The name is passed on before the dialogs close, because it belongs to this menu. After the
    // loop neither the menu nor the button may be touched.
    requestLoadGame(saves[size_t(line)].name.c_str());
    for (int32_t id : {kInGameMenu, kDialogId, kMainMenu, kLevelSelection})
        theObjectDialog.commandDialog(id, DIALOG_CLOSE);
}

void loadGameMenu::remove(jxComponant* button) {
    button->lostFocus(kPointer, 0);
    const int32_t line = selectedLine();
    // Unlike Load, no question is asked when nothing is chosen.
    if (line < 0 || size_t(line) >= saves.size() || saves[size_t(line)].name.empty())
        return;
    const savedGame chosen = saves[size_t(line)];
    // The question shows the title, while the files are found by name; the two differ when the
    // save has a title of its own.
    const std::string question = std::string(getString(kDeleteQuestion)) + chosen.line;
    theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
    const int32_t answer =
        ingameMessage::ask("Jx", question.c_str(), getString(kYes), getString(kNo), nullptr);
    if (answer == 0) {
        const std::string base = saveFolder() + chosen.name;
        sys::deleteFile((base + kGameExtension).c_str());
        sys::deleteFile((base + kInfoExtension).c_str());
        // The folder is read again whatever the deletions returned, so a save whose ".snf" is
        // still there stays listed. The selection returns to the first save.
        buildList();
    }
    theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
}
