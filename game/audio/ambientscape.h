// ambientScape: the background sound bed of a running game. One looping track (the first of a
// list that plays, until the loop is restarted) and a set of one-shot sounds, one of which
// starts at random after a random pause. Its samples live in the sound system's loaded list.
#pragma once

#include <cstdint>
#include <vector>

class soundSample;

class ambientScape {
  public:
    // Loads the one-shots and the tracks (null-terminated lists of full paths; either may be
    // null), after stopping what was there. Missing files are skipped. Nothing without sound.
    void setup(const char* const* oneShotNames, const char* const* trackNames);
    // Once per frame with the game clock in milliseconds; restart starts the one-shot timer
    // anew without playing a one-shot.
    void update(int64_t now, bool restart);
    // Releases every sample and forgets what plays.
    void stop();
    // The next update starts the first track again at the current volume.
    void restartLoop();
    void setDelays(float minimum, float maximum);
    // Gives the playing track the volume and master volume when either changed.
    void applyVolume();

    // The ambient volume, 0..1.
    void setVolume(float volume);
    float getVolume() const { return volume; }

    int64_t getNextOneShotTime() const { return nextOneShotTime; }
    soundSample* getCurrentOneShot() const { return currentOneShot; }
    soundSample* getCurrentLoop() const { return currentLoop; }
    const std::vector<soundSample*>& getOneShots() const { return oneShots; }
    const std::vector<soundSample*>& getTracks() const { return tracks; }
    float getMinimumDelay() const { return minimumDelay; }
    float getMaximumDelay() const { return maximumDelay; }

  private:
    // Forgets samples of an earlier start of the sound system (it deleted them).
    void forgetStale();

    float minimumDelay = 10.0f;
    float maximumDelay = 0.0f;
    int64_t nextOneShotTime = -1;
    soundSample* currentOneShot = nullptr;
    soundSample* currentLoop = nullptr;
    int32_t nextTrack = 0;
    std::vector<soundSample*> oneShots;
    std::vector<soundSample*> tracks;
    float volume = 1.0f;
    float appliedVolume = -1.0f;
    float appliedMaster = -1.0f;
    uint32_t session = 0;
};

// The program's one ambient scape.
extern ambientScape theAmbientScape;
