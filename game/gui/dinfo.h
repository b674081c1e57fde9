// dInfo: the layout record from which every componant and every screen is built: a position and
// a size on the 640x480 interface base (x to the right, the z fields holding y and the height),
// the componant's id within its screen, two positions and a size for widgets with sub-areas,
// style flags and a periodic timer. Screens keep their records as static data; a componant keeps
// its own copy.
#pragma once

#include "catalogue/objsize.h"
#include "shell/timers.h"
#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class dInfo : public poCPersistence {
  public:
    // Every number 0, flags 1, timer idle; only for reading archives: reports otherwise.
    dInfo();
    // The common form; a period other than 0 (milliseconds) starts the timer.
    dInfo(float x, float y, float w, float h, int16_t componantId, uint8_t flags, int64_t period);
    // The full form with the sub-areas.
    dInfo(float x, float y, float w, float h, int16_t componantId, float xA, float yA, float xB,
          float yB, float wP, float hP, uint8_t flags, int64_t period);
    dInfo(const dInfo& other) = default;
    dInfo& operator=(const dInfo& other) = default;
    ~dInfo() override = default;

    void serialize(poCArchive& archive, bool loading) override;

    objpos position;
    objsize size;
    int16_t componantId = 0;
    objpos partPositionA;
    objpos partPositionB;
    objsize partSize;
    uint8_t flags = 1;
    tiCPeriodicTimer timer;
};
