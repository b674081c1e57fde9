// commandObjTimer: the work meter of a command object. It advances manufacture, construction,
// selling, upgrading and research by game time and pays for the work a little every frame out of
// the owner's credits; every job of one player shares that player's work budget, so all of them
// slow down together when the credits run short. It also answers how long a job takes and how
// much of it remains (interface bars, computer players, the designers' dialogs).
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class objectInfo;

class commandObjTimer : public poCPersistence {
  public:
    // The kinds of job.
    enum Kind : int32_t {
        kManufacture = 0, // of productType, or construction of the object itself (productType 0)
        kSell = 1,
        kUpgrade = 2,
        kRepair = 3,
        kPlainBuild = 4, // build time without the type's multiplier (estimates only)
        kResearch = 5,
        kIdle = 9,
    };

    // The timer of a command object: idle.
    explicit commandObjTimer(commandObj* object);
    // A timer of no object for estimates: the kind of job and its product type.
    commandObjTimer(int kind, int productType);
    // For loading only.
    commandObjTimer();
    ~commandObjTimer() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Begins a job: progress and payment start at 0.
    void start(int kind, int productType, int data, int value);
    // Records data and value, advances the job by one frame and pays for it; true exactly on the
    // frame the job completes (the timer is then idle). free matters for upgrades only.
    bool tick(bool free, int data, int value);
    // The whole job's milliseconds; damageAdjusted slows research of a damaged object.
    uint32_t getDuration(bool damageAdjusted);
    // The milliseconds left of the running job.
    uint32_t getRemaining();
    // The milliseconds a job of this timer's kind takes for a cost (designers' dialogs); the
    // smallest 64-bit value when the result is out of range (a rate of 0 among others).
    int64_t compute(int cost, int modifierPercent);
    // Five durations of four display numbers each (hours, minutes, seconds, milliseconds): plain
    // build, modified build, upgrade, sell, repair.
    void estimate(int ignored, int out[20], int cost, int modifierPercent);
    void estimateForType(int productType, int out[20]);

    commandObj* object = nullptr;
    // Credits paid into the current job so far.
    float spent = 0.0f;
    int32_t kind = kIdle;
    // Health units for manufacture and selling, percent for upgrading and research.
    float progress = 0.0f;
    // The product being manufactured; 0 when the object works on itself.
    int32_t productType = 0;
    // Two words recorded by start and by every tick for the caller.
    int32_t data = 0;
    int32_t value = 0;

  private:
    // The record and material cost of the job's type: the product's, else the object's own.
    objectInfo* jobInfo() const;
    float jobCost() const;
    // The work-frame share f of a paid job, the payment asked and the payment made; false when
    // the account could not pay (the job then asks for its rate).
    bool pay(double whole, double share, uint32_t duration);
    void ask(double whole, uint32_t duration);
};
