// The in-game help (see ingamehelp.h).
#include "ingame/ingamehelp.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxcslider.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "ingame/ingameoptions.h"
#include "ingame/keys.h"
#include "ingame/userinterface.h"
#include "oxspinner.h"
#include "oxvector.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/shellutil.h"
#include "shell/textstrings.h"
#include "shell/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

// Builds the help dialog and refills it page by page. showPage turns a category and an entry into
// one index of the help table, and the type at that index selects the name, model, view and texts.
// Button releases reach showPage through command, while draw applies the view again on each call,
// so a change made with the arrow keys shows at once. The page position is static and reset by the
// constructor. The menu owns the text lines, so the list is emptied before they are freed.
int32_t inGameHelpMenu::currentCategory = 5;
int32_t inGameHelpMenu::currentEntry = 0;
int32_t inGameHelpMenu::currentIndex = 1;
// Indexed by help-table index, 1..49, and not by object type. The constructor clears it, so each
// new menu fetches its models again.
bool inGameHelpMenu::modelFetched[80] = {};

namespace {

using frontEnd::record;

// The help table: index 1..49 (0 unused).
constexpr int32_t kHelpTable[inGameHelpMenu::kHelpEntries + 1] = {
    0,  2,  9,  3,  8,  4,  5,  1,  6,  7,                  // 1..9: category 5
    16, 15, 11, 17, 13, 12, 10, 14, 19, 18,                 // 10..19: category 4
    20, 21, 22, 26, 24, 25,                                 // 20..25: category 2
    27, 29, 28, 30, 31,                                     // 26..30: category 3
    36, 35, 32, 33, 59, 46, 34, 47, 51, 48, 40, 38, 49, 44, // 31..44: category 0
    52, 54, 53, 56, 55,                                     // 45..49: category 1
};

// A run of consecutive help-table indices with the caption of its button. The run {31, 14} covers
// indices 31 to 44.
struct category {
    int32_t first;
    int32_t count;
    JXSTRING_TYPE caption;
};
// The row number is the category number, which is also the button's offset from
// kFirstCategoryButton. The runs together cover 1..49 without overlap, so a change to the help
// table's grouping must be matched here.
constexpr category kCategoryRuns[inGameHelpMenu::kCategories] = {
    {31, 14, 347}, {45, 5, 348}, {20, 6, 349}, {26, 5, 350}, {10, 10, 351}, {1, 9, 352},
};

// Unused places in texts are 0, which ends the reading early. Type 7 fills all ten and has no 0 at
// its end, so a reader must also stop at the array's size.
struct helpTexts {
    int32_t type;
    JXSTRING_TYPE texts[10];
};
constexpr helpTexts kHelpTexts[] = {
    {36, {593, 594, 595, 596}},
    {32, {597, 598}},
    {47, {599, 600}},
    {44, {601}},
    {35, {602}},
    {33, {603}},
    {34, {604}},
    {51, {605, 606, 607}},
    {59, {608}},
    {48, {609}},
    {49, {610}},
    {38, {611, 612, 613, 614, 615, 616}},
    {46, {617, 618}},
    {52, {622}},
    {54, {623}},
    {53, {624}},
    {56, {625}},
    {2, {626}},
    {3, {627}},
    {4, {628}},
    {5, {629, 630}},
    {1, {631}},
    {9, {632}},
    {8, {633, 634}},
    {6, {635, 636, 637, 638}},
    {7, {639, 640, 641, 642, 643, 644, 645, 646, 647, 648}},
    {16, {649}},
    {11, {650}},
    {12, {651}},
    {10, {652}},
    {13, {653}},
    {14, {654}},
    {15, {655}},
    {17, {656, 657}},
    {19, {658}},
    {18, {659}},
    {20, {660, 661}},
    {21, {662, 663}},
    {22, {664, 665, 666}},
    {24, {667, 668}},
    {25, {669, 670, 671, 672}},
    {26, {673, 674}},
    {27, {675}},
    {29, {676}},
    {28, {677, 678, 679, 680, 681}},
    {31, {682, 683}},
    {30, {684}},
    {40, {619}},
    {55, {620}},
};

// A null result means the type has no texts, and updatePage then leaves the list empty.
const helpTexts* textsOf(int32_t type) {
    for (const helpTexts& h : kHelpTexts)
        if (h.type == type)
            return &h;
    return nullptr;
}

constexpr JXSTRING_TYPE kCloseText = 58;
constexpr JXSTRING_TYPE kPreviousText = 17;
constexpr JXSTRING_TYPE kNextText = 18;
constexpr JXSTRING_TYPE kNameAtStart = 32;
constexpr float kWrapWidth = 222.0f;
constexpr int32_t kListFont = 0;
constexpr int32_t kWrapLines = 16;
constexpr int32_t kViewByScale = 3;
constexpr int32_t kOpenDrawn = 21;
constexpr int32_t kTeleporter = 44;
constexpr uint32_t kArmOption = 128;

// Gives 0 for a component without a layout. None of the ids that command looks for is 0, so such a
// component falls through to the default handling.
uint16_t idOf(const jxComponant* c) {
    return c && c->layout ? uint16_t(c->layout->componantId) : 0;
}

// A negative result from add means the menu did not take the widget, so it is deleted here. The
// caller gets null and has to test for it before using the widget.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

// With no local player the highest tech level counts, so types up to that level are shown
// unlocked.
int32_t localTechLevel() {
    const player* local = getLocalPlayer();
    return local ? local->getTechLevel() : objectInfo::getMaxTechLevel();
}

// Allocated with new[] because freeLines releases the lines with delete[].
char* copyOf(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The length of the diagonal of the type's model's box, the preview's own measure of a model (0
// while the model is not loaded). The help table's view distances were set for smaller models:
// nearer than this the camera stands inside a large one and shows a piece of it.
constexpr float kDiagonalMargin = 1.5f;
// In applyView a result of 0 loses against the table's distance in std::max, so a missing engine,
// type or model leaves that distance as it is.
float modelDiagonal(int32_t type) {
    if (!the3dEngine || type <= 0 || type >= C3dEngine::kModelSlots)
        return 0.0f;
    oxCNode* master = the3dEngine->database.getOriginal(the3dEngine->modelIds[type]);
    if (!master)
        return 0.0f;
    const oxCBox3d box = master->getBoundingBox();
    return (box.getMax() - box.getMin()).length();
}

// The teleporter's page shows its arms moving: the two spinners of the model's master copy,
// which the model view draws, between their raised and lowered angles.
void setTeleporterArmsGoing() {
    if (!the3dEngine)
        return;
    oxCNode* master = the3dEngine->database.getOriginal(the3dEngine->modelIds[kTeleporter]);
    if (!master)
        return;
    const struct {
        const char* pattern;
        float minimum, maximum;
    } arms[] = {{"s_arma*", 360.0f, 270.0f}, {"s_armb*", 90.0f, 0.0f}};
    for (const auto& arm : arms) {
        // The cast gives null both when no node matches and when the node is no spinner, so a
        // model without one of the arms still gets the other set.
        auto* spinner = dynamic_cast<oxCSpinner*>(nodeUtil::findNodeOrNull(master, arm.pattern));
        if (!spinner)
            continue;
        spinner->setMode(oxANIMATOR_FINISHED);
        spinner->setMinAngle(arm.minimum);
        spinner->setMaxAngle(arm.maximum);
        // The comparison is exact because the value is copied unchanged from the table above. It
        // picks out the "s_armb*" row, so changing that row's minimum means changing this test.
        if (arm.minimum == 90.0f)
            spinner->clearOption(kArmOption);
    }
}

} // namespace

int32_t inGameHelpMenu::typeAt(int32_t index) {
    return index >= 1 && index <= kHelpEntries ? kHelpTable[index] : 0;
}

// A category out of range takes the nearest one: 9 is read as 5, whose run starts at index 1.
int32_t inGameHelpMenu::firstIndex(int32_t c) {
    return kCategoryRuns[std::clamp(c, 0, kCategories - 1)].first;
}

int32_t inGameHelpMenu::entryCount(int32_t c) {
    return kCategoryRuns[std::clamp(c, 0, kCategories - 1)].count;
}

// A type at exactly the player's level is open: at level 3, a type of level 3 is shown and one of
// level 4 is locked.
bool inGameHelpMenu::isLocked(int32_t type) {
    return localTechLevel() < int32_t(objectInfo::getTechLevelOf(type));
}

// The widgets are made first and showPage comes last, since it writes into them. Each one may be
// null if the menu did not take it, and the other methods test for that.
inGameHelpMenu::inGameHelpMenu(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    std::fill(std::begin(modelFetched), std::end(modelFetched), false);
    currentCategory = 5;
    currentEntry = 0;
    currentIndex = firstIndex(5);
    const oxCColour textColour = profileTextColour();
    const auto button = [&](float x, float y, float w, uint16_t id, JXSTRING_TYPE text) {
        auto* b = addOrDrop(*this, new jxcPlasmaButton(record(x, y, w, 26, id), getString(text),
                                                       labelStyleGold, labelStyleYellow));
        if (b)
            b->setColour(textColour);
        return b;
    };
    button(184, 239, 72, kCloseButton, kCloseText);
    button(16, 239, 48, kPreviousButton, kPreviousText);
    button(128, 239, 48, kNextButton, kNextText);
    for (int32_t c = 0; c < kCategories; ++c) {
        // Category c sits at y 16 + 26 * c with id 1000 + c, so category 5 is at y 146 with id
        // 1005. command subtracts the same base to get the category back.
        categoryButtons[c] = button(184, 16.0f + 26.0f * float(c), 72,
                                    uint16_t(kFirstCategoryButton + c), kCategoryRuns[c].caption);
        // One open type is enough to keep the button enabled. This is worked out once, when the
        // menu is built.
        bool allLocked = true;
        for (int32_t i = 0; i < kCategoryRuns[c].count; ++i)
            allLocked = allLocked && isLocked(typeAt(kCategoryRuns[c].first + i));
        if (categoryButtons[c] && allLocked)
            categoryButtons[c]->state |= jxComponant::kDisabled;
    }
    // The widget is given counterText itself. updatePage later writes into that buffer and calls
    // only layout() on the widget, without setText.
    pageCounter =
        addOrDrop(*this, new jxcTextTest(record(76, 245.5f, 48, 26, kPageCounter), counterText,
                                         frontEnd::gold(1), 0, jxcText::kNone, false));
    if (pageCounter)
        pageCounter->setColour(textColour);
    modelView = addOrDrop(*this, new jxcModelImage(record(16, 16, 160, 160, kModelView), 0));
    if (modelView)
        modelView->setAngle(180.0f);
    name = addOrDrop(*this,
                     new jxcTextTest(record(16, 20, 160, 16, kNameText), getString(kNameAtStart),
                                     frontEnd::gold(1), 0, jxcText::kNone, true));
    if (name)
        name->setColour(textColour);
    textList =
        addOrDrop(*this, new jxcScrollableTextList(record(16, 176, 240, 54, kTextList), nullptr,
                                                   frontEnd::white(kListFont), false));
    if (textList) {
        textList->setColour(textColour);
        if (textList->slider)
            textList->slider->setValue(0);
    }
    showPage(5, 0);
}

inGameHelpMenu::~inGameHelpMenu() {
    // The list is deleted with the menu after this: it must not show freed lines meanwhile.
    if (textList && textList->list)
        textList->list->clear();
    freeLines();
}

// The list widget must be cleared before this, as it was given these pointers. Unused slots are
// null, for which delete[] does nothing, so all of them can be walked.
void inGameHelpMenu::freeLines() {
    for (char*& line : lines) {
        delete[] line;
        line = nullptr;
    }
    lineCount = 0;
}

// Moves to a page and refreshes all that depends on it. The three statics are set first, because
// applyView and updatePage read the page from them and take no arguments.
void inGameHelpMenu::showPage(int32_t c, int32_t entry) {
    c = std::clamp(c, 0, kCategories - 1);
    const int32_t count = kCategoryRuns[c].count;
    // The remainder of a negative number is negative in C++, hence the added count. With 9
    // entries, -1 gives -1 + 9 = 8, the last one, and 9 gives 0, the first.
    entry = ((entry % count) + count) % count;
    currentCategory = c;
    currentEntry = entry;
    currentIndex = kCategoryRuns[c].first + entry;
    const int32_t type = typeAt(currentIndex);
    const bool locked = isLocked(type);
    if (name) {
        // The range is tested before the table is read. A type without an entry shows a single
        // space as its name.
        const objectInfo* info = type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
        name->setText(locked ? "????"
                      : info ? getString(const_cast<objectInfo*>(info)->getTextString())
                             : " ");
        name->layout();
    }
    const int32_t model = locked ? kPlaceholderModel : type;
    trace("Setting model to %d", currentIndex);
    if (modelView) {
        // The model is set before its view. For a locked page the values below hold until the next
        // draw, where applyView sets the view of a locked type.
        modelView->setModelType(model, 1);
        if (locked) {
            modelView->setViewScale(kViewByScale, 6.0f);
            modelView->setOffset(0, 0, 0);
            modelView->setAngle(45.0f);
        } else {
            applyView();
        }
    }
    if (type == kTeleporter && !locked)
        setTeleporterArmsGoing();
    // The node is made only to load the model and is given back at once. The flag is set even if
    // no node came back, so the page does not try again while this menu lives.
    if (!modelFetched[currentIndex] && the3dEngine) {
        // Into the game's model cache once, so that the page's model is at hand.
        if (oxCNode* node = the3dEngine->createModel(0, 0, 0, model, oxCColour(0, 0, 0, 255)))
            the3dEngine->freeModel(node, 0);
        modelFetched[currentIndex] = true;
    }
    updatePage();
}

// Runs on each draw as well as on a page change, so a view set elsewhere on the model image is
// replaced at the next draw.
void inGameHelpMenu::applyView() {
    if (!modelView)
        return;
    const int32_t type = typeAt(currentIndex);
    if (isLocked(type)) {
        modelView->setViewScale(kViewByScale, 0.9f);
        modelView->setOffset(0, 0.2f, 0);
        modelView->setAngle(0);
        return;
    }
    oxCVector3d offset;
    float angle = 0;
    const float distance = getHelpModelView(type, offset, angle);
    // A distance of 0 leaves the model view's present settings alone. Otherwise the larger
    // distance wins: with 12 from the table and a diagonal of 10, 1.5 * 10 = 15 is used.
    if (distance != 0.0f) {
        // The whole model in view: never nearer than its box's diagonal, with room for the page's
        // tilt and offset.
        modelView->setViewScale(kViewByScale,
                                std::max(distance, kDiagonalMargin * modelDiagonal(type)));
        modelView->setOffset(offset.x, offset.y, offset.z);
        modelView->setAngle(angle);
    }
}

void inGameHelpMenu::updatePage() {
    // Entries count from 0 but are shown from 1, with two digits at least: entry 2 of category 0
    // reads "03/14".
    std::snprintf(counterText, sizeof counterText, "%.2d/%.2d", currentEntry + 1,
                  kCategoryRuns[currentCategory].count);
    if (pageCounter)
        pageCounter->layout();
    // The list lets go of the old lines before freeLines deletes them. This also happens for a
    // locked type, whose page then stays empty.
    if (textList && textList->list)
        textList->list->clear();
    if (textList && textList->slider)
        textList->slider->setValue(0);
    freeLines();
    const int32_t type = typeAt(currentIndex);
    const helpTexts* texts = textsOf(type);
    if (!texts || isLocked(type) || !textList)
        return;
    for (JXSTRING_TYPE number : texts->texts) {
        if (number == 0)
            break;
        const char* text = getString(number);
        char* wrapped[kWrapLines] = {};
        // wrapText fills the array with separate lines and returns how many it made. If it made
        // none, the whole text is copied as a single line, so that it is still shown and can be
        // freed like the others.
        int32_t made = wrapText(int32_t(kWrapWidth), kListFont, text, wrapped, kWrapLines);
        if (made == 0) {
            wrapped[0] = copyOf(text);
            made = 1;
        }
        for (int32_t i = 0; i < made; ++i) {
            // A page holds 40 lines; the rest of a longer page is left out.
            if (lineCount < kMaxLines) {
                // From here lines owns the text and the list is handed the same pointer. A line
                // that finds no room is deleted below, since nothing else would free it.
                lines[lineCount] = wrapped[i];
                textList->addLine(lines[lineCount]);
                ++lineCount;
            } else {
                delete[] wrapped[i];
            }
        }
    }
    trace("Added %d lines of text", lineCount);
}

void inGameHelpMenu::draw(int32_t layer) {
    // The clock's value is divided by 1000, so 2500 becomes a turn of 2.5. The turn depends on the
    // time alone and not on how often the menu is drawn.
    if (modelView)
        modelView->setTurn(float(interfaceClock.getTime()) / 1000.0f);
    const keys* keyboard = theJx.keyboard;
    if (keyboard) {
        const float factor = keyboard->isCtrlDown() ? 2.0f : 1.0f;
        const bool shift = keyboard->isShiftDown();
        const float left = keyboard->isKeyDown(kScanLeft) ? 1.0f : 0.0f;
        const float right = keyboard->isKeyDown(kScanRight) ? 1.0f : 0.0f;
        const float up = keyboard->isKeyDown(kScanUp) ? 1.0f : 0.0f;
        const float down = keyboard->isKeyDown(kScanDown) ? 1.0f : 0.0f;
        // The keys are read as held, so the view goes on changing with each draw. Opposite keys
        // pressed together pass this test but cancel out in the differences below.
        if (left + right + up + down > 0) {
            const int32_t type = typeAt(currentIndex);
            // Shift chooses which arguments the arrows feed: the second and the last with it, the
            // two between without it. Ctrl doubles the step, so Ctrl, Shift and right give 2 * 5 *
            // (1 - 0) = 10 for the last.
            if (shift)
                tuneHelpModelView(type, factor * 0.05f * (up - down), 0, 0,
                                  factor * 5.0f * (right - left));
            else
                tuneHelpModelView(type, 0, factor * 0.1f * (left - right),
                                  factor * 0.1f * (up - down), 0);
        }
    }
    // Comes after the tuning and before the base class draws, so a changed view is visible in the
    // same frame.
    applyView();
    jxcMenu::draw(layer);
}

int32_t inGameHelpMenu::command(int32_t message, jxComponant* componant, int32_t key,
                                int32_t buttons) {
    const uint16_t id = idOf(componant);
    if (message == kRelease && componant) {
        if (id >= kFirstCategoryButton && id < kFirstCategoryButton + kCategories) {
            showPage(id - kFirstCategoryButton, 0);
            return kNothing;
        }
        // The entry may become -1 or reach the count here; showPage wraps it, so paging stays
        // within the category.
        if (id == kPreviousButton || id == kNextButton) {
            showPage(currentCategory, currentEntry + (id == kNextButton ? 1 : -1));
            return kNothing;
        }
        // Closing needs the left button's bit, while the category and paging buttons above act on
        // a release whatever the buttons value is.
        if (id == kCloseButton && (buttons & 1) != 0) {
            componant->lostFocus(kPointer, 0);
            if (returnToGame)
                resumeGameFromMenu();
            else
                theObjectDialog.openDialog(kInGameMenu, 0, kOpenDrawn, false);
            return kClose;
        }
    }
    // A press only gives the component focus. The action waits for the release.
    if (message == kPress && componant && (buttons & 1) != 0) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

namespace {

jxcMenu* makeHelp(int32_t) {
    return new inGameHelpMenu(dInfo(160, 120, 280, 280, 4, 0, 0));
}

// The variable exists for its initializer, which registers the maker during static initialization.
// Nothing reads it afterwards, hence the attribute.
[[maybe_unused]] const objectDialog::dialogMaker registeredHelp =
    objectDialog::registerDialog(inGameHelpMenu::kDialogId, makeHelp);

} // namespace
