// The looping sound that a unit plays while it keeps working its weapon (or its welder): three
// sample slots shared by every unit of a class, taken in turn 0, 1, 2, 0 as units start, and on
// each unit the instance it plays, refreshed to its position about every tenth update. Sound
// only: nothing of it reaches the world, so it is neither saved nor drawn from the game's
// generators.
#pragma once

#include <cstdint>

class objpos;
class soundSample;

// A class's three shared slots, its sample files and their rows in the sound-effect table
// (volume factor and 3-D distances), and the slot the class's next loop takes.
struct loopSamples {
    static constexpr int kSlots = 3;
    const char* files[kSlots];
    const char* rows[kSlots];
    soundSample* slots[kSlots] = {};
    int32_t next = 0;

    // Empties the slots (a loaded game requires the samples again).
    void clearSlots();
};

// One unit's loop. Every operation does nothing while the sound system is inert.
class firingLoop {
  public:
    // A refresh every so many updates.
    static constexpr int32_t kRefreshUpdates = 8;
    // Instances of one sample keep at least this far apart.
    static constexpr float kMinSpacing = 8.0f;

    // Begins the loop at the position when the unit's slot plays nothing: the class's next slot
    // is taken, and the class moves on to the following one when an instance was had.
    void start(loopSamples& set, const objpos& at);
    // Every update after the state handlers: the playing loop follows the position.
    void keep(loopSamples& set, const objpos& at);
    // Silences the instance of the unit's slot.
    void stop(loopSamples& set);
    // Silences every slot's instance (the unit goes).
    void stopAll(loopSamples& set);
    bool isPlaying() const { return instances[slot] != 0; }

    // The slot in use, each slot's instance (0 none), the updates to the next refresh and the
    // volume last applied.
    int32_t slot = 0;
    uint32_t instances[loopSamples::kSlots] = {};
    int32_t countdown = kRefreshUpdates;
    float volume = 0.0f;

  private:
    // The slot's sample, loaded now or queued; null while it is not there.
    soundSample* require(loopSamples& set, int32_t index);
};
