// unitLocator: the credits screen (dialog 50). It reads "credits.dat" (in the language of the
// settings), a token script of text lines and pictures, and rolls them up over the whole screen;
// when the last line has gone, or on Escape, it opens the screen it was called from.
#pragma once

#include "gui/jxcmenu.h"

#include "oxcolour.h"

#include <cstdint>
#include <string>
#include <vector>

class jxcAutoScrollTextList;
struct creditLine;

// The dialog the credits return to: 39 from the options screen, 16 from the main menu.
extern int32_t creditsReturnDialogId;

// One entry of the credits file as read: a text line (style, colour) or a picture (file, size).
struct creditEntry {
    bool picture = false;
    std::string text;
    int32_t style = 2;
    oxCColour colour;
    int32_t width = 0;
    int32_t height = 0;
};

// Reads a credits file into entries, appended in file order: false when its root or an entry
// breaks the grammar (the entries before it stay); a file that does not open gives none (true).
// False too when the campaign symbols cannot be loaded.
bool readCreditsFile(const char* fileName, std::vector<creditEntry>& out);

class unitLocator : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 50;
    static constexpr uint16_t kListId = 26;
    static constexpr uint16_t kPictureId = 2;
    static constexpr int32_t kScanEscape = 1;

    explicit unitLocator(const dInfo& layout);
    ~unitLocator() override;

    // Reads the credits file into the list: false when its root or an entry breaks the grammar
    // (the lines before it stay), true otherwise; a file that does not open gives no line.
    bool readCredits();
    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    jxcAutoScrollTextList* getList() const { return list; }

    // The credits file's name in the language (0 none, 1 ".fre", 2 ".ger", ...).
    static const char* fileName(int32_t language, char (&out)[32]);
    // The list style of a text size: 8 → 0, 12 → 1, 24 → 3, 32 → 4, any other → 2.
    static int32_t styleOfSize(int32_t size);

  private:
    jxcAutoScrollTextList* list = nullptr;
};
