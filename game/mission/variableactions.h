// The actions on the named mission variables (counters, flags, countdowns), the on-screen
// countdown's show and hide, and the two waits with their block. None sets a player group: the
// variables are the level's, and perform ignores the player. Each action owns the variable its
// own look-up created.
#pragma once

#include "eaActionQueue.h"
#include "eaGameAction.h"
#include "mission/missionitems.h"
#include "mission/variables.h"
#include "shell/timers.h"

#include <cstdint>

class missionParams;

// One variable and the created-here flag: the shape of every action here but the waits.
template <class V> class eaCVariableAction : public eaCGameAction {
  public:
    ~eaCVariableAction() override { releaseVariable(variable, created); }
    eaCVariableAction(const eaCVariableAction&) = delete;
    eaCVariableAction& operator=(const eaCVariableAction&) = delete;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    V* getVariable() const { return variable; }
    bool createdHere() const { return created; }

  protected:
    // For loading only: the misuse goes to the archive's error object, or with inGame to the
    // game's.
    explicit eaCVariableAction(bool inGame = false);
    explicit eaCVariableAction(missionParams& params);
    V* variable = nullptr;
    bool created = false;
};

// A variable action with an int32 after the variable.
template <class V> class eaCVariableValueAction : public eaCVariableAction<V> {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    int32_t getValue() const { return value; }

  protected:
    eaCVariableValueAction() = default;
    explicit eaCVariableValueAction(missionParams& params);
    int32_t value = 0;
};

#define JX_VARIABLE_ACTION(Name, Base)                                                             \
    class Name : public Base {                                                                     \
      public:                                                                                      \
        Name() = default;                                                                          \
        explicit Name(missionParams& params) : Base(params) {}                                     \
        bool perform(eaCActionQueue* queue, unsigned player) override;                             \
    };

JX_VARIABLE_ACTION(eaCIncCounter, eaCVariableAction<eaCCounter>)
JX_VARIABLE_ACTION(eaCDecCounter, eaCVariableAction<eaCCounter>)
JX_VARIABLE_ACTION(eaCIncreaseCounter, eaCVariableValueAction<eaCCounter>)
JX_VARIABLE_ACTION(eaCDecreaseCounter, eaCVariableValueAction<eaCCounter>)
JX_VARIABLE_ACTION(eaCSetCounter, eaCVariableValueAction<eaCCounter>)
JX_VARIABLE_ACTION(eaCSetFlag, eaCVariableAction<eaCFlag>)
JX_VARIABLE_ACTION(eaCClearFlag, eaCVariableAction<eaCFlag>)
JX_VARIABLE_ACTION(eaCToggleFlag, eaCVariableAction<eaCFlag>)
JX_VARIABLE_ACTION(eaCStartCountdown, eaCVariableValueAction<eaCCountdown>)
JX_VARIABLE_ACTION(eaCStopCountdown, eaCVariableAction<eaCCountdown>)
JX_VARIABLE_ACTION(eaCPauseCountdown, eaCVariableAction<eaCCountdown>)
JX_VARIABLE_ACTION(eaCResumeCountdown, eaCVariableAction<eaCCountdown>)
#undef JX_VARIABLE_ACTION

// "VCDW": the countdown and its style ("style A" 0, "style B" 1, "style C" 2, else 0).
class eaCShowCountdown : public eaCVariableAction<eaCCountdown> {
  public:
    eaCShowCountdown();
    explicit eaCShowCountdown(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool perform(eaCActionQueue* queue, unsigned player) override;
    int32_t getStyle() const { return style; }

  private:
    int32_t style = 0;
};

// "ICDW": hides the display when it shows this countdown.
class eaCHideCountdown : public eaCVariableAction<eaCCountdown> {
  public:
    eaCHideCountdown() : eaCVariableAction(true) {}
    explicit eaCHideCountdown(missionParams& params) : eaCVariableAction(params) {}
    bool perform(eaCActionQueue* queue, unsigned player) override;
};

// Holds its queue until its timer has run the wait's duration of game time. A duration of 0 or
// less is finished at the first poll (a zero-length countdown never expires by itself).
class eaCWaitBlock : public eaCActionBlock {
  public:
    eaCWaitBlock() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool isFinished() override;
    tiCCountdownTimer timer;
};

// The waits: "WAIT" in seconds, "WMIL" in milliseconds, read as a signed 64-bit number; a text
// without a number gives 0 (reported), seconds past the 64-bit milliseconds are clamped.
class eaCWait : public eaCGameAction {
  public:
    eaCWait();
    explicit eaCWait(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool perform(eaCActionQueue* queue, unsigned player) override;
    int64_t getDuration() const { return duration; }

  private:
    int64_t duration = 0;
};

class eaCWaitMill : public eaCGameAction {
  public:
    eaCWaitMill();
    explicit eaCWaitMill(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool perform(eaCActionQueue* queue, unsigned player) override;
    int64_t getDuration() const { return duration; }

  private:
    int64_t duration = 0;
};
