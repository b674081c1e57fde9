// hiMenu (dialog 29): the high-score table, one row per level (its number, the level's title,
// the name entered and the score), built when the screen is made; Back returns to the main menu.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class jxcText;
class hiscoreTable;

class hiMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 29;
    static constexpr uint16_t kBackButton = 36899;
    static constexpr int kTexts = 100;
    // Entries of the table looked at, and the highest level number a row is kept for.
    static constexpr int kEntriesShown = 30;
    static constexpr int kLevelNumbers = 100;

    explicit hiMenu(const dInfo& layout);
    ~hiMenu() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // The rows of the game's table anew (none without a table).
    void buildTable();

    int32_t getRowCount() const { return rows; }
    // The texts of a row: 0 the level number, 1 the title, 2 the name, 3 the score; null outside.
    const jxcText* rowText(int32_t row, int32_t column) const;

    // The title part of an entry's text: after its last backslash, or all of it.
    static const char* titlePart(const char* text);

  private:
    void clearTable();

    jxcText* texts[4][kTexts] = {};
    bool shown[kLevelNumbers] = {};
    int32_t rows = 0;
};
