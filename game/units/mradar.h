// mradar: the mobile radar (object type 17), an unarmed ground vehicle with a cloaking and
// revealing field of its type's visible range, a turning dish, a radar data word as the radar
// buildings have, and its sightings reported to a computer owner's reconnaissance.
#pragma once

#include "world/vehicle.h"

#include <cstdint>

class mradar : public vehicle {
  public:
    static constexpr int32_t kType = 17;
    static constexpr int kStateCount = 6;

    mradar(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    mradar();

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 1; }

    // ---- overrides ----
    bool isRadar() override { return true; }
    int getRadarData() override { return radarData; }
    void setRadarData(int value) override { radarData = value; }
    void resetTurret() override {}
    // The fire node, the tracks and the dish turning.
    void restoreAfterLoad() override;
    int update() override;

    // The GS_STAND handler: an attack only if a target were ever acquired (never with the
    // shared combat component); a pursuit goes on.
    int stand();

    static const stateHandler kStates[kStateCount];

    // Saved.
    int32_t radarData = 0;
};
