// The building manager (bolt-on type 4, the mission action "ACBM"): keeps a computer player
// supplied with one type of building at up to six named places of a mission (zones or named
// positions of the level's zone list). Each run it finds which places have their building and asks
// the resource manager for the missing ones; with rebuilding off it suspends itself once no place
// waits.
#pragma once

#include "ai/aimanagers.h"
#include "world/objpos.h"

#include <cstdint>
#include <vector>

class player;
class territory;

class aiBuildingManager : public aiBoltOnManager {
  public:
    static constexpr int32_t kPlaces = 6;
    // Place references as the mission actions encode them: a zone or a named position by index.
    static constexpr int32_t kZoneRef = 0x10000000;
    static constexpr int32_t kPositionRef = 0x40000000;
    // The bytes of one place in the archive's block.
    static constexpr size_t kPlaceBytes = 28;

    struct place {
        // -1: empty; else a zone or position reference.
        int32_t target = -1;
        // Requested or empty; false while the place waits to be requested.
        bool done = true;
        // The building's site; x = 0 until known.
        objpos site;
        // The building standing there; 0 unknown.
        int32_t handle = 0;
    };

    // For the archive's factory only.
    aiBuildingManager();
    explicit aiBuildingManager(aiBoltOnManagerManager* owner);
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const override { return "Building Manager"; }
    void restartTimer() override;
    // 0: at most this many standing; 1: the building type; 2: requests per run; 3: the period in
    // seconds; 4: places at random; 5: rebuild; 6..11: the places.
    void setParameter(int32_t index, int32_t value) override;
    void process(player* p) override;

    territory* where = nullptr;
    int32_t maxCount = 0;
    int32_t buildingType = 0;
    place places[kPlaces];
    int32_t countPerPass = 0;
    int32_t periodSeconds = 0;
    int32_t placeCount = 0;
    bool randomOrder = false;
    bool rebuild = true;

  private:
    // The place's point in the level (a zone's centre, a named position's point); false when the
    // reference names neither.
    static bool pointOf(int32_t target, objpos& out);
    // Searches the place for a standing building of the type; true (and the handle kept) when
    // one is found.
    bool findStanding(place& at) const;
    // Requests the place's building; false when its position cannot take it (the place is
    // given up).
    bool request(player* p, place& at);
};
