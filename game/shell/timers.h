// The five small persistent timers that read the game clock: tiTimer (stopwatch),
// tiCCountdownTimer (countdown), tiCCountdownTimerEA (countdown of the mission scripts, read
// against the mission-countdown time base), tiCPeriodicTimer (periodic timer) and tiCTime (a time
// value that splits into hours, minutes, seconds and milliseconds). Times are signed 64-bit
// milliseconds of game time; timers live inside their owners.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class tiTimer : public poCPersistence {
  public:
    tiTimer() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    virtual void resume();
    virtual void pause();
    void reset();
    int64_t getElapsed();
    bool isRunning() const { return running; }

  private:
    int64_t startTime = 0;
    int64_t now = 0;
    bool running = false;
};

// A countdown: counts while running, its elapsed time less the time it was paused.
class tiCCountdownTimer : public poCPersistence {
  public:
    explicit tiCCountdownTimer(int64_t duration = 0) : duration(duration) {}
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    virtual int64_t getRemaining();
    virtual int64_t getElapsed();

    void start(int64_t d);
    void setDuration(int64_t d) { duration = d; }
    int64_t getDuration() const { return duration; }
    void resume();
    void pause();
    void clear();
    // Elapsed time, not capped at the duration.
    int64_t getElapsedUncapped();
    // A duration of 0 never expires.
    bool hasExpired();
    bool isCounting();

  protected:
    // The reading of every operation: now follows the clock while running; 0 while the game
    // clock waits to be re-based.
    virtual int64_t readElapsed();

    int64_t duration = 0;
    int64_t startTime = 0;
    int64_t now = 0;
    int64_t pausedTotal = 0;
    bool paused = false;
    bool running = false;
};

// The countdown of the mission scripts: every reading is 0 until the shell sets the time base
// (the game time at which play begins); the first reading that finds it set subtracts it once.
class tiCCountdownTimerEA : public tiCCountdownTimer {
  public:
    explicit tiCCountdownTimerEA(int64_t duration = 0) : tiCCountdownTimer(duration) {}
    // The time base is written once per archive, before the first of these timers.
    void serialize(poCArchive& archive, bool loading) override;

    // The time base every mission countdown shares: 0 not set yet, 1 used.
    static void setTimeBase(int64_t base);
    static int64_t getTimeBase();

  protected:
    int64_t readElapsed() override;
};

class tiCPeriodicTimer : public poCPersistence {
  public:
    explicit tiCPeriodicTimer(int64_t period = 0) : period(period) {}
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // The time since the last period began; 0 for a period of 0.
    virtual int64_t getPhase();
    virtual int64_t getTimeToNext();

    void start(int64_t p);
    void setPeriod(int64_t p) { period = p; }
    int64_t getPeriod() const { return period; }
    void resume();
    void pause();
    void clear();
    bool isRunning() const { return running; }
    // True when a period ended since the last ask.
    bool hasTicked();

  private:
    int64_t readElapsed();

    int64_t period = 0;
    int64_t startTime = 0;
    int64_t now = 0;
    int64_t pausedTotal = 0;
    bool paused = false;
    bool running = false;
    int32_t lastCount = 0;
};

class tiCTime : public poCPersistence {
  public:
    explicit tiCTime(int64_t value = 0, int64_t unitsPerSecond = 1000)
        : value(value), unitsPerSecond(unitsPerSecond) {}
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // Hours wrap at 24. Zeros when the units per second are not above 0.
    void split(int64_t& hours, int64_t& minutes, int64_t& seconds, int64_t& milliseconds) const;
    int64_t getValue() const { return value; }

  private:
    int64_t value;
    int64_t unitsPerSecond;
};
