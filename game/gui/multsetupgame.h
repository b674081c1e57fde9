// multSetupGame: dialog 45, the set-up lobby. The host of a network session chooses the player
// count, the map, the game type and the limits; every machine sees the player slots, a chat, the
// map's preview and facts; when everybody is ready the host fills the free slots with computer
// players, locks the session and sends the set-up and the player list, and every machine starts
// the level. The same screen serves a game launched by a lobby program and a skirmish against
// computer players without networking (game kind 0), which its OK starts at once.
#pragma once

#include "gui/multmenu.h"

#include <cstdint>
#include <string>

class jxcComboBox;
class jxcEditableText;
class jxcPlasmaButton;
class jxcTextBloo;
class jxcTextList;
class jxcTexImageFilename;
class netCSession;

class multSetupGame : public multmenu {
  public:
    static constexpr int32_t kDialogId = 45;
    static constexpr int kSlots = 8;
    static constexpr int kChatLines = 6;
    static constexpr int32_t kMaxCredits = 10000;
    static constexpr int32_t kMaxUnits = 100;
    static constexpr int32_t kTechLevels = 7;
    static constexpr int32_t kGameTypes = 5;
    static constexpr int32_t kTimedGame = 3;
    static constexpr int32_t kChatLength = 30;
    enum : uint16_t {
        kField = 28,
        kPreview = 2,
        kChatSend = 32772,
        kPlayerCountCombo = 32781,
        kFirstSlotCombo = 32787,
        kLastSlotCombo = 32794,
        kSettingCombo = 32795,
        kMapCombo = 32796,
        kGameTypeCombo = 32797,
        kChatList = 1003,
        kStatus = 1004,
    };
    // The slot states.
    enum : int32_t { kClosed = 0, kHuman = 1, kComputer = 2 };

    explicit multSetupGame(const dInfo& layout);
    // Frees the chat lines; keeps GUI bitmap 101 when the game was left for the session list,
    // else releases it.
    ~multSetupGame() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // OK shows, every frame, what a press would do now: the lobby hears the network between its
    // commands, which may be a hundred frames apart.
    void draw(int32_t layer) override;

    // Host: the controls into the session's set-up, sent when it changed; client: the received
    // set-up into the controls (values out of their range keep the controls as they are).
    void applySetup();
    // Client: the host's player count when it is one of the lobby's (the map table and the
    // slots follow it), and the set-up when the session's name changed.
    void followHostsSession();
    // The map facts and the level from a row of the map table (none for a row below 0).
    void takeMapRow(int32_t row);
    // The chosen map's terrain name, size and preview ("?" and "? x ?" without a map).
    void showMapFacts();
    // The slots from the player count and, with networking, the library's players. A refresh
    // keeps a slot as it was toggled; a closed slot's state is 0.
    void refreshSlots();
    // Human and computer swapped for an open switchable slot (with the one-human switch, that
    // slot becomes the one human).
    void toggleSlot(int32_t slot);
    // The lobby settings from the controls, then the chosen level starts.
    void startGame();
    // The game-setting controls respond on the host only (the game name also not with the
    // one-human switch).
    void setHostControls();
    void createSlotControls();
    void deleteSlotControls();
    void createSettingControls();
    // Selects the entry of the count in 2, 3, 4, 6, 8; another count only writes a warning.
    void selectPlayerCount(int32_t count);

    // ---- What the screen shows ----
    int32_t getSlotState(int32_t slot) const { return validSlot(slot) ? slots[slot].state : 0; }
    bool isSlotOpen(int32_t slot) const { return validSlot(slot) && slots[slot].open; }
    const char* getSlotName(int32_t slot) const {
        return validSlot(slot) ? slots[slot].name.c_str() : "";
    }
    jxcComboBox* getSlotCombo(int32_t slot) const {
        return validSlot(slot) ? slots[slot].combo : nullptr;
    }
    jxcEditableText* getCreditsField() const { return creditsField; }
    jxcEditableText* getUnitsField() const { return unitsField; }
    jxcEditableText* getChatEntry() const { return chatEntry; }
    jxcEditableText* getGameNameField() const { return gameNameField; }
    jxcEditableText* getTimeLimitField() const { return timeLimitField; }
    jxcComboBox* getMapCombo() const { return mapCombo; }
    jxcComboBox* getGameTypeCombo() const { return gameTypeCombo; }
    jxcComboBox* getPlayerCountCombo() const { return playerCountCombo; }
    jxcComboBox* getTechCombo() const { return techCombo; }
    jxcComboBox* getDifficultyCombo() const { return difficultyCombo; }
    jxcPlasmaButton* getOkButton() const { return okButton; }
    const char* getTerrainText() const;
    const char* getSizeText() const;
    const char* getStatusText() const;
    int32_t getChatLineCount() const { return chatLineCount; }
    const char* getChatLine(int32_t i) const {
        return i >= 0 && i < chatLineCount ? chatLines[i] : nullptr;
    }
    bool hasStarted() const { return started; }
    bool oneHuman() const { return oneHumanSwitch; }
    jxcTexImageFilename* getPreview() const { return preview; }

  private:
    struct slotRecord {
        int32_t state = kClosed;
        bool open = false;
        bool switchable = false;
        bool present = false;
        std::string name;
        int32_t startValue = 0;
        jxcTextBloo* nameText = nullptr;
        jxcComboBox* combo = nullptr;
    };

    static bool validSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }
    bool networked() const;
    netCSession* session() const;
    // The map combo's row in the map table (-1 none).
    int32_t mapRow() const;
    // The map combo made again over the map names.
    void recreateMapCombo();
    // The session's player count and limits to the other machines.
    void updateSession();
    void addChatLine(const char* line);
    void sendChat();
    void copySlotStates();
    void setStatus(const char* text);
    // OK greyed out or made to respond, as the session stands.
    void updateOkButton();
    int32_t commandNotStarted(int32_t message, jxComponant* componant, int32_t key,
                              int32_t buttons);
    int32_t pressOk(jxComponant* componant);
    int32_t pressBack(jxComponant* componant);
    void colourSlot(slotRecord& s);

    slotRecord slots[kSlots];
    const char* slotStateNames[3] = {};
    const char* techNames[kTechLevels + 1] = {};
    const char* difficultyNames[4] = {};
    const char* gameTypeNames[kGameTypes + 1] = {};
    const char* playerCountNames[6] = {};
    char* chatLines[kChatLines + 1] = {};
    int32_t chatLineCount = 0;

    jxcTextList* chatList = nullptr;
    jxcEditableText* chatEntry = nullptr;
    jxcEditableText* gameNameField = nullptr;
    jxcEditableText* creditsField = nullptr;
    jxcEditableText* unitsField = nullptr;
    jxcEditableText* timeLimitField = nullptr;
    jxcComboBox* mapCombo = nullptr;
    jxcComboBox* gameTypeCombo = nullptr;
    jxcComboBox* playerCountCombo = nullptr;
    jxcComboBox* techCombo = nullptr;
    jxcComboBox* difficultyCombo = nullptr;
    jxcTexImageFilename* preview = nullptr;
    jxcTextBloo* terrainText = nullptr;
    jxcTextBloo* sizeText = nullptr;
    jxcTextBloo* statusText = nullptr;
    jxcPlasmaButton* okButton = nullptr;

    int32_t lobbyMapWidth = 0;
    int32_t lobbyMapHeight = 0;
    std::string lobbyMapTerrain;
    // The map row whose facts show (-2 none yet).
    int32_t shownMapRow = -2;
    bool started = false;
    bool previewLoaded = false;
    bool leaving = false;
    bool oneHumanSwitch = false;
    uint32_t callCount = 0;
};
