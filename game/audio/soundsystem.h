// soundSystem and soundSample: the game's one way to the sound output. A soundSample is one WAV
// file in one sound buffer, which can also hand out positional playing instances (duplicates of
// its buffer) under 32-bit handles. The soundSystem owns the device, the primary buffer and the
// listener, every loaded sample, the speech queue its loader thread plays, and the volumes.
// Everything else plays sound through these two classes.
//
// The sound system is inert until init succeeds: every operation then does nothing and
// answers false, null or 0, so the game runs silent without a sound device.
#pragma once

#include "sndsound.h"
#include "winwindow.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class oxCFile;
class oxCNode;

// Instance handles: 0x0F000001 + the instance's index in its sample; 0 is none.
constexpr uint32_t kFirstInstanceHandle = 0x0F000001u;
// At most this many instances per sample.
constexpr int kMaxInstances = 9;
// The rate of the output, above which 16-bit samples are reduced when they load.
constexpr int32_t kOutputRate = 22050;
// The quietest attenuation the conversion gives, in hundredths of a decibel.
constexpr int32_t kQuietestAttenuation = -9997;

// The global volume factor applied by every conversion (1.0 at start).
extern float soundMasterVolume;
// The device reports one hardware mixing buffer in all: buffers are then made without deferred
// location and instances play without being cut by time.
extern bool soundSoftwareOnly;
// Set by soundSystem::init (the music engine reads it).
extern bool soundSystemReady;

// Linear volume × master volume as a buffer volume in hundredths of a decibel: 0 from 1 up,
// -9997 at 0 and below, otherwise log10(v) × 3321.928 (about 1000 × log2 v) truncated.
int32_t soundVolumeToAttenuation(float volume);

class soundSample {
  public:
    // A sample of the open file's WAV image, with the given buffer flags (0: volume control
    // and deferred location, positional control and mute at the maximum distance for a
    // positional sample). When the file is no playable WAV no buffer is made (isLoaded false).
    soundSample(oxCFile& file, uint32_t bufferFlags, bool positional, float volume);
    ~soundSample();
    soundSample(const soundSample&) = delete;
    soundSample& operator=(const soundSample&) = delete;

    // Finds the "fmt " and "data" chunks of a RIFF WAVE image of `bytes` bytes, walking the
    // chunks from byte 12 within the image and the RIFF size; each output may be null. The
    // format needs at least 14 bytes (bitsPerSample 0 when it has no bits field). With `data`
    // asked for, the data chunk must lie wholly inside; without it only its declared size is
    // given (enough for a header read alone). False when not found.
    static bool parseWave(const uint8_t* image, uint32_t bytes, sndFormat* format,
                          const uint8_t** data, uint32_t* dataBytes);
    // Reduces 16-bit PCM data above the output rate in place by the whole factor
    // rate ÷ 22050: every group of that many frames becomes one frame of the sum of its samples
    // each times 0.9999999 ÷ factor, truncated. Adjusts the format; answers the new data size.
    static uint32_t reduceRate(sndFormat& format, uint8_t* data, uint32_t dataBytes);
    // The playable sound of a WAV image: parsed, refused unless plain PCM of one or two
    // channels at 8 or 16 bits with a rate and a frame size that fit, cut to whole frames, and
    // reduced in place. False when there is no sound to play.
    static bool decodeWave(uint8_t* image, uint32_t bytes, sndFormat& format, uint8_t*& data,
                           uint32_t& dataBytes);

    bool isLoaded() const { return buffer != nullptr; }

    // Non-positional: the buffer volume (when its attenuation changed); then from the start,
    // once or looping. True when it plays.
    bool play(float volume, bool loop);
    bool setVolume(float volume);
    // Stops and rewinds.
    void stop();
    // True when the buffer does not play, and also when sound is off.
    bool isFinished();
    // A duplicate played once at the sample's volume; setVolumeAndPlayOneShot sets it first.
    bool playOneShot();
    bool setVolumeAndPlayOneShot(float volume);
    // A positional duplicate played once at the world position; true also when out of range.
    bool playOneShotAt(float x, float y, float z);
    // Positional samples only: the distances in world units.
    bool setDistances(float minimum, float maximum);
    void setMinSpacing(float spacing);

    // A positional instance placed at the world position (not yet playing), or 0 when out of
    // range, too close to another live instance, or nine are alive.
    uint32_t acquireInstance(float x, float y, float z);
    // Stops, rewinds and starts the instance looping at the sample's volume.
    bool playInstance(uint32_t handle);
    // Follows a playing instance every frame; releases it (handle set to 0, false) once it is
    // out of range and no longer playing.
    bool moveInstance(uint32_t& handle, float x, float y, float z, float volume);
    // Stops and rewinds the instance and frees its handle for reuse.
    void stopInstance(uint32_t handle);

    const char* getName() const { return name.c_str(); }
    // Seconds of sound.
    float getDuration() const { return duration; }
    float getVolume() const { return volume; }
    bool isPositional() const { return positional; }
    float getMinDistance() const { return minDistance; }
    float getMaxDistance() const { return maxDistance; }
    sndBuffer* getBuffer() const { return buffer; }
    // The instance's buffer (null for a handle that names none).
    sndBuffer* getInstance(uint32_t handle) const;
    int getInstanceCount() const { return int(instances.size()); }

  private:
    friend class soundSystem;

    // The index of a live instance handle, or -1.
    int instanceIndex(uint32_t handle) const;
    bool isFreeHandle(uint32_t handle) const;
    // Plays a duplicate once; false (nothing kept) on failure.
    bool startOneShot(sndBuffer* copy, snd3DBuffer* positional);

    std::vector<sndBuffer*> instances;
    std::vector<snd3DBuffer*> instances3D;
    std::vector<uint32_t> freeHandles;
    sndBuffer* buffer = nullptr;
    snd3DBuffer* buffer3D = nullptr;
    uint32_t bufferFlags = 0;
    uint32_t bufferBytes = 0;
    std::string name;
    bool registered = false;
    bool positional = false;
    float duration = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float volume = 0.0f;
    float minSpacing = 0.0f;
};

class soundSystem {
  public:
    soundSystem();
    // Stops the loader thread and releases everything (shutdown).
    ~soundSystem();
    soundSystem(const soundSystem&) = delete;
    soundSystem& operator=(const soundSystem&) = delete;

    // Opens the output on the window: device, exclusive level, the primary buffer at 22050 Hz
    // stereo 16-bit with its listener, then starts the loader thread. False without a device.
    bool init(winHandle window);
    // Sets the cooperative level for another window.
    bool setWindow(winHandle window);
    // Back to the state before init: the loader thread stopped and joined, every slot nulled,
    // every sample and one-shot released, the device closed.
    void shutdown();
    bool isInitialised() const { return device != nullptr; }
    // Changes at every successful init and at every shutdown: samples kept from another
    // session no longer exist.
    uint32_t getSession() const { return session; }

    // A non-positional sample of the file (through the search paths) at volume 1.0 with the
    // buffer flags (0: volume control), kept in the loaded list; null when the file is missing
    // (silently) or no playable WAV ("failed to load " line).
    soundSample* loadSample(const char* name, uint32_t flags);
    // Deletes the sample (null allowed) and every mention of it in the loaded list.
    void releaseSample(soundSample* sample);
    // Fills the caller's slot with a sample of the file: kind 1 is transient (freed once it has
    // finished, and never positional), any other kind resident until releaseAll. True at once
    // for a filled slot; false, with the "failed to load " line, when it cannot be had.
    bool requireSample(soundSample** slot, const char* name, int32_t kind, bool positional,
                       float volume);
    // Nulls every registered slot and deletes every resident sample (level start, game end).
    void releaseAll();
    // Loads and plays the file once at the speech volume, freed once finished.
    bool playSpeech(const char* name);
    // Queues the file for the loader thread; refused while queued speech is in flight.
    bool queueSpeech(const char* name, float volume);

    // Once per rendered frame: frees finished transient samples and one-shots.
    void update();
    // Once per rendered frame: the listener follows the camera node. False without a node or a
    // listener.
    bool updateListener(oxCNode* node, float distanceFactor, float dopplerFactor,
                        float rolloffFactor, float horizontalScale, float verticalScale);

    void setMasterVolume(float volume);
    void setSpeechVolume(float volume);
    float getSpeechVolume() const { return speechVolume; }

    // Stops and rewinds every sample's own buffer.
    void stopAll();
    // Stops every playing instance of every resident sample.
    void stopInstances();
    // Stops what plays; resumeAll starts the stopped instances again where they stood.
    void pauseAll();
    void resumeAll();
    bool playLoadedSample(int index);

    // The device (null while inert), for the music stream and for tests.
    sndDevice* getDevice() const { return device; }
    sndListener* getListener() const { return listener; }
    const sndListenerParams& getListenerParams() const { return listenerParams; }
    float getHorizontalScale() const { return horizontalScale; }
    float getVerticalScale() const { return verticalScale; }
    // A world position in the listener's space.
    sndVector scale(float x, float y, float z) const;

    // What the loader thread and the queue hold (under the lock).
    bool isSpeechQueueEmpty();
    bool isQueuedSpeechInFlight();
    // Whether any transient sample is alive.
    bool hasTransientSamples() const { return !transientSamples.empty(); }
    // The sample lists, for the ambient scape and for tests.
    const std::vector<soundSample*>& getLoadedSamples() const { return loadedSamples; }
    const std::vector<soundSample*>& getResidentSamples() const { return residentSamples; }
    const std::vector<soundSample*>& getTransientSamples() const { return transientSamples; }
    int getOneShotCount() const { return int(oneShots.size()); }

  private:
    friend class soundSample;

    void loaderLoop();
    void stopLoader();
    // A sample of the open file, or null (with the "failed to load " line) when no playable
    // WAV.
    soundSample* makeSample(oxCFile& file, const char* name, uint32_t flags, bool positional,
                            float volume);

    std::vector<soundSample*> speechInFlight;
    std::vector<std::string> speechQueueNames;
    std::thread loader;
    std::vector<float> speechQueueVolumes;
    std::recursive_mutex lock;
    std::condition_variable_any wake;
    bool running = false;
    float speechVolume = 80.0f / 127.0f;
    sndListener* listener = nullptr;
    sndListenerParams listenerParams;
    sndBuffer* primary = nullptr;
    sndDevice* device = nullptr;
    sndCaps deviceCaps;
    std::vector<soundSample*> loadedSamples;
    std::vector<soundSample*> residentSamples;
    std::vector<soundSample**> registeredSlots;
    std::vector<soundSample*> transientSamples;
    std::vector<sndBuffer*> pausedInstances;
    std::vector<sndBuffer*> oneShots;
    std::vector<snd3DBuffer*> oneShots3D;
    float horizontalScale = 0.09f;
    float verticalScale = 1.0f;
    winHandle window = nullptr;
    uint32_t session = 0;
};

// The program's one sound system.
extern soundSystem theSoundSystem;
