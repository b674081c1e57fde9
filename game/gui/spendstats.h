// SPEndStats: dialog 38, the end of a campaign mission over the frozen scene: the level's name,
// the player's name, score and game time, a comment on the outcome with the win or lose song, the
// objectives with their ticks and crosses, and short statistics of the player and the first
// opponent. Its buttons enter the score in the high-score table and leave for the main menu or
// the next mission.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>
#include <string>
#include <vector>

class jxcScrollableTextList;
class jxcTexImage;
class jxcTextList;
class jxcText;
class playerResult;

class SPEndStats : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 38;
    static constexpr int kMarks = 8;
    static constexpr int kColumnLines = 16;
    enum : uint16_t {
        kMainMenuButton = 1000,
        kUnusedButton = 36891,
        kNextButton = 1002,
        kListId = 26,
    };
    // The comment tables: first text and count, won and lost.
    static constexpr int32_t kWinComments = 546;
    static constexpr int32_t kLoseComments = 536;
    static constexpr int32_t kComments = 10;

    // Takes the results collected by the shell, plays the song of the outcome and puts the game
    // into its statistics state.
    explicit SPEndStats(const dInfo& layout);
    ~SPEndStats() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    jxcText* getTimeText() const { return timeText; }
    jxcText* getCommentText() const { return commentText; }
    jxcText* getScoreText() const { return scoreText; }
    jxcTextList* getObjectiveList() const { return objectiveList; }
    jxcTexImage* getMark(int i) const { return i >= 0 && i < kMarks ? marks[i] : nullptr; }
    // 0 the player's column, 1 the opponent's (null without a second record).
    jxcScrollableTextList* getColumn(int i) const {
        return i == 0 || i == 1 ? columns[i] : nullptr;
    }
    const char* getColumnLine(int column, int line) const;
    // What the screen plays and shows, on one line for a headless run's output: "song <file>"
    // (the song playing, "no song" without one), "time <as shown>", "score <as shown>" and
    // "marks" with a "tick" or "cross" for each objective, parted by commas.
    std::string describe() const;

  private:
    void addObjectives();
    void addColumns();
    // Enters the first record's score for the level in the high-score table.
    void enterScore();

    const playerResult* first = nullptr;
    const playerResult* second = nullptr;
    bool won = false;
    std::string timeLine;
    std::string scoreLine;
    std::vector<std::string> objectiveTexts;
    std::vector<const char*> objectiveLines;
    std::string columnTexts[2][kColumnLines];
    const char* columnLines[2][kColumnLines + 1] = {};
    jxcText* timeText = nullptr;
    jxcText* commentText = nullptr;
    jxcText* scoreText = nullptr;
    jxcTextList* objectiveList = nullptr;
    jxcTexImage* marks[kMarks] = {};
    // Whether each shown mark is a tick (else a cross).
    bool ticks[kMarks] = {};
    jxcScrollableTextList* columns[2] = {};
};
