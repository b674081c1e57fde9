// The session list of a network game (dialog 46): the sessions open on the chosen connection with
// the players in each; Host makes a new session and Join enters the chosen one, both going on to
// the set-up lobby; Refresh reads the sessions again; Back returns to the connection choice.
#pragma once

#include "gui/multmenu.h"

#include <cstdint>

class jxcPlasmaButton;
class jxcTextListColour;
class jxcTextBloo;

class multselect : public multmenu {
  public:
    static constexpr int32_t kDialogId = 46;
    static constexpr int32_t kConnectionChoice = 5;
    static constexpr int32_t kLobby = 45;
    enum : uint16_t {
        kSessionListId = 32784,
        kPlayerListId = 26,
        kRefreshButton = 1000,
        kHostButton = 32773,
        kJoinButton = 32774,
    };
    // How long Join waits for the host's set-up, and how often it asks for it (ms).
    static constexpr int64_t kSetupWaitMs = 10000;
    static constexpr int64_t kSetupRequestMs = 250;

    explicit multselect(const dInfo& layout);
    ~multselect() override;

    // Join greyed unless the chosen line stands for a session with room.
    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // Both lists anew from the network, the chosen session kept while it exists.
    void refreshSessionList();
    // The session the selected line stands for; null GUID without one.
    npGuid selectedSession() const;
    // Whether Join can be used now (what draw shows).
    bool canJoin() const;

    jxcTextListColour* getSessionList() const { return sessionList; }
    jxcTextListColour* getPlayerList() const { return playerList; }
    jxcPlasmaButton* getJoinButton() const { return joinButton; }
    int32_t getSessionLineCount() const { return sessionLineCount; }
    const char* getSessionLine(int32_t i) const { return sessionLines[i]; }
    const char* getPlayerLine(int32_t i) const { return playerLines[i]; }

  private:
    int32_t host(jxComponant* button);
    int32_t join(jxComponant* button);
    // Asks for the host's set-up until it comes, the wait runs out or the program is asked to
    // quit; true when it came.
    bool awaitSetup(const npGuid& session);
    void removeLists();

    jxcTextBloo* title = nullptr;
    jxcTextListColour* sessionList = nullptr;
    jxcTextListColour* playerList = nullptr;
    jxcPlasmaButton* hostButton = nullptr;
    jxcPlasmaButton* joinButton = nullptr;
};
