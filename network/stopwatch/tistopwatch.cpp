// tiCStopwatch: counts of the performance counter (or of the tick) turned into milliseconds.
#include "tistopwatch.h"

#include "syscounter.h"

// Keeps a start count and a last sampled count, in ticks of 1/frequency second, and converts their
// difference to milliseconds only on reading. Sampling moves lastCount; advance and copyStart move
// only startCount. The running flag gates no reading.
tiCStopwatch::tiCStopwatch() : tiCStopwatch(true) {}

tiCStopwatch::tiCStopwatch(bool usePerformanceCounter)
    : frequency(1000), startCount(0), lastCount(0), performanceCounter(false), running(false) {
    int64_t f = 0;
    if (usePerformanceCounter && sys::queryPerformanceFrequency(f) && f > 0) {
        frequency = f;
        performanceCounter = true;
    }
}

int64_t tiCStopwatch::now() const {
    int64_t count = 0;
    if (performanceCounter && sys::queryPerformanceCounter(count))
        return count;
    // The tick's high half is 0, as the counter it stands in for reports it.
    return int64_t(sys::getTickCount());
}

void tiCStopwatch::start() {
    running = true;
    startCount = now();
    lastCount = startCount;
}

void tiCStopwatch::stop() {
    running = false;
}

int64_t tiCStopwatch::elapsedMs() {
    sample();
    return sampledMs();
}

int64_t tiCStopwatch::advance(int64_t ms) {
    const int64_t counts = ms * frequency / 1000;
    startCount += counts;
    return counts;
}

int64_t tiCStopwatch::advanceUs(int64_t us) {
    // Truncates: at frequency 1000, 1500 us moves one count and 999 us none.
    const int64_t counts = us * frequency / 1000000;
    startCount += counts;
    return counts;
}

void tiCStopwatch::sample() {
    lastCount = now();
}

int64_t tiCStopwatch::sampledMs() const {
    // Multiplying first keeps fractions of a second: 500 counts at frequency 1000 give 500, not 0.
    return (lastCount - startCount) * 1000 / frequency;
}

void tiCStopwatch::elapsedHms(int64_t& hours, int64_t& minutes, int64_t& seconds, int64_t& ms) {
    // One sample feeds all four parts: 3723004 ms splits into 1, 2, 3 and 4.
    int64_t t = elapsedMs();
    hours = t / 3600000;
    t -= hours * 3600000;
    minutes = t / 60000;
    t -= minutes * 60000;
    seconds = t / 1000;
    ms = t - seconds * 1000;
}

void tiCStopwatch::copyStart(const tiCStopwatch& other) {
    // Only the count is taken, so both stopwatches must already share source and frequency.
    startCount = other.startCount;
}
