// radar: a building whose field covers its type's range; enemy objects in it are revealed to
// its owner, and the owner's computer player tracks it.
#pragma once

#include "world/building.h"

#include <cstdint>

class radar : public building {
  public:
    static constexpr int32_t kType = 32;

    // For the archive only.
    radar() = default;
    radar(const objpos& at, player* newOwner);
    ~radar() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 1; }
    int update() override;
    bool isRadar() override { return true; }
    int getRadarData() override { return radarData; }
    void setRadarData(int value) override { radarData = value; }
    // Straight to the command object's panel orders (none of the building's).
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    void restoreAfterLoad() override {}

    int32_t radarData = 0;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];
};
