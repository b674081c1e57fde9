// inGameHelpMenu (dialog 37): the encyclopedia of the object types a player can build. Six
// category buttons, each a fixed run of the help table, paged with previous and next; a page shows
// the type's name, its model turning, the page number and its help texts. Types above the local
// player's tech level show "????", a placeholder model and no texts. Closing returns to the
// in-game menu.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class jxcModelImage;
class jxcPlasmaButton;
class jxcScrollableTextList;
class jxcTextTest;

class inGameHelpMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 37;
    static constexpr int32_t kInGameMenu = 24;
    static constexpr int32_t kCategories = 6;
    static constexpr int32_t kHelpEntries = 49;
    static constexpr int32_t kMaxLines = 40;
    static constexpr int32_t kPlaceholderModel = 314;
    enum : uint16_t {
        kFirstCategoryButton = 1000,
        kPreviousButton = 1006,
        kNextButton = 1007,
        kModelView = 1008,
        kPageCounter = 1009,
        kNameText = 1010,
        kTextList = 26,
        kCloseButton = 36875,
    };

    explicit inGameHelpMenu(const dInfo& layout);
    ~inGameHelpMenu() override;

    // The model turns with the interface clock; the arrow keys tune the current type's view.
    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The category clamped to 0..5, the entry wrapped into it (-1 the last).
    void showPage(int32_t category, int32_t entry);

    // The page shown (class-wide while the menu lives).
    static int32_t getCategory() { return currentCategory; }
    static int32_t getEntry() { return currentEntry; }
    // The object type of a help-table index (1..49); 0 outside.
    static int32_t typeAt(int32_t index);
    // The first index and the entry count of a category.
    static int32_t firstIndex(int32_t category);
    static int32_t entryCount(int32_t category);
    // Whether the local player's tech level is below the type's.
    static bool isLocked(int32_t type);

    jxcModelImage* getModelView() const { return modelView; }
    jxcTextTest* getName() const { return name; }
    jxcTextTest* getPageCounter() const { return pageCounter; }
    jxcScrollableTextList* getTextList() const { return textList; }
    jxcPlasmaButton* getCategoryButton(int32_t c) const { return categoryButtons[c]; }
    // The current page's list lines.
    int32_t getLineCount() const { return lineCount; }
    const char* getLine(int32_t i) const { return lines[i]; }

  private:
    void updatePage();
    void freeLines();
    // The view of the current type (or of a locked one) into the model view.
    void applyView();

    // Never set in the game: closing returns to the in-game menu.
    bool returnToGame = false;
    jxcPlasmaButton* categoryButtons[kCategories] = {};
    char* lines[kMaxLines] = {};
    int32_t lineCount = 0;

    static int32_t currentCategory;
    static int32_t currentEntry;
    static int32_t currentIndex;
    // A model is fetched once into the game's model cache the first time its index shows.
    static bool modelFetched[80];
    jxcModelImage* modelView = nullptr;
    jxcTextTest* name = nullptr;
    jxcTextTest* pageCounter = nullptr;
    jxcScrollableTextList* textList = nullptr;
    char counterText[24] = "00/00";
};
