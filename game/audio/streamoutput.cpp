/*
 * Streams mixed music into one looping sound buffer split into four quarters. A worker thread
 * polls the write cursor and has the music player mix the quarter two ahead of it, so fresh sound
 * is in place before the cursor arrives. One static state object is shared by the thread and the
 * callers, who halt the thread through a request and acknowledge pair of flags. Opening the stream
 * leaves the stop requested, so nothing is polled until a restart clears it.
 */
#include "audio/streamoutput.h"

#include "audio/musicplayer.h"
#include "audio/soundsystem.h"
#include "oxgeom.h"
#include "shell/thread.h"
#include "sndsound.h"
#include "systhread.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "oxlockstep.h"

namespace {

struct Stream {
    sndBuffer* buffer = nullptr;
    std::vector<int32_t> mix;
    // True while the buffer holds silence, after init or silence(); fillQuarter clears it, and
    // restart then knows whether to mix all four quarters first.
    bool refillOnRestart = false;
    // The handshake with the thread, under the lock.
    std::mutex lock;
    // Both flags start true, so polling stays idle until restart and a stop request made before
    // that need not wait.
    std::atomic<bool> stopRequested{true};
    std::atomic<bool> stopped{true};
    std::atomic<bool> threadRunning{false};
    // The quarter the cursor is expected in next; the thread's own, never reset.
    int expected = 0;
    // Read by init when it decides on starting the thread, so it must be set before; the caller
    // then has to call poll itself.
    bool threadless = false;
    thread worker{"stream"};

    ~Stream() { streamOutput::shutdown(); }
};

Stream& stream() {
    static Stream s;
    return s;
}

void streamBody(void*) {
    Stream& s = stream();
    s.threadRunning = true;
    while (s.threadRunning && !s.worker.stopRequested()) {
        streamOutput::poll();
        // The exit sets the event: the thread ends without waiting out its sleep.
        sys::waitForEvent(s.worker.event, 100);
    }
}

} // namespace

bool streamOutput::init() {
    Stream& s = stream();
    sndDevice* device = theSoundSystem.getDevice();
    if (!soundSystemReady || !device)
        return false;
    if (s.buffer)
        return true;
    // The new buffer is silent, so the first restart must mix into it before playing.
    s.refillOnRestart = true;
    s.mix.assign(kMixWords, 0);
    sndFormat format;
    format.channels = 2;
    format.samplesPerSecond = 22050;
    // 22050 frames a second times 4 bytes a frame, two channels of 2 bytes each.
    format.avgBytesPerSecond = 88200;
    format.blockAlign = 4;
    format.bitsPerSample = 16;
    s.buffer = device->createBuffer(sndBufferCtrlVolume, kBufferBytes, &format);
    if (!s.buffer)
        return false;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (s.buffer->lock(0, 0, &first, &firstBytes, &second, &secondBytes, sndLockEntireBuffer)) {
        std::memset(first, 0, firstBytes);
        s.buffer->unlock(first, firstBytes, second, secondBytes);
    }
    musicPlayer::resetChannelGains();
    if (!s.threadless && !s.worker.handle) {
        s.threadRunning = true;
        // A false result from start means success here; otherwise threadRunning is taken back.
        if (!s.worker.start(streamBody, nullptr))
            // Without the privilege to raise it, the thread runs at normal priority.
            s.worker.setPriority(sys::kThreadPriorityHighest);
        else
            s.threadRunning = false;
    }
    return true;
}

bool streamOutput::restart() {
    Stream& s = stream();
    if (!s.buffer)
        return false;
    // The flag is tested once, before the loop, because the first fillQuarter already clears it.
    // Filling comes before clearStop, while poll still returns early.
    if (s.refillOnRestart)
        for (int q = 0; q < 4; ++q)
            fillQuarter(q);
    clearStop();
    return s.buffer->play(sndPlayLooping);
}

void streamOutput::stop() {
    Stream& s = stream();
    if (!s.buffer)
        return;
    // The thread must acknowledge first, or it could mix a quarter over the silence written below.
    requestStop();
    s.buffer->stop();
    rewind();
    silence();
}

void streamOutput::setVolume(float volume) {
    // The master volume is applied at this moment, so a later change to it needs another call.
    // With a master of 1.0, 0.5 gives about -1000, or 10 dB down.
    if (sndBuffer* buffer = stream().buffer)
        buffer->setVolume(soundVolumeToAttenuation(volume));
}

void streamOutput::silence() {
    Stream& s = stream();
    if (!s.buffer)
        return;
    // A failed lock is retried up to 100 times, 10 ms apart, so this can block for about a second
    // before giving up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstBytes = 0, secondBytes = 0;
        const bool locked =
            s.buffer->lock(0, 0, &first, &firstBytes, &second, &secondBytes, sndLockEntireBuffer);
        if (locked) {
            std::memset(first, 0, firstBytes);
            if (second)
                std::memset(second, 0, secondBytes);
            s.buffer->unlock(first, firstBytes, second, secondBytes);
            break;
        }
        sys::sleep(10);
    }
    s.refillOnRestart = true;
}

void streamOutput::requestStop() {
    Stream& s = stream();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stopRequested = true;
        // Nobody else would acknowledge it.
        if (!s.worker.handle)
            s.stopped = true;
    }
    // The worker sleeps up to 100 ms between polls, so the caller can wait about that long.
    while (!s.stopped)
        sys::sleep(1);
}

void streamOutput::clearStop() {
    Stream& s = stream();
    std::lock_guard<std::mutex> guard(s.lock);
    s.stopRequested = false;
}

void streamOutput::rewind() {
    if (sndBuffer* buffer = stream().buffer)
        buffer->setCurrentPosition(0);
}

void streamOutput::shutdown() {
    Stream& s = stream();
    if (!s.buffer)
        return;
    // This must come while the thread still runs, since only its poll can acknowledge; the buffer
    // is released after the thread's exit.
    requestStop();
    s.threadRunning = false;
    s.worker.exit();
    s.mix.clear();
    s.buffer->release();
    s.buffer = nullptr;
    s.stopRequested = true;
    s.stopped = true;
}

void streamOutput::poll() {
    Stream& s = stream();
    if (s.stopRequested) {
        if (!s.stopped) {
            std::lock_guard<std::mutex> guard(s.lock);
            s.stopped = true;
        }
        return;
    }
    if (s.stopped) {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stopped = false;
    }
    uint32_t play = 0, write = 0;
    if (!s.buffer || !s.buffer->getCurrentPosition(&play, &write))
        return;
    const uint32_t e = kQuarterBytes;
    // Strict bounds: a cursor on a quarter's boundary fills nothing.
    const uint32_t k = write / e;
    // After a fill the expected quarter moves on, so further polls in the same quarter do nothing.
    // With 3 expected and the cursor inside 3, quarter 1 is filled and 0 is expected next.
    if (write % e == 0 || int(k) != s.expected)
        return;
    fillQuarter(int((k + 2) % 4));
    s.expected = (s.expected + 1) % 4;
}

void streamOutput::fillQuarter(int quarter) {
    Stream& s = stream();
    if (!s.buffer || quarter < 0 || quarter > 3)
        return;
    std::fill(s.mix.begin(), s.mix.begin() + kQuarterWords, 0);
    oxSetFPUPrecision(OX_FPU_EXTENDED);
    const int32_t* end = musicPlayer::mix(s.mix.data(), kGroupsPerQuarter);
    oxRestoreFPUPrecision();
    // An end pointer at or before the start counts as no words, and a longer result is cut to one
    // quarter.
    const size_t words =
        std::min<size_t>(size_t(end > s.mix.data() ? end - s.mix.data() : 0), kQuarterWords);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (s.buffer->lock(uint32_t(quarter) * kQuarterBytes, kQuarterBytes, &first, &firstBytes,
                       &second, &secondBytes, 0)) {
        int16_t* to = static_cast<int16_t*>(first);
        // Keeps the low 16 bits without clamping, so mixed values must already lie within -32768
        // to 32767; 40000 would become -25536.
        for (size_t i = 0; i < words && i < firstBytes / 2; ++i)
            to[i] = int16_t(uint16_t(uint32_t(s.mix[i]) & 0xFFFF));
        s.buffer->unlock(first, firstBytes, second, secondBytes);
    }
    s.refillOnRestart = false;
    musicPlayer::resetChannelGains();
}

void streamOutput::setThreadless(bool threadless) {
    stream().threadless = threadless;
}

sndBuffer* streamOutput::getBuffer() {
    return stream().buffer;
}

int streamOutput::expectedQuarter() {
    return stream().expected;
}

bool streamOutput::isStopRequested() {
    return stream().stopRequested;
}

bool streamOutput::isRefillPending() {
    return stream().refillOnRestart;
}
