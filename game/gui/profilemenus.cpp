// The profile list and the new-player screen (see profilemenus.h).
#include "gui/profilemenus.h"

#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "sysfile.h"
#include "winevent.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

// Builds two front-end screens and registers a maker for each, so the dialog manager can create
// them by id. The first lists the saved profiles and keeps its details and buttons in step with
// the chosen line. It loads the chosen profile into the campaign globals, deletes it after a
// question, or opens the second screen, which checks a typed name and creates a profile from it.
// Both rely on the profile list held by camPlayer and clear it when destroyed. Presses only give a
// widget focus; the actions run on release, and a screen change closes the current dialog before
// opening the next.
constexpr int32_t kMainMenu = 16;
constexpr int32_t kCampaign = 1;
constexpr int32_t kOpenRaised = 0x5;
constexpr int32_t kOpenToMainMenu = 0x804;
constexpr uint16_t kCancel = frontEnd::kBackButton;
constexpr JXSTRING_TYPE kYes = 58;
constexpr JXSTRING_TYPE kNo = 288;
constexpr int32_t kLabelFont = FONT12;
// The name field takes what a profile name shows in the list's width.
constexpr int32_t kNameLength = 24;

const oxCColour kValueColour(123, 148, 244, 255);

// Tests nothing but the left-button bit of the release. Without that bit a release runs no
// button's action and goes on to SecondaryCommandProc.
bool overIt(int32_t buttons) {
    return (buttons & frontEnd::kLeftButton) != 0;
}

// Gives 0 for a null component or one without a layout, so callers can switch on the result
// without checking first.
uint16_t idOf(const jxComponant* c) {
    return c && c->layout ? uint16_t(c->layout->componantId) : 0;
}

// Hands the widget to the menu, or deletes it when add reports failure with a negative result.
// Pointers kept from this call can therefore be null, which is why later code tests them before
// use.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

// Asks a question with the given dialog switched off, so it takes no input behind the message,
// then switches it on again. The callers take 0 as the yes answer and anything else as a refusal.
// The last argument picks the text of the second button.
int32_t ask(int32_t dialog, const std::string& text, JXSTRING_TYPE no) {
    theObjectDialog.commandDialog(dialog, DIALOG_DEACTIVATE);
    const int32_t answer =
        ingameMessage::ask("Jx", text.c_str(), getString(kYes), getString(no), nullptr);
    theObjectDialog.commandDialog(dialog, DIALOG_ACTIVATE);
    return answer;
}

// The maker's argument is ignored: each screen is laid out on the full 640 by 480 area from the
// origin. One template serves both classes because their constructors take the same layout.
template <class Menu> jxcMenu* makeScreen(int32_t) {
    return new Menu(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// Registration is a side effect of initialising these constants, which happens during static
// initialisation. Nothing reads them afterwards, hence the attribute.
[[maybe_unused]] const objectDialog::dialogMaker registeredList =
    objectDialog::registerDialog(resumeMenu::kDialogId, makeScreen<resumeMenu>);
[[maybe_unused]] const objectDialog::dialogMaker registeredNew =
    objectDialog::registerDialog(newPlayerMenu::kDialogId, makeScreen<newPlayerMenu>);

} // namespace

// ---- The profile list -----------------------------------------------------------------------

resumeMenu::resumeMenu(const dInfo& layout) : jxcMenu(layout) {
    openLargeFrame();
    enableFrameAnimation();
    backgroundRed = backgroundGreen = backgroundBlue = 8;
    backgroundBitmap = 0;
    addOrDrop(*this, new jxcTextBloo(frontEnd::titleRecord(5), getString(525),
                                     frontEnd::gold(FONT16), 0, jxcText::kCentredX, false));
    // Three overlapping outlines draw the table. The outer one spans y 146 to 304, the second
    // starts at x 320 and splits off the right column, and the third starts at y 176, leaving a
    // heading row 30 high. All three end at x 520 and y 304.
    frontEnd::addOutlinedPanel(*this, 120, 146, 400, 158);
    frontEnd::addOutlinedPanel(*this, 320, 146, 200, 158);
    frontEnd::addOutlinedPanel(*this, 120, 176, 400, 128);
    addOrDrop(*this, new jxcTextTest(frontEnd::record(120, 154, 192, 28, 5), getString(314),
                                     frontEnd::gold(kLabelFont), 0, jxcText::kCentredX, false));
    addOrDrop(*this, new jxcTextTest(frontEnd::record(312, 154, 192, 28, 5), getString(316),
                                     frontEnd::gold(kLabelFont), 0, jxcText::kCentredX, false));
    adviceLines[0] = getString(531);
    adviceLines[1] = getString(532);
    for (int i = 0; i < 2; ++i) {
        textStyleParams style = frontEnd::white(kLabelFont);
        style.colour = kValueColour;
        // The two values sit 16 apart, at y 180 and 196, with labels from strings 462 and 463.
        // They show a dash until refreshDetails fills them in.
        values[i] =
            addOrDrop(*this, new jxcTextBloo(frontEnd::record(420, 180.0f + 16.0f * i, 64, 24, 0),
                                             "-", style, 0, jxcText::kNone, true));
        if (values[i]) {
            values[i]->setLabel(frontEnd::white(kLabelFont), getString(JXSTRING_TYPE(462 + i)), 0,
                                96, 0, false);
            // The values are for display only, so the active bit is taken off.
            values[i]->state &= ~jxComponant::kActive;
        }
    }
    addOrDrop(*this, new jxcPlasmaButton(frontEnd::record(432, 392, 48, 26, kNewButton),
                                         getString(12), labelStyleGold, labelStyleYellow));
    deleteButton =
        addOrDrop(*this, new jxcPlasmaButton(frontEnd::record(296, 392, 48, 26, kDeleteButton),
                                             getString(16), labelStyleGold, labelStyleYellow));
    okButton = addOrDrop(*this, new jxcPlasmaButton(frontEnd::record(157, 392, 54, 26, kOkButton),
                                                    getString(frontEnd::kOkText), labelStyleGold,
                                                    labelStyleYellow));
    // The list is built and its line selected before refreshDetails runs, so the buttons and
    // values match the preselected profile from the start.
    buildList();
    // The current profile's line, by its exact name.
    const std::vector<listedProfile>& listed = camPlayer::getListedProfiles();
    if (theJx.profile && list && list->list)
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i].profile &&
                std::string(listed[i].profile->getName()) == theJx.profile->getName()) {
                // The index can be used directly as a line number because buildList adds the names
                // in the order of the listed profiles.
                list->list->selected = int32_t(i);
                break;
            }
    refreshDetails();
}

// The listed profiles are shared through camPlayer rather than owned by the menu. Indices and name
// pointers taken from them are of no use after this.
resumeMenu::~resumeMenu() {
    camPlayer::clearListedProfiles();
}

// Reads the profiles again and replaces the list widget. It serves both the constructor and a
// deletion, so an earlier widget may or may not exist.
void resumeMenu::buildList() {
    // The old widget goes first, since its lines point into the display names that listProfiles is
    // about to replace.
    if (list)
        del(list, true);
    list = nullptr;
    camPlayer::listProfiles();
    names.clear();
    for (const listedProfile& p : camPlayer::getListedProfiles())
        names.push_back(p.displayName.c_str());
    // A null pointer ends the array of lines: three profiles give four entries. The other pointers
    // refer to the display names themselves, so the listed profiles must stay unchanged while this
    // list is in use.
    names.push_back(nullptr);
    // The new widget shows profiles again, so refreshDetails may put the advice back if none were
    // found.
    showingAdvice = false;
    list = addOrDrop(*this,
                     new jxcScrollableTextList(frontEnd::record(120, 176, 192, 128, kNameList),
                                               names.data(), frontEnd::white(kLabelFont), true));
    if (list)
        list->setSelectionColour(frontEnd::kBlue);
}

int32_t resumeMenu::selectedProfile() const {
    const int32_t line = list && list->list ? list->list->selected : -1;
    const int32_t listed = int32_t(camPlayer::getListedProfiles().size());
    return !showingAdvice && line >= 0 && line < listed ? line : -1;
}

// Brings the buttons, the two values and the highlight into line with the selection. It can be
// called repeatedly, as command does after other messages, because it works everything out anew
// from the current line.
void resumeMenu::refreshDetails() {
    const int32_t chosen = selectedProfile();
    const std::vector<listedProfile>& listed = camPlayer::getListedProfiles();
    // The entry's profile can itself be null. That counts as nothing chosen: both buttons stop
    // responding and the values go back to dashes.
    const camPlayer* p = chosen >= 0 ? listed[size_t(chosen)].profile.get() : nullptr;
    frontEnd::respond(deleteButton, p != nullptr);
    frontEnd::respond(okButton, p != nullptr);
    // Sixteen characters hold a 32-bit number with room to spare: the longest, with its sign,
    // takes 11 and the terminator.
    char text[2][16] = {"-", "-"};
    if (p) {
        const int32_t reached = p->getLevelReached();
        // The level reached can lie beyond the last campaign level, so the number shown is capped
        // there. The stored value is not changed.
        std::snprintf(
            text[0], sizeof text[0], "%d",
            int(reached > camPlayer::kLastCampaignLevel ? camPlayer::kLastCampaignLevel : reached));
        std::snprintf(text[1], sizeof text[1], "%d", int(p->getMissionsPlayed()));
    }
    for (int i = 0; i < 2; ++i)
        if (values[i]) {
            values[i]->setText(text[i]);
            values[i]->layout();
        }
    if (!list || !list->list)
        return;
    // With no profile at all the list advises making one; profiles listed but none chosen
    // stay listed.
    if (listed.empty() && !showingAdvice) {
        // The flag keeps later refreshes from setting the same lines again. It also makes
        // selectedProfile answer -1, so a click on an advice line cannot pass for a profile.
        list->list->setLines(adviceLines);
        list->list->selected = -1;
        showingAdvice = true;
    }
    list->list->setHighlight(p != nullptr);
}

// Makes the selected profile the one in use and moves to the main menu. With nothing selected the
// button just loses its focus and the screen stays.
int32_t resumeMenu::choose(jxComponant* button) {
    const int32_t chosen = selectedProfile();
    button->lostFocus(kPointer, 0);
    if (chosen < 0)
        return kNothing;
    gameType = kCampaign;
    // The index refers to the listed profiles, which the destructor clears, so both levels and the
    // profile are taken before the dialog is closed.
    campaignLevelReached = camPlayer::getLevelReached(chosen);
    campaignLevel = camPlayer::getCurrentLevel(chosen);
    if (theJx.profile) {
        // Copies into the existing profile object, so other holders of that pointer see the new
        // contents. The difficulty is read after the copy, or it would be the previous player's.
        theJx.profile->copyProfile(chosen);
        // As at start-up, the chosen profile brings its own difficulty.
        campaignDifficulty = theJx.profile->getDifficulty();
    }
    theObjectDialog.closeAnimated(kDialogId);
    theObjectDialog.openDialog(kMainMenu, 0, kOpenToMainMenu, false);
    return kClose;
}

void resumeMenu::removeSelected(jxComponant* button) {
    button->lostFocus(kPointer, 0);
    const int32_t chosen = selectedProfile();
    if (chosen < 0)
        return;
    // This reference points into the listed profiles and is valid only until buildList reads them
    // again, so its names are used before that.
    const listedProfile& entry = camPlayer::getListedProfiles()[size_t(chosen)];
    const std::string question = std::string(getString(313)) + entry.displayName + "'";
    if (ask(kDialogId, question, kNo) != 0)
        return;
    // The question switched the dialog back on when it ended, so it is switched off again for the
    // deletion and the rebuilding. Both outcomes reach the matching activation at the end.
    theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
    // The profile in use is the deleted one when their files are the same: it is emptied, or a
    // later save would write the deleted profile back.
    const bool current = theJx.profile && camPlayer::fileNameOf(theJx.profile->getName()) ==
                                              camPlayer::fileNameOf(entry.displayName.c_str());
    if (sys::deleteFile(entry.fileName.c_str())) {
        if (current) {
            // A default profile is copied over the one in use, so the object stays in place and
            // the shared pointer remains valid.
            const camPlayer fresh;
            camPlayer::copyProfile(&fresh, theJx.profile);
        }
        buildList();
        refreshDetails();
    } else {
        // When the file could not be deleted, the list and the profile in use stay as they were.
        // The message has a single button and its answer is not needed.
        ingameMessage::ask("Jx", getString(315), getString(kYes), nullptr, nullptr);
    }
    theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
}

int32_t resumeMenu::askToQuit() {
    if (ask(kDialogId, getString(303), 59) != 0)
        return kNothing;
    // Quitting goes through the main window's message queue, so this handler returns before the
    // close message is dealt with.
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
    return kClose;
}

int32_t resumeMenu::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    if (message == kPress && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message == kRelease && componant && overIt(buttons)) {
        switch (idOf(componant)) {
        case kNewButton:
            componant->lostFocus(kPointer, 0);
            theObjectDialog.closeAnimated(kDialogId);
            theObjectDialog.openDialog(newPlayerMenu::kDialogId, 0, kOpenRaised, false);
            return kClose;
        case kOkButton:
            return choose(componant);
        case kDeleteButton: {
            // The address is kept so that, after the question, it can be compared with the menu
            // now registered under this id. If another or none is there, the handler returns
            // without passing the message on.
            jxcMenu* const self = this;
            removeSelected(componant);
            if (theObjectDialog.menus[kDialogId] != self)
                return kNothing;
            return SecondaryCommandProc(message, componant, key, buttons);
        }
        case kQuitEntry:
            return askToQuit();
        default:
            // A release on anything else, such as a line of the list, may have changed the
            // selection, so the details are refreshed at once.
            componant->lostFocus(kPointer, 0);
            refreshDetails();
            return kNothing;
        }
    }
    const int32_t result = SecondaryCommandProc(message, componant, key, buttons);
    // No refresh follows a close result, as the screen is on its way out, nor does one run while
    // the frame is still animating.
    if (result != kClose && isFrameAnimationDone())
        refreshDetails();
    return result;
}

// ---- The new player -------------------------------------------------------------------------

newPlayerMenu::newPlayerMenu(const dInfo& layout) : jxcMenu(layout) {
    frontEnd::setUpBackdrop(*this);
    addOrDrop(*this, new jxcTextBloo(frontEnd::titleRecord(5), getString(576),
                                     frontEnd::gold(FONT16), 0, jxcText::kCentredX, false));
    addOrDrop(*this, new jxcTextBloo(frontEnd::record(0, 130, 640, 16, 5), getString(310),
                                     frontEnd::white(kLabelFont), 0, jxcText::kCentredX, false));
    field = addOrDrop(
        *this, new jxcEditableText(frontEnd::record(256, 150, 128, 16, jxcEditableText::kFieldId),
                                   getString(728), frontEnd::white(kLabelFont),
                                   jxcEditableText::kLetters | jxcEditableText::kDigits |
                                       jxcEditableText::kSpace | jxcEditableText::kSymbols,
                                   kNameLength));
    if (field) {
        field->setColour(frontEnd::kBlue);
        field->setBackground(true);
        field->setBackgroundColour(frontEnd::kBlue);
        field->setBackgroundRect(-2, -2, 124, 20);
        // The screen is there to type a name: the field has the keyboard from the start.
        field->lostFocus(kPointer, 0);
    }
    addOrDrop(*this,
              new jxcPlasmaButton(frontEnd::record(222, 392, 52, 26, frontEnd::kOkButton),
                                  getString(frontEnd::kOkText), labelStyleGold, labelStyleYellow));
    addOrDrop(*this, new jxcPlasmaButton(frontEnd::record(360, 392, 64, 26, kCancel),
                                         getString(frontEnd::kBackText), labelStyleGold,
                                         labelStyleYellow));
}

newPlayerMenu::~newPlayerMenu() {
    camPlayer::clearListedProfiles();
}

// Returns true only once a profile has been created. A refused name or a declined question gives
// false, and the caller leaves the screen open for another try.
bool newPlayerMenu::makeProfile() {
    std::string name = field ? field->getText() : "";
    // A name is text, never a path: blank names and the folder names "." and ".." are refused.
    const size_t first = name.find_first_not_of(' ');
    // Cuts spaces from both ends but keeps those inside. Two spaces, "Al Bo" and one space give
    // first 2 and last 6, so 5 characters are kept. A name of spaces alone becomes empty.
    name = first == std::string::npos ? ""
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name.empty() || name == "." || name == "..") {
        ask(kDialogId, getString(738), 59);
        return false;
    }
    // The name of a listed profile in any case, or one whose file name is taken, asks first.
    camPlayer probe;
    // The probe is a temporary profile that only works out which file the name leads to. Different
    // names can then still be caught when they share a file.
    probe.setName(name.c_str());
    const bool exists =
        camPlayer::findProfile(name.c_str()) >= 0 || sys::pathExists(probe.fileName().c_str());
    // The question appears only when something would be replaced; a new name goes straight on to
    // creation.
    if (exists && ask(kDialogId, std::string(getString(312)) + name, kNo) != 0)
        return false;
    camPlayer::createProfile(name.c_str(), true);
    return true;
}

int32_t newPlayerMenu::command(int32_t message, jxComponant* componant, int32_t key,
                               int32_t buttons) {
    if (message == kPress && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message != kRelease || !componant || !overIt(buttons))
        return SecondaryCommandProc(message, componant, key, buttons);
    switch (idOf(componant)) {
    case frontEnd::kOkButton: {
        jxcMenu* const self = this;
        if (!makeProfile()) {
            // The button belongs to this menu, so it is touched only if the same menu is still
            // registered after the message or question.
            if (theObjectDialog.menus[kDialogId] == self)
                componant->lostFocus(kPointer, 0);
            return kNothing;
        }
        theObjectDialog.closeAnimated(kDialogId);
        gameType = kCampaign;
        // A new player starts with level 1 reached and the current level at 0, whatever an earlier
        // profile left in these globals.
        campaignLevelReached = 1;
        campaignLevel = 0;
        theObjectDialog.openDialog(kMainMenu, 0, frontEnd::kOpenDrawn, false);
        return kClose;
    }
    case kCancel:
        componant->lostFocus(kPointer, 0);
        theObjectDialog.closeAnimated(kDialogId);
        // Going back opens the list as a new dialog, whose constructor reads the profiles again.
        theObjectDialog.openDialog(resumeMenu::kDialogId, 0, frontEnd::kOpenDrawn, false);
        return kClose;
    case 1000:
        componant->lostFocus(kPointer, 0);
        return kNothing;
    default:
        return SecondaryCommandProc(message, componant, key, buttons);
    }
}
