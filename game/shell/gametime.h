// tiCGameTime: a clock of 64-bit milliseconds with the last step's duration and the number of
// steps taken. The game clock's time drives every game timer and its step count is the
// lock-step frame number; the interface clock runs the menus and the pause screens. A step
// takes real time from the clock's stopwatch, the time the machines agreed in a network game,
// or a fixed 66 ms while the network log flushes after a set number of lines.
#pragma once

#include "poPersistence.h"
#include "tistopwatch.h"

#include <cstdint>
#include <functional>

// The frame-time source of input recording and playback: shown each real-time step's frame
// time, it answers a recorded one (not 0) that the step takes instead.
class tiCRecorder {
  public:
    virtual ~tiCRecorder() = default;
    virtual int64_t recordTime(int64_t frameTime) = 0;
};

class tiCGameTime : public poCPersistence {
  public:
    // A frame step that takes longer or shorter than this is not believed in a network game.
    static constexpr int64_t kFixedFrame = 66;
    static constexpr int64_t kShortestFrame = 15;
    static constexpr int64_t kLongestFrame = 1000;

    tiCGameTime() = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Time, frame time, frame count and the last networked reading to 0; the stopwatch
    // stopped, so that the next step starts it.
    void init();
    // One step. Unless noFreeze, a step while the game is paused, shows its statistics or a
    // modal screen draws is frozen: it takes no time and counts no frame.
    void update(bool noFreeze) { advance(noFreeze); }
    void advance(bool noFreeze);
    int64_t getTime() const { return clockTime; }
    // The clock's time jumps ahead by ms; the step after takes no longer for it (a development
    // key's clock advance).
    void skipAhead(int64_t ms);
    int64_t getFrameTime() const { return frameTime; }
    // Atomic: the route worker reads it for the frame a route was finished.
    int32_t getFrameCount() const { return __atomic_load_n(&frameCount, __ATOMIC_RELAXED); }
    void setRecorder(tiCRecorder* source) { recorder = source; }
    // The next step re-bases the stopwatch on the clock's time (after loading, and when the
    // program is active again).
    void markRebase() { rebasePending = true; }
    // Re-bases now, not at the next step (the time and the frame count stay): a loaded game's
    // first frame then reads its timers as the game never saved read them in that frame.
    void rebase();
    bool isRebasePending() const { return rebasePending; }
    bool isRefreshed() const { return refreshed; }

  private:
    void countFrame() { __atomic_store_n(&frameCount, frameCount + 1, __ATOMIC_RELAXED); }

    bool refreshed = false;
    tiCRecorder* recorder = nullptr;
    int32_t frameCount = 0;
    int64_t frameTime = 0;
    // The clock's time ("time" is a name the lock-step guard keeps from game code).
    int64_t clockTime = 0;
    int64_t lastRaw = 0;
    tiCStopwatch stopwatch;
    bool rebasePending = false;
};

// The game clock steps the fixed 66 ms (while the network log flushes after a set number of
// lines, as test runs have it) outside the front end.
bool isFixedStepClock();

// The game clock and the interface clock.
extern tiCGameTime gameClock;
extern tiCGameTime interfaceClock;

// A saved game holds its objects before the game root and so before the game clock: a step of
// a loaded object that takes the clock's time waits for the loaded clock. While a reading
// (`gameClockRead`) stands, `whenGameClockRead` keeps the step until the game clock is read from
// the archive; otherwise it runs at once. A read that fails or ends first runs none of them.
void whenGameClockRead(std::function<void()> step);

class gameClockRead {
  public:
    gameClockRead();
    ~gameClockRead();
    gameClockRead(const gameClockRead&) = delete;
    gameClockRead& operator=(const gameClockRead&) = delete;
};
