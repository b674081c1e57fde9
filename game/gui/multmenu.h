// The network game's screens share one base, multmenu, and the state below: the local player's
// name, the chosen connection, the maps that can be played with a player count (the map table),
// the map chosen for the session and whether this machine hosts it. multprotocol (dialog 5) is
// the first of them: the player name and the connection (service provider) with its port or
// address.
#pragma once

#include "gui/jxcmenu.h"

#include "npguid.h"
#include "oxbox.h"
#include "oxcolour.h"

#include <cstdint>
#include <string>

class jxcComboBox;
class jxcEditableText;
class jxcScrollableTextList;
class jxcTextBloo;

// The local player's name (at most 8 characters), the chosen connection's index in the
// library's list and its provider (all zero when none was chosen).
constexpr int kMultPlayerNameSize = 12;
constexpr int kMultPlayerNameLength = 8;
extern char multPlayerName[kMultPlayerNameSize];
extern int32_t multConnectionIndex;
extern npGuid multConnectionGuid;
// The level-list position of the map chosen for the session; this machine hosts the session.
extern int32_t selectedMapLevel;
extern bool multIsHost;

// One map of the map table.
struct mapRecord {
    std::string timeText;    // the level file's time stamp
    std::string terrainName; // text 274 + terrain type
    std::string displayName;
    std::string fileName; // the key that travels in the session's set-up
    int32_t width = 0;
    int32_t height = 0;
    int32_t playerCount = 0;
    int32_t levelIndex = -1;
    int32_t terrainType = 0;
    oxCBox2d playArea;
    uint32_t crc = 0;
    bool used = false;
};

// The map table: at most 100 maps, with their display names null-ended for the lists.
constexpr int32_t kMapRecords = 100;
extern mapRecord mapTable[kMapRecords];
extern const char* mapNames[kMapRecords + 1];
// The maps in the table.
int32_t mapTableCount();

// The session and player lines of the session list (at most 25 each, aligned).
constexpr int kSessionLines = 25;

class multmenu : public jxcMenu {
  public:
    explicit multmenu(const dInfo& layout);
    ~multmenu() override;

    // The table anew: every level of the list for that many players whose file opens, in list
    // order. True when any was added.
    static bool buildMapTable(int32_t playerCount);
    static void freeMapTable();
    // Re-reads the sessions of the chosen connection into the session and player lines, keeping
    // the session `keep` when it still exists (cleared otherwise).
    void refreshSessions(npGuid& keep);

  protected:
    // The lines and their colours, and the session each session line stands for (null GUID for
    // the alignment and separator lines).
    const char* sessionLines[kSessionLines + 1] = {};
    oxCColour sessionColours[kSessionLines];
    npGuid sessionSlots[kSessionLines];
    const char* playerLines[kSessionLines + 1] = {};
    oxCColour playerColours[kSessionLines];
    int32_t sessionLineCount = 0;
    int32_t playerLineCount = 0;

  private:
    void freeLines();
    bool addSessionLine(const char* text, oxCColour colour, const npGuid& session);
    bool addPlayerLine(const char* text, oxCColour colour);
};

// The connection choice: the player's name, the connections the game offers (IPX first), and the
// serial link's port and speed or the internet address.
class multprotocol : public multmenu {
  public:
    static constexpr int32_t kDialogId = 5;
    static constexpr int32_t kSessionList = 46;
    static constexpr int32_t kMainMenu = 16;
    static constexpr int kConnections = 10;
    enum : uint16_t {
        kNameField = 28,
        kConnectionList = 26,
        kPortCombo = 32798,
        kSpeedCombo = 32799,
        kAddressLabel = 1001,
        kAddressField = 1002,
    };

    explicit multprotocol(const dInfo& layout);
    ~multprotocol() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The connections of the library the game offers, IPX first.
    void listConnections();
    // The combo boxes respond for the serial link, the address for TCP/IP, none without a choice.
    void updateControls();

    // The listed connections: text, provider and index in the library's list (-1 empty).
    struct listed {
        std::string text;
        npGuid guid;
        int32_t index = -1;
    };
    const listed& getListed(int i) const { return connections[i]; }
    jxcScrollableTextList* getList() const { return list; }
    jxcComboBox* getPortCombo() const { return portCombo; }
    jxcComboBox* getSpeedCombo() const { return speedCombo; }
    jxcTextBloo* getAddressLabel() const { return addressLabel; }
    jxcEditableText* getAddressField() const { return addressField; }
    jxcEditableText* getNameField() const { return nameField; }

  private:
    int32_t selectedEntry() const;
    // Takes the chosen connection in the library; false when it cannot be used here.
    bool chooseConnection(const listed& entry);

    listed connections[kConnections];
    const char* connectionTexts[kConnections + 1] = {};
    const char* portTexts[5] = {};
    const char* speedTexts[6] = {};
    jxcEditableText* nameField = nullptr;
    jxcScrollableTextList* list = nullptr;
    jxcComboBox* portCombo = nullptr;
    jxcComboBox* speedCombo = nullptr;
    jxcTextBloo* addressLabel = nullptr;
    jxcEditableText* addressField = nullptr;
};
