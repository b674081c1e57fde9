// The mission's objectives: objectiveList holds up to eight objectives (slots 0..7), each a text
// with a state (0 incomplete, 1 complete), and the briefing text. The running game's list is
// gameObjectives, which the scripts fill and mark and the message-log panel, the statistics
// screen and the results show; the level list keeps one per level, read from its briefing. An
// entry counts as shown when its slot holds an objective with a text that is not empty.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class objective : public poCPersistence {
  public:
    // A copy of the text (null: empty), incomplete.
    explicit objective(const char* text);
    // For loading only: reported otherwise.
    objective();
    ~objective() override;
    objective(const objective&) = delete;
    objective& operator=(const objective&) = delete;

    // Never null once made by text; null in one made for loading before it is read.
    const char* getText() const { return text; }
    uint8_t getState() const { return state; }
    void setState(uint8_t s) { state = s; }

    // The text as a string (its length with the terminator, 0 for none, then the bytes), then
    // the state as one byte.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  private:
    char* text = nullptr;
    uint8_t state = 0;
};

class objectiveList : public poCPersistence {
  public:
    static constexpr int32_t kObjectives = 8;

    // Eight empty slots, no text.
    objectiveList();
    // Deletes the objectives and the text.
    ~objectiveList() override;
    objectiveList(const objectiveList&) = delete;
    objectiveList& operator=(const objectiveList&) = delete;

    // Slot i (0..7) gets a new objective with the text (null: empty), keeping the state the
    // slot had (0 for an empty slot); outside 0..7 nothing changes and the answer is null.
    objective* setObjective(int32_t i, const char* text);
    // The objective of slot i; null for an empty slot or outside 0..7.
    objective* getEntry(int32_t i) const;
    // The text of slot i; null when there is none.
    const char* getObjective(int32_t i) const;
    // The state of slot i; 0 for an empty slot and outside 0..7.
    int32_t getState(int32_t i) const;
    // Sets the state of the objective in slot i; nothing for an empty slot.
    void setState(int32_t i, int32_t state);
    // Whether slot i holds an objective with a text that is not empty.
    bool isShown(int32_t i) const;

    // The briefing text; null while there is none.
    const char* getText() const { return text; }
    // Replaces the briefing text with a copy (null: none).
    void setText(const char* t);
    // The briefing text followed by the piece (the piece alone when there is none yet).
    void appendText(const char* piece);

    // The eight slots as object references, then the text as a string.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  private:
    objective* objectives[kObjectives] = {};
    char* text = nullptr;
};

// The running game's objective list; null outside a game.
extern objectiveList* gameObjectives;

// The game's objective list and event-message list (mission/eventmessages.h): made empty at game
// start (any earlier ones deleted), deleted at the end.
void newGameObjectives();
void deleteGameObjectives();
