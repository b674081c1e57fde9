// tiCStopwatch: the millisecond stopwatch on the performance counter that the game's clocks
// and the networking library read. Without a counter it counts the millisecond tick instead
// (frequency 1000).
//
// One source serves several deliverables: each compiles it in with jx_add_stopwatch, which
// hides its symbols (JX_STOPWATCH_HIDDEN) so that the copies never clash.
#pragma once

#include <cstdint>

#if defined(JX_STOPWATCH_HIDDEN)
#define JX_STOPWATCH_VISIBILITY __attribute__((visibility("hidden")))
#else
#define JX_STOPWATCH_VISIBILITY __attribute__((visibility("default")))
#endif

class JX_STOPWATCH_VISIBILITY tiCStopwatch {
  public:
    // Stopped; on the performance counter when the machine has one.
    tiCStopwatch();
    // On the tick count when usePerformanceCounter is false (or there is no counter).
    explicit tiCStopwatch(bool usePerformanceCounter);
    ~tiCStopwatch() {}

    // Running, from now.
    void start();
    // Not running; the counts stay.
    void stop();
    bool isRunning() const { return running; }

    // Samples now and returns the milliseconds since the start, running or not.
    int64_t elapsedMs();
    // Moves the start forward so that elapsedMs drops by ms; returns the counts moved.
    int64_t advance(int64_t ms);
    int64_t advanceUs(int64_t us);

    // Samples now without computing.
    void sample();
    // Milliseconds from the start to the last sample.
    int64_t sampledMs() const;
    // elapsedMs split into hours, minutes, seconds and milliseconds.
    void elapsedHms(int64_t& hours, int64_t& minutes, int64_t& seconds, int64_t& ms);
    // Takes the start count of another stopwatch, so that both read on one time base.
    void copyStart(const tiCStopwatch& other);

    int64_t getFrequency() const { return frequency; }
    int64_t getStartCount() const { return startCount; }
    bool hasPerformanceCounter() const { return performanceCounter; }

  private:
    int64_t now() const;

    int64_t frequency;
    int64_t startCount;
    int64_t lastCount;
    bool performanceCounter;
    bool running;
};
