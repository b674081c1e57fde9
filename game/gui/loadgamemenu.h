// loadGameMenu (dialog 27): the current profile's saved games by the titles of their ".snf"
// files, under a heading with the profile's name. Load asks and hands the chosen save to the game
// shell; Delete asks and deletes the save and its ".snf"; Back returns to the main menu.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>
#include <string>
#include <vector>

class jxcScrollableTextList;

class loadGameMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 27;
    static constexpr uint16_t kListId = 26;
    static constexpr uint16_t kLoadButton = 36872;
    static constexpr uint16_t kDeleteButton = 36898;
    static constexpr uint16_t kBackButton = 36899;
    static constexpr int kMaxSaves = 80;

    // One listed save: the line shown and the save's name (its file without ".snf"); a heading
    // has no name.
    struct savedGame {
        std::string line;
        std::string name;
    };

    explicit loadGameMenu(const dInfo& layout);
    ~loadGameMenu() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The profile's saves in name order under the heading "[<profile name>]".
    static std::vector<savedGame> listSavedGames();
    // The folder of the current profile's saves ("..\savegames\<profile>\").
    static std::string saveFolder();
    // The title of a ".snf" file (its symbol 6); "" when it has none or cannot be read.
    static std::string readTitle(const char* path);

    const std::vector<savedGame>& getSaves() const { return saves; }
    jxcScrollableTextList* getList() const { return list; }
    // The selected line (-1 none).
    int32_t selectedLine() const;
    // After the list took a click: a heading selected gives the selection back to the previous
    // line.
    void keepChoosable(int32_t previous);

  private:
    // The list (again) from the folder.
    void buildList();
    void load(jxComponant* button);
    void remove(jxComponant* button);

    std::vector<savedGame> saves;
    std::vector<const char*> lines;
    jxcScrollableTextList* list = nullptr;
};
