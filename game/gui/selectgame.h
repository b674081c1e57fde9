// The level selection (dialog 18) and what the front-end screens share about levels: the dialog a
// network screen returns to or goes on to, the level rows (the playable levels' display names
// and list positions, as the level filter lists them), and the level preview bitmap.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class jxcScrollableTextList;
class jxcTextBloo;
class jxcTextList;
class jxcTexImageFilename;
class levelData;

// The dialog a screen returns to when it is left backwards in a network game (16 the main menu),
// and the dialog a network game's level choice goes on to.
extern int32_t returnDialogId;
extern int32_t nextDialogId;

// The level rows: display names (owned) and level-list positions; null-ended after the last.
constexpr int32_t kLevelRows = 100;
extern char* levelRowNames[kLevelRows + 1];
extern int32_t levelRowIndex[kLevelRows];

// Frees the names and clears both arrays.
void freeLevelRows();
// The level filter: every valid level of the list (in campaign kind only those for one player)
// in list order, its name cut to 372 units of font 1; at most 100 rows. True when any was listed.
bool buildLevelRows(char** names, int32_t* indices);
// The level's preview picture ("<level file>.tga") into GUI bitmap 101, unless that level is the
// one loaded there or the index is -1.
void loadLevelPreviewBitmap(int32_t levelIndex);
// The next loadLevelPreviewBitmap loads again.
void forgetLevelPreviewBitmap();
// The texture-coordinate box of a preview texture of size S over the level's playable area:
// each coordinate c becomes c / (256 div S) x (1 / S), 256 div S a whole-number division (0
// above 256, which gives 0).
oxCBox2d previewTextureBox(const oxCBox2d& playArea, int32_t textureSize);
// The texture size of a preview image: its texture's width, 128 without one.
int32_t previewTextureSize(jxcTexImageFilename& preview);

class SelectGameDialog : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 18;
    static constexpr int32_t kMainMenu = 16;
    // The preview, and the componant whose release rebuilds the list.
    static constexpr uint16_t kPreview = 2;
    static constexpr uint16_t kRebuild = 1100;
    // The level list's id, that of the screens' other lists: the default handling's release
    // gives up its focus, which selects the line under the pointer.
    static constexpr uint16_t kLevelList = 26;
    static constexpr int kObjectiveLines = 16;
    static constexpr int kFacts = 5;

    explicit SelectGameDialog(const dInfo& layout);
    // Releases GUI bitmap 101, frees the objective lines and the facts.
    ~SelectGameDialog() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    void afterBeginFrame() override {}

    // The details of a row of the list; -1 only removes the preview.
    void showLevel(int32_t row);
    // The level rows anew and the list made again over them.
    void rebuildLevelList();

    jxcScrollableTextList* getLevelList() const { return levelList; }
    const char* getObjectiveLine(int i) const {
        return i >= 0 && i < kObjectiveLines ? objectiveLines[i] : nullptr;
    }
    const char* getFact(int i) const { return i >= 0 && i < kFacts ? facts[i] : nullptr; }
    jxcTextBloo* getHighScore() const { return highScore; }
    jxcTextBloo* getBestScore() const { return bestScore; }
    jxcTexImageFilename* getPreview() const { return preview; }

  private:
    void freeObjectiveLines();
    void freeFacts();
    // Removes the componant from the menu and deletes it; null afterwards.
    template <class T> void drop(T*& componant);
    const levelData* levelOfRow(int32_t row) const;
    int32_t selectedRow() const;

    jxcScrollableTextList* levelList = nullptr;
    jxcTextList* objectivesList = nullptr;
    jxcTextList* factsList = nullptr;
    jxcTexImageFilename* preview = nullptr;
    jxcTextBloo* highScore = nullptr;
    jxcTextBloo* bestScore = nullptr;
    char* objectiveLines[kObjectiveLines + 1] = {};
    char* facts[8] = {};
};
