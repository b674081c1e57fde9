// camPlayer: a campaign profile (the current one is the game root's). Declared here as far as
// the shell uses it; its code comes with the front end.
#pragma once

#include "oxcolour.h"

#include <cstdint>

class camPlayer {
  public:
    camPlayer();
    ~camPlayer();
    // Whether any campaign profile file exists.
    static bool profileExists();
    // Writes a new profile of the name; false when it could not.
    static bool createProfile(const char* name);
    // Lists the profiles; the index of the first is 0.
    static int32_t listProfiles();
    static int32_t getLevelReached(int32_t profile);
    static int32_t getCurrentLevel(int32_t profile);
    // Copies the listed profile into this one.
    void copyProfile(int32_t profile);
    int32_t getDifficulty() const;
    // The profile's player name.
    const char* getName() const;
    // Brings the profile's campaign map up to the level being started.
    void updateCampaignMap();
    // Records the end of the current mission (won or lost) in the profile.
    void recordMissionResult(bool won);

    // ---- Used by the menu container and the buttons ----
    // The profile's interface panel colour (red, green, blue, alpha), and its text colour.
    oxCColour getPanelColour() const;
    oxCColour getTextColour() const;
    // ---- End of the menu container and the buttons ----
};
