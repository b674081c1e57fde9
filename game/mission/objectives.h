// objectiveList: the objectives of a level and its briefing text. Declared here as far as the
// shell uses it; its code comes with the mission scripting.
#pragma once

#include <cstdint>

class oxCScript;

class objectiveList {
  public:
    static constexpr int kObjectives = 8;
    objectiveList();
    ~objectiveList();
    objectiveList(const objectiveList&) = delete;
    objectiveList& operator=(const objectiveList&) = delete;
    // Objective i (0..7) becomes a new objective with the text, keeping its state byte.
    void setObjective(int32_t i, const char* text);
    // The text of objective i; null when there is none.
    const char* getObjective(int32_t i) const;
    // The state of objective i (1 completed); 0 outside 0..7.
    int32_t getState(int32_t i) const;
    void setState(int32_t i, int32_t state);
    // The briefing text; null while there is none.
    const char* getText() const;
    void setText(const char* text);
};

// The running game's objective list; null outside a game.
extern objectiveList* gameObjectives;

// eventMessageList: the running game's event messages (the briefing's symbol 176 block).
class eventMessageList {
  public:
    bool readScript(oxCScript* script);
};

// Null outside a game.
extern eventMessageList* gameEventMessages;
