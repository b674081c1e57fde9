// The sound output stand-in: an output device with a primary buffer and a 3-D listener, and
// secondary buffers of PCM data that the device mixes into its output (volumes, one-shot and
// looping play, cursors, duplicates sharing one block of data, positional buffers).
//
// Mixing runs on SDL's audio thread: every playing buffer is resampled from its own rate to the
// output rate (linear), scaled by its volume (hundredths of a decibel: gain 10^(mB/2000)), and a
// positional buffer also by its distance from the listener (beyond its minimum distance
// 20·log10(d/min) dB times the listener's roll-off factor; silent beyond its maximum distance
// when it asks for that), panned by the listener's orientation and pitched by the listener's
// motion (Doppler, held to half and double pitch); the sum is saturated to 16 bits.
//
// Without a sound card (no SDL audio driver that opens) creating a device fails, and the caller
// runs silent. SDL's `dummy` driver plays into nothing at the real pace and `disk` writes the
// output to the file $SDL_DISKAUDIOFILE. In manual mode (sndSetOptions) no SDL device is opened
// at all: the caller pulls the output with sndDevice::render, so cursors and levels are exact.
//
// Every function may be called from any thread; each device has one lock that its buffers and
// the mixer share.
#pragma once

#include <cstdint>

// PCM format: 8-bit unsigned or 16-bit signed little-endian samples, one or two channels.
struct sndFormat {
    uint16_t formatTag = 1; // 1: PCM, the only kind accepted
    uint16_t channels = 2;
    uint32_t samplesPerSecond = 22050;
    uint32_t avgBytesPerSecond = 88200;
    uint16_t blockAlign = 4; // bytes per frame
    uint16_t bitsPerSample = 16;
};

// Buffer capabilities, asked for at creation.
enum : uint32_t {
    sndBufferPrimary = 0x0001,     // the device's output: format and listener
    sndBufferLocSoftware = 0x0002, // mixed in software (always so here)
    sndBufferLocDefer = 0x0004,    // placed when played (always software here)
    sndBufferCtrl3D = 0x0008,      // positional
    sndBufferCtrlVolume = 0x0010,  // volume can be set
    sndBufferCtrlPositionNotify = 0x0020,
    sndBufferMute3DAtMaxDistance = 0x0040, // positional: silent beyond the maximum distance
};

// Play flags.
enum : uint32_t {
    sndPlayLooping = 0x1,
    sndPlayTerminateByTime = 0x2, // may be cut when voices run out (they never do here)
};

// Status bits.
enum : uint32_t {
    sndStatusPlaying = 0x1,
    sndStatusLooping = 0x2,
};

// Lock flags.
enum : uint32_t {
    sndLockEntireBuffer = 0x1,
};

// Cooperative levels.
enum : int32_t {
    sndCoopNormal = 1,
    sndCoopPriority = 2,
    sndCoopExclusive = 3,
};

// When a 3-D setting takes effect: at once, or at the next commit.
enum sndApply : uint32_t {
    sndApplyImmediate = 0,
    sndApplyDeferred = 1,
};

// Volumes in hundredths of a decibel; the minimum is silence.
constexpr int32_t sndVolumeMin = -10000;
constexpr int32_t sndVolumeMax = 0;

struct sndVector {
    float x = 0, y = 0, z = 0;
};

// The listener: where it is, how it moves and faces, and the world's factors (metres per unit,
// distance roll-off, Doppler strength).
struct sndListenerParams {
    sndVector position;
    sndVector velocity;
    sndVector front{0, 0, 1};
    sndVector top{0, 1, 0};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

struct sndCaps {
    // Hardware mixing buffers the device claims; there are none here unless a test says so.
    uint32_t hardwareMixingBuffers = 0;
    uint32_t outputRate = 0;
    uint32_t outputChannels = 0;
};

// How devices are made from now on (process-wide): manual mode, and the hardware mixing count
// the capabilities report.
struct sndOptions {
    bool manual = false;
    uint32_t hardwareMixingBuffers = 0;
};
void sndSetOptions(const sndOptions& options);
sndOptions sndGetOptions();

// Text of the last failure of this library.
const char* sndLastError();

class sndBuffer;
class snd3DBuffer;
class sndListener;

class sndDevice {
  public:
    // The default output device (SDL audio at 22050 Hz, stereo, 16 bits until the primary
    // buffer's format says otherwise), or in manual mode a device without output. Null when no
    // audio device opens (sndLastError says why).
    static sndDevice* create();
    // Closes the output. Buffers still held stay valid objects but are no longer mixed.
    void release();

    bool getCaps(sndCaps& out);
    // Remembers the window and level; the output is the same at every level.
    bool setCooperativeLevel(void* window, int32_t level);

    // A buffer: the primary buffer (flag sndBufferPrimary, no format or size; at most one), or
    // a secondary buffer of `bytes` bytes (a whole number of frames) in a PCM format. Null on a
    // bad description.
    sndBuffer* createBuffer(uint32_t flags, uint32_t bytes, const sndFormat* format);
    // A new secondary buffer on the same data, with its own cursor, volume and 3-D settings
    // (these start as at creation), stopped at position 0.
    sndBuffer* duplicateBuffer(sndBuffer* original);

    // Applies every deferred 3-D setting of the listener and of this device's buffers.
    bool commitDeferredSettings();

    bool isManual();
    // Manual mode: mixes `frames` frames of interleaved 16-bit stereo at the output rate into
    // out, advancing every playing buffer. Answers the frames written (0 outside manual mode).
    int render(int16_t* out, int frames);

  protected:
    sndDevice() = default;
    ~sndDevice() = default;
};

class sndBuffer {
  public:
    void release();

    bool getCaps(uint32_t& flags, uint32_t& bytes);
    bool getFormat(sndFormat& out);
    // The primary buffer only: the output's format (rate and channels of the mix).
    bool setFormat(const sndFormat& format);

    // Access to the bytes from offset on (the whole buffer with sndLockEntireBuffer), in up to
    // two pieces when the range wraps past the end.
    bool lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes, uint32_t flags);
    bool unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);

    // Hundredths of a decibel, sndVolumeMin..sndVolumeMax (needs sndBufferCtrlVolume).
    bool setVolume(int32_t volume);
    bool getVolume(int32_t& volume);

    // Starts from the current position, once or looping (sndPlay flags).
    bool play(uint32_t flags);
    // Stops, keeping the position.
    bool stop();
    bool setCurrentPosition(uint32_t bytes);
    // The play cursor, and the write cursor a little ahead of it while playing.
    bool getCurrentPosition(uint32_t* play, uint32_t* write);
    bool getStatus(uint32_t& status);
    // The play flags of the last play.
    uint32_t getPlayFlags();

    // The positional side of a secondary buffer made with sndBufferCtrl3D (null otherwise);
    // it lives as long as the buffer.
    snd3DBuffer* get3D();
    // The listener of a primary buffer made with sndBufferCtrl3D (null otherwise).
    sndListener* getListener();

  protected:
    sndBuffer() = default;
    ~sndBuffer() = default;
};

class snd3DBuffer {
  public:
    bool setPosition(float x, float y, float z, sndApply apply);
    bool getPosition(sndVector& out);
    bool setMinDistance(float distance, sndApply apply);
    bool setMaxDistance(float distance, sndApply apply);
    bool getMinDistance(float& out);
    bool getMaxDistance(float& out);

  protected:
    snd3DBuffer() = default;
    ~snd3DBuffer() = default;
};

class sndListener {
  public:
    bool getAllParameters(sndListenerParams& out);
    bool setAllParameters(const sndListenerParams& params, sndApply apply);
    // The device's commitDeferredSettings.
    bool commitDeferredSettings();

  protected:
    sndListener() = default;
    ~sndListener() = default;
};
