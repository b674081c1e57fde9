// The level selection screen, the level filter that fills the level rows, and the level preview.
#include "gui/selectgame.h"

#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "mission/objectives.h"
#include "oxtexture.h"
#include "players/gameplayers.h"
#include "players/hiscores.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/shellutil.h"
#include "shell/textstrings.h"
#include "sysdebug.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "oxlockstep.h"

// The default is the main menu, the same number as SelectGameDialog::kMainMenu.
int32_t returnDialogId = 16;
int32_t nextDialogId = 0;
// One slot more than kLevelRows: buildLevelRows stops before it, so a full list of 100 rows still
// ends in null. A row's place here is also its place in levelRowIndex, which holds positions in
// theJx.levels, not level numbers.
char* levelRowNames[kLevelRows + 1] = {};
int32_t levelRowIndex[kLevelRows] = {};

namespace {

using frontEnd::record;

constexpr int32_t kSkirmish = 0;
constexpr int32_t kCampaign = 1;
constexpr int32_t kNetworkGame = 2;
// The GUI bitmap the preview loads into.
constexpr int32_t kPreviewBitmap = 101;
// The widest level name in font 1.
constexpr float kNameWidth = 48.0f * 8.0f - 12.0f;
constexpr int32_t kObjectiveWidth = 274;
constexpr int32_t kDefaultTextureSize = 128;
constexpr int32_t kListSound = 202;
constexpr int kFactSize = 64;

// Texts.
constexpr JXSTRING_TYPE kNetworkTitle = 19;
constexpr JXSTRING_TYPE kTitle = 524;
constexpr JXSTRING_TYPE kHighScoreLabel = 514;
constexpr JXSTRING_TYPE kBestScoreLabel = 518;
constexpr JXSTRING_TYPE kObjectivesHeading = 464;
constexpr JXSTRING_TYPE kDetailsHeading = 308;
constexpr JXSTRING_TYPE kLevelNumberFact = 465;
constexpr JXSTRING_TYPE kVersionFact = 466;
constexpr JXSTRING_TYPE kSizeFact = 467;
constexpr JXSTRING_TYPE kPlayersFact = 4;
constexpr JXSTRING_TYPE kTerrainFact = 5;

// The level whose preview GUI bitmap 101 holds (-1 none).
int32_t previewLevel = -1;

// The copy comes from new[] and belongs to the caller, who frees it with delete[]. The text must
// not be null.
char* copyOf(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The name cut a character at a time from its end until it fits.
std::string fittedName(const char* name) {
    // A null name counts as empty, and the loop also ends once nothing is left to cut. The limit
    // is 48 * 8 - 12 = 372, and a name measuring exactly that is kept whole.
    std::string text(name ? name : "");
    objsize size;
    while (!text.empty() && theGateway.measureText(text.c_str(), size, FONT12).x > kNameWidth)
        text.pop_back();
    return text;
}

const oxCColour kBlue = frontEnd::kBlue;

// The score texts are made only outside network games, so the pointer can be null when showLevel
// fills them in.
void setScoreText(jxcText* value, const char* text) {
    if (value)
        value->setText(text);
}

} // namespace

// ---- The level rows and the preview -----------------------------------------------------------

void freeLevelRows() {
    // Nulling each name makes a second call harmless. An index of 0 is also a real list position,
    // so only the name tells whether a row is in use.
    for (char*& name : levelRowNames) {
        delete[] name;
        name = nullptr;
    }
    for (int32_t& index : levelRowIndex)
        index = 0;
}

bool buildLevelRows(char** names, int32_t* indices) {
    int32_t rows = 0;
    const oxCList<levelData*>& levels = theJx.levels;
    // Rows are packed while i keeps the list position: if levels 0 and 2 pass the filter and level
    // 1 does not, indices begins 0, 2. Nothing is written after the last row, so the caller must
    // pass cleared arrays, both for the null end and so that no string already held there is lost.
    for (int32_t i = 0; i < levels.count && rows < kLevelRows; ++i) {
        const levelData* level = levels[i];
        if (!level || !level->valid)
            continue;
        if (gameType == kCampaign && level->maxPlayers != 1)
            continue;
        names[rows] = copyOf(fittedName(level->title).c_str());
        indices[rows] = i;
        ++rows;
    }
    return rows > 0;
}

void loadLevelPreviewBitmap(int32_t levelIndex) {
    if (levelIndex == -1 || levelIndex == previewLevel)
        return;
    // An index outside the list, or a level without a file name, leaves both the bitmap and
    // previewLevel as they were.
    const oxCList<levelData*>& levels = theJx.levels;
    if (levelIndex < 0 || levelIndex >= levels.count || !levels[levelIndex] ||
        !levels[levelIndex]->fileName)
        return;
    const std::string file = std::string(levels[levelIndex]->fileName) + ".tga";
    fence::loadBitmapFile(kPreviewBitmap, file.c_str(), 0);
    // From now on a call for the same level returns early, until forgetLevelPreviewBitmap resets
    // the number.
    previewLevel = levelIndex;
}

void forgetLevelPreviewBitmap() {
    previewLevel = -1;
}

oxCBox2d previewTextureBox(const oxCBox2d& area, int32_t size) {
    // Whole-number division: size 128 gives step 2, and 100 maps to 100 / 2 / 128 = 0.39, the same
    // as 100 / 256. Size 100 also gives step 2, but there 100 maps to 0.5. A size above 256, or of
    // 0 or less, gives step 0, and map then divides by 256 instead of by zero.
    const int32_t step = size > 0 ? 256 / size : 0;
    const auto map = [&](float c) {
        return step == 0 ? c / 256.0f : c / float(step) * (1.0f / float(size));
    };
    return oxCBox2d(map(area.getMin().x), map(area.getMin().y), map(area.getMax().x),
                    map(area.getMax().y));
}

int32_t previewTextureSize(jxcTexImageFilename& preview) {
    const oxCTexture* texture = preview.getTexture();
    // 1 stands for a missing texture, so that case and a reported size of 1 or less both end in
    // the default of 128.
    const int32_t size = texture ? texture->getPixelSize() : 1;
    return size > 1 ? size : kDefaultTextureSize;
}

// ---- The screen -------------------------------------------------------------------------------

template <class T> void SelectGameDialog::drop(T*& componant) {
    // The pointer is taken by reference and cleared, so a member can be dropped repeatedly and
    // tested for null afterwards.
    if (componant)
        del(componant, true);
    componant = nullptr;
}

SelectGameDialog::SelectGameDialog(const dInfo& layout) : jxcMenu(layout) {
    // The rows are globals and may still hold names from an earlier screen. In a network game they
    // stay empty, as only the other branch below builds the list.
    freeLevelRows();
    frontEnd::setUpBackdrop(*this);
    forgetLevelPreviewBitmap();
    if (the3dEngine)
        C3dEngine::setFrontEndSearchPaths();
    if (gameType == kNetworkGame) {
        add(new jxcTextBloo(frontEnd::titleRecord(0), getString(kNetworkTitle), frontEnd::white(2),
                            0, jxcText::kCentredX, false));
    } else {
        add(new jxcTextBloo(frontEnd::titleRecord(0), getString(kTitle), frontEnd::gold(2), 0,
                            jxcText::kCentredX, false));
        campaignLevel = 0;
        rebuildLevelList();
        highScore = new jxcTextBloo(record(256, 241, 24, 26, 0), " ", frontEnd::white(1), 0,
                                    jxcText::kNone, true);
        highScore->setLabel(frontEnd::white(1), getString(kHighScoreLabel), 0, 124, 0, false);
        add(highScore);
        bestScore = new jxcTextBloo(record(428, 241, 24, 26, 0), " ", frontEnd::white(1), 0,
                                    jxcText::kNone, true);
        bestScore->setLabel(frontEnd::white(1), getString(kBestScoreLabel), 0, 128, 0, false);
        add(bestScore);
    }
    add(new jxcPlasmaButton(record(157, 392, 54, 26, frontEnd::kOkButton),
                            getString(frontEnd::kOkText), labelStyleGold, labelStyleYellow));
    add(new jxcPlasmaButton(record(424, 392, 64, 26, frontEnd::kBackButton),
                            getString(frontEnd::kBackText), labelStyleGold, labelStyleYellow));
    add(new jxcTextTest(record(128, 144, 384, 130, 0), getString(kObjectivesHeading),
                        frontEnd::white(2), 0, jxcText::kNone, false));
    add(new jxcTextTest(record(128, 258, 384, 8, 0), getString(kDetailsHeading), frontEnd::white(2),
                        0, jxcText::kNone, false));
    frontEnd::addOutlinedPanel(*this, 128, 142, 384, 19);
    frontEnd::addOutlinedPanel(*this, 128, 237, 384, 19);
    frontEnd::addOutlinedPanel(*this, 128, 255, 384, 128);
    frontEnd::addOutlinedPanel(*this, 128, 255, 384, 21);
    if (gameType == kNetworkGame) {
        // No rows were built for a network game, so this finds no level and leaves the detail area
        // bare.
        showLevel(0);
    } else if (gameType == kCampaign && levelRowNames[0]) {
        // campaignLevelReached is compared with the list position, not the row: with rows at
        // positions 0, 2 and 5 and a value of 2, row 1 is chosen. Without a match the first row
        // is.
        int32_t row = 0;
        for (int32_t i = 0; i < kLevelRows && levelRowNames[i]; ++i) {
            if (levelRowIndex[i] == campaignLevelReached) {
                row = i;
                break;
            }
        }
        levelList->list->setValue(row);
        showLevel(row);
    } else {
        showLevel(0);
    }
}

SelectGameDialog::~SelectGameDialog() {
    fence::releaseBitmap(kPreviewBitmap);
    // The bitmap has just been released, so the noted level must go too; otherwise a later load of
    // the same level would return early and leave no picture.
    forgetLevelPreviewBitmap();
    freeObjectiveLines();
    freeFacts();
}

void SelectGameDialog::freeObjectiveLines() {
    for (char*& line : objectiveLines) {
        delete[] line;
        line = nullptr;
    }
}

void SelectGameDialog::freeFacts() {
    for (char*& fact : facts) {
        delete[] fact;
        fact = nullptr;
    }
}

void SelectGameDialog::rebuildLevelList() {
    // The global arrays are refilled in place, so the old names must be freed and nulled before
    // buildLevelRows writes over them.
    freeLevelRows();
    buildLevelRows(levelRowNames, levelRowIndex);
    drop(levelList);
    levelList = new jxcScrollableTextList(record(128, 160, 384, 78, kLevelList), levelRowNames,
                                          frontEnd::gold(1), true);
    levelList->setBackground(true);
    levelList->setBackgroundColour(kBlue);
    levelList->setColour(kBlue);
    if (levelList->list)
        levelList->list->setEventSound(kListSound, jxComponant::kGainedFocusEvent, 1);
    add(levelList);
}

const levelData* SelectGameDialog::levelOfRow(int32_t row) const {
    // Null covers the -1 of selectedRow as well as unused rows. The stored position is checked
    // against the level list again, since that list is read afresh on each call.
    if (row < 0 || row >= kLevelRows || !levelRowNames[row])
        return nullptr;
    const int32_t index = levelRowIndex[row];
    return index >= 0 && index < theJx.levels.count ? theJx.levels[index] : nullptr;
}

int32_t SelectGameDialog::selectedRow() const {
    return levelList && levelList->list ? levelList->list->selected : -1;
}

void SelectGameDialog::showLevel(int32_t row) {
    // The preview goes first, so row -1 leaves the other details standing. A row without a level
    // loses its objectives list too, while the scores and facts keep their last contents.
    drop(preview);
    if (row == -1)
        return;
    drop(objectivesList);
    const levelData* level = levelOfRow(row);
    if (!level)
        return;

    // The strings may go only now, after the list that was built over them has been dropped.
    freeObjectiveLines();
    int lines = 0;
    for (int slot = 0; slot < objectiveList::kObjectives && lines < kObjectiveLines; ++slot) {
        const char* text = level->objectives ? level->objectives->getObjective(slot) : nullptr;
        if (!text || !*text) {
            objectiveLines[lines++] = copyOf("  ");
            continue;
        }
        char* wrapped[kObjectiveLines] = {};
        const int32_t n = wrapText(kObjectiveWidth, FONT12, text, wrapped, kObjectiveLines);
        // When wrapping yields no lines, the whole text is shown unwrapped rather than lost.
        if (n <= 0) {
            objectiveLines[lines++] = copyOf(text);
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            // Continuation lines are indented. The pieces of wrapText are freed even when the 16
            // lines are used up, and the seventeenth slot stays null to end the list.
            if (lines < kObjectiveLines)
                objectiveLines[lines++] =
                    copyOf(i == 0 ? wrapped[i] : (std::string("    ") + wrapped[i]).c_str());
            delete[] wrapped[i];
        }
    }

    const hiscoreEntry* entry =
        theJx.hiscores ? theJx.hiscores->findByLevel(level->levelNumber) : nullptr;
    char number[16];
    // The hiscore entry decides whether either score is shown: without one both are blank, even if
    // the profile has a best score. Without a profile the best score reads 000000; a score of 1250
    // reads 001250.
    if (entry) {
        std::snprintf(number, sizeof number, "%06d", int(entry->getScore()));
        setScoreText(highScore, number);
        const int32_t best = theJx.profile ? theJx.profile->getBestScore(level->levelNumber) : 0;
        std::snprintf(number, sizeof number, "%06d", int(best));
        setScoreText(bestScore, number);
    } else {
        setScoreText(highScore, " ");
        setScoreText(bestScore, " ");
    }

    objectivesList =
        new jxcTextList(record(132, 280, 384, 72, 0), objectiveLines, frontEnd::gold(1), false);
    objectivesList->setColour(kBlue);
    add(objectivesList);

    if (gameType == kSkirmish) {
        // The list goes before the strings it was built over, as with the objectives.
        drop(factsList);
        freeFacts();
        // Each fact gets its own buffer of 64 bytes, and snprintf cuts anything longer to 63
        // characters. Only five of the eight slots are filled, so the array ends in null.
        const auto fact = [](const char* format, auto... values) {
            char* text = new char[kFactSize];
            std::snprintf(text, kFactSize, format, values...);
            return text;
        };
        facts[0] = fact("%s :%d", getString(kLevelNumberFact), int(level->levelNumber));
        facts[1] = fact("%s :%s", getString(kVersionFact), level->dateText ? level->dateText : "");
        facts[2] = fact("%s : W-%d,H-%d", getString(kSizeFact), int(level->mapWidth),
                        int(level->mapHeight));
        facts[3] = fact("%s :%d", getString(kPlayersFact), int(level->maxPlayers));
        facts[4] =
            fact("%s :%s", getString(kTerrainFact), level->terrainText ? level->terrainText : "");
        factsList = new jxcTextList(record(32, 320, 0, 0, 0), facts, frontEnd::white(1), false);
        add(factsList);
    }

    const std::string picture = std::string(level->fileName ? level->fileName : "") + ".tga";
    preview = new jxcTexImageFilename(record(405, 276, 105, 105, kPreview), picture.c_str());
    // The box depends on the size of the texture, so the image has to be made before its
    // coordinates can be set.
    preview->setUV(previewTextureBox(level->playArea, previewTextureSize(*preview)));
    add(preview);
}

int32_t SelectGameDialog::command(int32_t message, jxComponant* componant, int32_t key,
                                  int32_t buttons) {
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    // Messages with the right button down end here, before the buttons or the list can react to
    // them.
    if (buttons & frontEnd::kRightButton) {
        sys::debugOutput("RIGHT\n");
        return kNothing;
    }
    if (left)
        sys::debugOutput("LEFT\n");
    const uint16_t id =
        componant && componant->layout ? uint16_t(componant->layout->componantId) : 0;
    // A left press only gives the focus; the buttons act on the release.
    if (message == kPress && left && componant) {
        componant->gainedFocus(kPointer, 0);
        return kNothing;
    }
    if (message == kCharacter && id == frontEnd::kBackButton) {
        componant->gainedFocus(kPointer, 0);
        message = kRelease;
    }
    if (message == kRelease && left && id == frontEnd::kOkButton) {
        componant->lostFocus(kPointer, 0);
        const int32_t row = selectedRow();
        const levelData* level = levelOfRow(row);
        // A network game needs no chosen level here, so this comes before the level is tested.
        if (gameType == kNetworkGame) {
            theObjectDialog.openDialog(nextDialogId, 0, frontEnd::kOpenDrawn, false);
            return kClose;
        }
        if (level) {
            // Two different numbers: campaignLevel takes the level's own number, while startLevel
            // takes its position in the level list. Without a chosen level, OK falls through to
            // the default handling.
            const int32_t index = levelRowIndex[row];
            campaignLevel = level->levelNumber;
            theObjectDialog.closeAnimated(kDialogId);
            cJxGamePlayers::startLevel(index);
            return kClose;
        }
    } else if (message == kRelease && left && id == frontEnd::kBackButton) {
        componant->lostFocus(kPointer, 0);
        if (gameType == kNetworkGame) {
            theObjectDialog.openDialog(returnDialogId, 0, frontEnd::kOpenDrawn, false);
        } else {
            theObjectDialog.closeAnimated(kDialogId);
            theObjectDialog.openDialog(kMainMenu, 0, frontEnd::kOpenDrawn, false);
        }
        return kClose;
    } else if (message == kRelease && id == kRebuild) {
        componant->lostFocus(kPointer, 0);
        // There is no return here: the default handling still runs, and the details are then shown
        // for the new list's selection.
        campaignLevel = 0;
        rebuildLevelList();
    }
    const int32_t result = SecondaryCommandProc(message, componant, key, buttons);
    // The default handling may have changed the selected line, so the details are made again after
    // every message that gets this far, provided this is still the menu held for the dialog.
    if (levelList && theObjectDialog.menus[kDialogId] == this)
        showLevel(selectedRow());
    return result;
}

namespace {

// The whole screen, from the dialog manager's factory.
jxcMenu* makeLevelSelection(int32_t) {
    return new SelectGameDialog(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// The registration runs while statics are initialised, which lets the dialog manager make this
// screen from its number alone. Nothing reads the constant itself.
[[maybe_unused]] const objectDialog::dialogMaker registeredLevelSelection =
    objectDialog::registerDialog(SelectGameDialog::kDialogId, makeLevelSelection);

} // namespace
