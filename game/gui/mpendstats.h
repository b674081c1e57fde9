// MPEndStats: dialog 56, the results table of a network or skirmish game of several players:
// each player's result, score, unit totals and peak credits, winners first, then back to the
// front end. Building it collects the results, plays the win or lose song, leaves the network
// session and puts the game into its statistics state.
#pragma once

#include "gui/jxcmenu.h"

#include "oxcolour.h"

#include <cstdint>
#include <string>

class jxcTextListColour;

class MPEndStats : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 56;
    static constexpr int kRows = 8;
    static constexpr uint16_t kOkButton = 1000;
    static constexpr uint16_t kColumnList = 26;

    // One row of the table.
    struct row {
        std::string name;
        std::string result;
        std::string score;
        std::string units;
        std::string credits;
        int32_t decisionSeconds = 0;
        int32_t scoreValue = 0;
        bool won = false;
        oxCColour colour{255, 255, 255, 255};
        bool empty() const { return name.empty(); }
    };

    explicit MPEndStats(const dInfo& layout);
    // Frees the level rows' names.
    ~MPEndStats() override;

    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    const row& getRow(int i) const { return rows[i]; }
    const char* getGameTimeText() const { return gameTime.c_str(); }

    // The rows sorted: winners first; among equals the later decision first, then the higher
    // score.
    static void sortRows(row* rows, int count);

  private:
    void collectRows();
    void makeColumns();

    row rows[kRows];
    std::string gameTime;
    // The five columns' lines (null-ended) and lists.
    const char* columnLines[5][kRows + 1] = {};
    jxcTextListColour* columns[5] = {};
};
