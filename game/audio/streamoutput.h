// streamOutput: the one looping buffer through which all music is heard (22050 Hz stereo 16-bit,
// 0xE000 bytes, 650 ms). Its thread watches the write cursor every 100 ms and, when the cursor
// enters quarter k, has the music engine mix the next 162.5 ms into quarter (k + 2) mod 4; the
// quarters are filled in strict rotation, so a missed quarter waits for the cursor to come round.
// The game starts, stops and sets the volume of the stream; the music engine only fills it.
//
// The sound system opens the stream at its init and closes it at its shutdown.
#pragma once

#include <cstdint>

class sndBuffer;

class streamOutput {
  public:
    static constexpr uint32_t kBufferBytes = 0xE000;
    static constexpr uint32_t kQuarterBytes = 0x3800;
    // One quarter's samples, each in the low half of a word of the mix buffer.
    static constexpr uint32_t kQuarterWords = kQuarterBytes / 2;
    static constexpr uint32_t kMixWords = 0x7000;
    // Sound groups the music engine mixes into a quarter.
    static constexpr int kGroupsPerQuarter = 32;

    // Makes the buffer (silent, not playing) and starts the thread. False without sound or
    // when the buffer cannot be made.
    static bool init();
    // Plays the buffer looping, filling all four quarters first after a stop. False without a
    // buffer or when it does not play.
    static bool restart();
    // Holds the thread, stops and rewinds the buffer and silences it; the next restart refills.
    static void stop();
    // The music volume 0..1 (the master volume applies).
    static void setVolume(float volume);
    // The silencing step of stop alone.
    static void silence();
    // The single steps of stop.
    static void requestStop();
    static void clearStop();
    static void rewind();
    // The end of the stream: the thread stopped and joined, the buffer released.
    static void shutdown();

    // One pass of the thread's loop, without its sleep.
    static void poll();
    // Mixes the next stretch of music into quarter q (0..3).
    static void fillQuarter(int quarter);
    // Without the thread, for tests that drive the poll by hand: takes effect at the next init.
    static void setThreadless(bool threadless);

    static sndBuffer* getBuffer();
    // The quarter the thread expects the write cursor in next (0..3).
    static int expectedQuarter();
    static bool isStopRequested();
    static bool isRefillPending();
};
