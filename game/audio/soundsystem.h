// soundSystem and soundSample: the game's sound output. Declared here as far as the shell uses
// them; their code comes with the audio.
#pragma once

#include <cstdint>

class oxCFile;
class oxCNode;

class soundSample {
  public:
    // A sample of the open file's WAV image.
    soundSample(oxCFile& file, uint32_t bufferFlags, bool positional, float volume);
    ~soundSample();
    // True when the sample does not play (also when sound is off).
    bool isFinished();
    bool play(float volume, bool loop);
};

class soundSystem {
  public:
    // A non-positional sample of the named file; null when it cannot be had.
    soundSample* loadSample(const char* name, uint32_t flags);
    // Deletes the sample (null allowed).
    void releaseSample(soundSample* sample);
    // Once per rendered frame: the listener follows the camera node.
    void updateListener(oxCNode* node, float distanceFactor, float dopplerFactor,
                        float rolloffFactor, float horizontalScale, float verticalScale);
    void update();
};

// The program's one sound system.
extern soundSystem theSoundSystem;
