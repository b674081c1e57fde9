// inventory: the in-game message log panel (dialog 51), docked at the top left: the player's last
// messages (a click on one centres the camera on its object), the mission objectives, a
// statistics page, the credits counter, the countdown clock, the income and spending bars, and
// the large screen messages that fade in and out over the 3-D view. The world posts to it through
// dummyPanel; every entry point refuses (-1) what is not the local player's.
#pragma once

#include "gui/jxcmenu.h"
#include "shell/timers.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class game_object;
class jxcProgressAuto;
class jxcTextListColour;
class jxcTextTest;
class jxcTexImage;
class jxcToggleButtonUV;
class sob;

// The message formatter: "%%" gives '%', "%n" the unit's name (its hero's, else its type's; text
// 61 without a unit), "%m" and "%v" nothing; any other escape is dropped with a trace.
class screenMessage {
  public:
    static void add(const char* format, std::string& out, const sob* unit);
};

class inventory : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 51;
    static constexpr int kMaxMessages = 6;
    static constexpr int kMaxLines = 6;
    static constexpr int kMaxScreenMessages = 6;
    static constexpr int16_t kList = 26;
    static constexpr uint16_t kMessagesToggle = 1000;
    static constexpr uint16_t kObjectivesToggle = 1001;
    static constexpr uint16_t kStatisticsToggle = 1002;
    static constexpr uint16_t kFirstRowIcon = 1003;
    static constexpr int kRowIcons = 7;
    static constexpr int kStatistics = 8;
    // The text of the unit-limit warning (shown red).
    static constexpr int32_t kUnitLimitText = 704;

    // One logged message, or one display line of it.
    struct msgItem {
        int32_t kind = 3;
        int32_t colourType = 0;
        std::string text;
        int32_t handle = 0;
        int32_t value = 0;
        int16_t x = 0, y = 0;
        bool firstLine = true;
    };
    // One screen message.
    struct bigMess {
        std::string text;
        tiCCountdownTimer timer;
        int32_t line = 0;
        float alpha = 0.0f;
        int64_t duration = 0;
        bool holding = false;
        bool fading = false;
    };
    enum view : int32_t { kMessagesView, kObjectivesView, kStatisticsView };

    // Built from the layout record the dialog factory gives it (layoutRecord).
    explicit inventory(const dInfo& layout);
    // (0, 0), 246 x 88, docked at the top left.
    static dInfo layoutRecord() { return dInfo(0, 0, 246, 88, 4, 1, 0); }
    ~inventory() override;

    // A message about a unit (refused, -1, unless the unit is the local player's and no message
    // about it is in the history); 0 when logged.
    int addUnitMessage(int textNumber, sob* unit, int value);
    int addPositionMessage(int textNumber, int x, int y);
    int addTextMessage(int textNumber);
    // A ready text, about the object when one is given (only the local player's are logged).
    int addObjectMessage(const char* text, game_object* object);
    // A large message across the 3-D view for the duration, one screen message per wrapped line.
    bool addScreenMessage(const char* text, int durationMs);

    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // The three view flags (messages, objectives, statistics), each 0 or 1.
    void getPanelState(int32_t* out) override;
    void setPanelState(const int32_t* in) override;

    // The click on a display line: the camera to its object (an aircraft's nearest hangar).
    void jumpToMessage();

    // ---- What the panel holds (the views read it) ----
    const std::deque<msgItem>& history() const { return messages; }
    const std::vector<msgItem>& displayLines() const { return lines; }
    const std::deque<bigMess>& screenMessages() const { return bigMessages; }
    view currentView() const { return shownView; }
    // The income bars' values and their maximum.
    float incomeValue() const { return income; }
    float spendingValue() const { return spending; }
    float barMaximum() const { return incomeMax; }
    jxcTextTest* creditsCounter() const { return credits; }
    jxcTextTest* clockText() const { return clockWidget; }
    jxcTexImage* statisticsIcon(int i) const { return statIcons[i]; }

  private:
    int addMessage(const char* text, const sob* unit, int32_t colourType, int32_t handle,
                   int32_t value, int16_t x, int16_t y);
    void setView(view v);
    void updateCounters();
    void updateClock();
    void updateCredits();
    void updateIncomeBars();
    void rebuildMessages();
    void rebuildObjectives();
    // Wraps a record's text (formatted first when asked) into display lines, keeping the newest
    // kMaxLines.
    void appendLines(const msgItem& record, bool format);
    void fillList();
    void updateRowIcons();
    void setRowIcon(int row, int32_t kind);
    void updateStats();
    void updateBigMessages();
    oxCColour lineColour(int32_t type) const;

    std::deque<msgItem> messages;
    std::vector<msgItem> lines;
    std::deque<bigMess> bigMessages;
    view shownView = kMessagesView;
    tiCCountdownTimer limitWarning;
    int32_t clockFlash = 0;
    bool clockFlashOn = false;
    int32_t creditsFlash = 0;
    bool creditsFlashOn = false;
    float income = 0.0f, incomeMax = 200.0f;
    float spending = 0.0f, spendingMax = 200.0f;
    jxcTextListColour* list = nullptr;
    jxcTexImage* rowIcons[kRowIcons] = {};
    jxcToggleButtonUV* toggles[3] = {};
    jxcTextTest* credits = nullptr;
    jxcTextTest* clockWidget = nullptr;
    jxcTexImage* statIcons[kStatistics] = {};
    char creditsText[16] = {};
    char creditsLabel[24] = {};
    char clockTextBuffer[16] = {};
    char statValues[kStatistics][24] = {};

    // The low-credits warning's 30-second beat, one for every panel.
    static tiCPeriodicTimer* lowCreditsBeat;
};
