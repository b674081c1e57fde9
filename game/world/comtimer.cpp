// The work timers: durations from the tuning rates and the material costs, the per-frame work
// against the owner's work budget, and the estimates of the designers' dialogs.
#include "world/comtimer.h"

#include "audio/sfxtable.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "world/comandob.h"
#include "world/dummypanel.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "oxlockstep.h"

namespace {

// Turns a cost and a tuning rate in credits per minute into a job length, and works that length
// off one frame at a time. start sets up a job. tick then recomputes its length, takes this
// frame's share of it, moves credits and advances health or progress until the job is done.
// finishSell and finishUpgrade drive tick for a command object and add what follows completion:
// messages, the next order, the new level or the object's death. The dialog estimates use the same
// rates through temporary timers that have no object, so they touch no account.
poNDynCreate::factory<commandObjTimer> timerFactory("commandObjTimer");

// The catalogue record of a type (164..168 read 68's); null for a type without one.
objectInfo* recordOfType(int type) {
    if (type >= 164 && type <= 168)
        type = 68;
    // Type 0 is treated as no type, so a timer without product or object ends up here with null.
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// Milliseconds truncated toward zero, saturating at both ends (a value that is no number is 0).
uint32_t toMilliseconds(double ms) {
    // Written as a negated test so that NaN, which fails every comparison, also leaves here and
    // never reaches the cast, where it would be undefined.
    if (!(ms > 0.0))
        return 0;
    if (ms >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(ms);
}

// The designers' 64-bit figure: the smallest 64-bit value when out of range.
int64_t toMilliseconds64(double ms) {
    // The lower bound is inclusive and the upper exclusive because -2^63 fits in 64 bits and 2^63
    // does not. NaN fails the test as well.
    if (!(ms >= -9223372036854775808.0 && ms < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    return int64_t(ms);
}

// A duration as four display numbers: hours, minutes, seconds, milliseconds.
void splitDuration(int64_t ms, int* out) {
    // The out-of-range figure of toMilliseconds64 is negative, so it is displayed as four zeros.
    if (ms < 0)
        ms = 0;
    const int64_t hours = ms / 3600000;
    // Hours have no natural limit and need the clamp; the other three are bounded by their
    // remainders. 3723004 ms gives 1, 2, 3 and 4.
    out[0] = hours > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(hours);
    out[1] = int(ms / 60000 % 60);
    out[2] = int(ms / 1000 % 60);
    out[3] = int(ms % 1000);
}

} // namespace

commandObjTimer::commandObjTimer(commandObj* object) : object(object) {}

commandObjTimer::commandObjTimer(int kind, int productType)
    : kind(kind), productType(productType) {}

commandObjTimer::commandObjTimer() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

commandObjTimer::~commandObjTimer() {
    kind = kIdle;
}

void commandObjTimer::serialize(poCArchive& archive, bool loading) {
    archive.serialize(object, loading);
    archive.serialize(spent, loading);
    archive.serialize(kind, loading);
    archive.serialize(progress, loading);
    archive.serialize(productType, loading);
    archive.serialize(data, loading);
    archive.serialize(value, loading);
    // tick compares progress with a target: a NaN would count as finished at once, and minus
    // infinity would never get there.
    if (loading && !archive.isFailed() && !(std::isfinite(spent) && std::isfinite(progress)))
        archive.fail("commandObjTimer: a saved value is not a finite number");
}

// Overwrites whatever job was running, without a refund or a check. The object's health is left
// alone, so construction and selling go on from its present value.
void commandObjTimer::start(int newKind, int newProductType, int newData, int newValue) {
    value = newValue;
    data = newData;
    kind = newKind;
    productType = newProductType;
    progress = 0.0f;
    spent = 0.0f;
    // finishSell tests this flag first; without it the sale would never be ticked.
    if (newKind == kSell && object)
        object->saleMayRun = true;
}

// The product takes precedence over the object, so a factory's job is priced by what it builds and
// not by the factory.
objectInfo* commandObjTimer::jobInfo() const {
    return recordOfType(productType != 0 ? productType : object ? object->objType : 0);
}

// A type without a record costs 0, which gives a duration of 0 and makes tick finish the job at
// once.
float commandObjTimer::jobCost() const {
    objectInfo* info = jobInfo();
    return info ? info->getMaterialCost() : 0.0f;
}

// Length is amount / rate in minutes, times 60000: 1000 credits at 500 per minute are 2 minutes,
// or 120000 ms. Kinds without a case here, such as idle, last 0.
uint32_t commandObjTimer::getDuration(bool damageAdjusted) {
    const double cost = jobCost();
    double rate = 0.0, amount = 0.0;
    switch (kind) {
    case kManufacture: {
        rate = manufactureCreditsPerMinute;
        objectInfo* info = jobInfo();
        // The multiplier is a percentage of build time and so divides the rate: 200 turns 500
        // credits per minute into 250 and doubles the job.
        if (info && info->getUseBuildTimeMultiplier())
            rate = rate / (double(info->getBuildTimeMultiplier()) * 0.01);
        amount = cost;
        break;
    }
    case kSell:
        rate = sellCreditsPerMinute;
        amount = cost * sellCostPercent * 0.01;
        break;
    case kUpgrade:
        rate = upgradeCreditsPerMinute;
        amount = cost * upgradeCostPercent * 0.01;
        break;
    case kRepair:
        rate = repairCreditsPerMinute;
        amount = cost * repairCostPercent * 0.01;
        break;
    case kPlainBuild:
        rate = manufactureCreditsPerMinute;
        amount = cost;
        break;
    case kResearch:
        rate = manufactureCreditsPerMinute;
        amount = object ? object->getResearchCost() : 0;
        break;
    default:
        return 0;
    }
    // A multiplier of 0 makes the rate infinite: the job takes no time, as with a rate of 0.
    if (rate == 0.0 || !std::isfinite(rate))
        return 0;
    double d = amount / rate * 60000.0;
    // Research slows in proportion to lost health: at 50 of 200 it takes four times as long.
    // Health 0 is left out to avoid the division.
    if (kind == kResearch && damageAdjusted && object && object->health != 0.0f)
        d = d * object->getMaxHealth() / object->health;
    return toMilliseconds(d);
}

uint32_t commandObjTimer::getRemaining() {
    // Damage-adjusted like the length in tick, so the time shown agrees with the speed at which
    // the job advances.
    const double d = getDuration(true);
    // The part of the duration that belongs to missing health: 60000 ms with 50 of 200 health
    // gives 45000.
    auto healthShare = [this](double duration) {
        if (!object)
            return 0.0;
        const double m = object->getMaxHealth();
        return m == 0.0 ? 0.0 : duration * (m - object->health) / m;
    };
    // For products the meter is progress against the type's armour figure. With hundredForNone a
    // missing or zero figure counts as 100, the same fallback tick uses for its target; without it
    // the answer is 0.
    auto armourShare = [this](double duration, bool hundredForNone) {
        objectInfo* info = recordOfType(productType);
        double x = info ? info->getArmour() : 0.0;
        if (x == 0.0 && hundredForNone)
            x = 100.0;
        return x == 0.0 ? 0.0 : duration * (x - progress) / x;
    };
    switch (kind) {
    case kManufacture:
        return toMilliseconds(productType != 0 ? armourShare(d, true) : healthShare(d));
    case kRepair:
        return toMilliseconds(productType != 0 ? armourShare(d, false) : healthShare(d));
    case kSell:
        // A sale drains health, so what is left is the share of health still present: at 50 of
        // 200, 60000 - 45000 = 15000 ms.
        return toMilliseconds(d - healthShare(d));
    case kUpgrade:
    case kResearch:
        // Progress is a percentage here: 25 of 100 done leaves 45000 of 60000 ms.
        return toMilliseconds(d * (100.0 - progress) * 0.01);
    default:
        return 0;
    }
}

// Adds the job's full-speed cost in credits per millisecond to the owner's demand: 1200 credits
// over 60000 ms add 0.02. Needs an owner and a duration above 0, both of which tick has checked.
void commandObjTimer::ask(double whole, uint32_t duration) {
    object->owner->workDemand += float(whole / duration);
}

// Asks for the rate itself only on failure. After a successful payment the caller asks, and only
// if the job goes on, so an unfinished paid job is counted once per frame.
bool commandObjTimer::pay(double whole, double share, uint32_t duration) {
    if (object->owner->credits.spend(float(whole * share)))
        return true;
    ask(whole, duration);
    return false;
}

bool commandObjTimer::tick(bool free, int newData, int newValue) {
    // Recorded before any early return, so the caller's words are kept even on a frame without
    // work.
    data = newData;
    value = newValue;
    if (!object || !object->owner)
        return false;
    // Repair and plain build have durations but are not advanced here; idle timers leave here too.
    if (kind != kManufacture && kind != kSell && kind != kUpgrade && kind != kResearch)
        return false;
    player& owner = *object->owner;
    const uint32_t d = getDuration(true);
    const double budget = owner.workBudget;
    // Without a budget, manufacture and upgrades stop before they add to the demand. Sales run on
    // frame time instead, and research goes on to pay with a share of 0 and still asks for its
    // rate.
    if (budget == 0.0 && kind != kSell && kind != kResearch)
        return false;

    // A job that takes no time (a tuning rate or a cost of 0) is done at once and costs
    // nothing: its share of a frame would be infinite.
    const bool instant = d == 0;
    // A sale ignores the work budget and pays out as health falls. An object at half health
    // therefore sells in half the time and brings half the price.
    if (kind == kSell) {
        const double m = object->getMaxHealth();
        if (!instant) {
            const double f = double(gameClock.getFrameTime()) / d;
            owner.credits.add(float(jobCost() * sellCostPercent * 0.01 * f));
            progress += float(m * f);
            object->health -= float(m * f);
        }
        if (!instant && object->health > 0.0f)
            return false;
        // Removes the overshoot of the last step; an instant sale arrives here without having paid
        // anything out.
        object->health = 0.0f;
        kind = kIdle;
        return true;
    }

    // The budget is in milliseconds of work: 20 against a duration of 60000 is 1/3000 of the job,
    // or 0.4 of 1200 credits.
    const double f = instant ? 0.0 : budget / d;
    // Construction of the object itself: its health is the meter, and a frame that cannot be paid
    // leaves it unchanged.
    if (kind == kManufacture && productType == 0) {
        const double c = jobCost();
        const double m = object->getMaxHealth();
        if (!instant) {
            if (!pay(c, f, d))
                return false;
            spent += float(c * f);
            progress += float(m * f);
            object->health += float(m * f);
            if (object->health < m) {
                ask(c, d);
                return false;
            }
        }
        // The last step may go past the maximum, and an instant job has added nothing; both end at
        // exactly full health.
        object->health = float(m);
        kind = kIdle;
        return true;
    }

    double whole = 0.0, target = 100.0;
    bool paid = true;
    switch (kind) {
    case kManufacture: {
        whole = jobCost();
        objectInfo* info = recordOfType(productType);
        target = info ? info->getArmour() : 0.0;
        if (target == 0.0)
            target = 100.0;
        break;
    }
    case kUpgrade:
        whole = jobCost() * upgradeCostPercent * 0.01;
        // A free upgrade neither pays nor adds to the demand, but it still takes its time and
        // needs a budget.
        paid = !free;
        break;
    default: // research
        whole = object->getResearchCost();
        break;
    }
    if (instant) {
        // Set to the target so that the meter reads complete although no step was made.
        progress = float(target);
        kind = kIdle;
        return true;
    }
    if (paid && !pay(whole, f, d))
        return false;
    spent += float(whole * f);
    progress += float(target * f);
    if (progress < target) {
        if (paid)
            ask(whole, d);
        return false;
    }
    kind = kIdle;
    return true;
}

int64_t commandObjTimer::compute(int costValue, int modifierPercent) {
    // In double precision throughout: the integer products overflow.
    const double cost = costValue;
    double minutes = 0.0;
    switch (kind) {
    case kManufacture: {
        double rate = manufactureCreditsPerMinute;
        // A modifier of 0 means none. With 50, a rate of 500 becomes 1000, and 1000 credits take
        // 60000 ms instead of 120000.
        if (modifierPercent != 0)
            rate = rate / (modifierPercent * 0.01);
        // A rate of 0 gives infinity or NaN, which ends as the smallest 64-bit value, whereas
        // getDuration answers 0 for such a rate.
        minutes = cost / rate;
        break;
    }
    case kSell:
        minutes = cost * sellCostPercent * 0.01 / sellCreditsPerMinute;
        break;
    case kUpgrade:
        minutes = cost * upgradeCostPercent * 0.01 / upgradeCreditsPerMinute;
        break;
    case kRepair:
        minutes = cost * repairCostPercent * 0.01 / repairCreditsPerMinute;
        break;
    case kPlainBuild:
        minutes = cost / manufactureCreditsPerMinute;
        break;
    default:
        return 0;
    }
    return toMilliseconds64(minutes * 60000.0);
}

namespace {
// The five estimates' kinds, in their slots' order.
constexpr int kEstimateKinds[5] = {commandObjTimer::kPlainBuild, commandObjTimer::kManufacture,
                                   commandObjTimer::kUpgrade, commandObjTimer::kSell,
                                   commandObjTimer::kRepair};
} // namespace

// Slot i fills out[4 * i] to out[4 * i + 3], so the upgrade in slot 2 takes out[8] to out[11]. The
// modifier affects only the manufacture slot; compute ignores it for the other kinds.
void commandObjTimer::estimate(int, int out[20], int cost, int modifierPercent) {
    for (int i = 0; i < 5; ++i) {
        commandObjTimer t(kEstimateKinds[i], 0);
        splitDuration(t.compute(cost, i == 0 ? 0 : modifierPercent), out + 4 * i);
    }
}

// Takes cost and multiplier from the type's own record instead of from arguments.
void commandObjTimer::estimateForType(int type, int out[20]) {
    for (int i = 0; i < 5; ++i)
        splitDuration(commandObjTimer(kEstimateKinds[i], type).getDuration(false), out + 4 * i);
}

namespace {
constexpr int kTerritoryFlag = 138;

// Buildings and the territory flag stop selling and upgrading while a spy's virus is inside.
bool blockedByVirus(commandObj& object) {
    const int type = object.objType;
    return ((type >= 32 && type <= 70) || type == kTerritoryFlag) && object.isInfected();
}
} // namespace

bool commandObj::finishSell() {
    if (!saleMayRun)
        return false;
    // The sale was replaced or dropped: clearing the flag lets later calls leave at the first
    // test.
    if (!timer || timer->kind != commandObjTimer::kSell) {
        saleMayRun = false;
        return false;
    }
    // A pause, not a cancellation: flag, kind and progress stay, and the sale resumes once the
    // cause is gone.
    if (getStun() || blockedByVirus(*this))
        return false;
    if (!timer->tick(false, 0, 0))
        return false;
    if (owner)
        owner->getMessageLog().postUnitMessage(244, dynamic_cast<sob*>(this), 0, 0);
    orders.nextOrder(ORDER_SELL);
    timer->kind = commandObjTimer::kIdle;
    saleMayRun = false;
    // Types outside these get no kill or state change here; tick has merely left their health at
    // 0.
    if ((objType >= 32 && objType <= 70) || objType == kTerritoryFlag) {
        kill(3);
        setState(GS_DIE, __FILE__, __LINE__);
    }
    return true;
}

bool commandObj::finishUpgrade(bool free) {
    if (!timer || timer->kind != commandObjTimer::kUpgrade || getStun() || blockedByVirus(*this))
        return false;
    if (!timer->tick(free, 0, 0))
        return false;
    // The sound is for the local player alone, while the message below goes to any owner.
    if (owner && owner == getLocalPlayer())
        playInterfaceSound(367);
    if (owner)
        owner->getMessageLog().postUnitMessage(239, dynamic_cast<sob*>(this), 0, 0);
    addUpgradeLevel(1);
    if (objType == kTerritoryFlag)
        if (auto* flag = dynamic_cast<terrFlag*>(this))
            flag->upgradeStep();
    timer->kind = commandObjTimer::kIdle;
    orders.nextOrder(ORDER_UPGRADE);
    // Done last, when level, timer and order all reflect the finished upgrade.
    if (owner)
        owner->getMessageLog().refreshCommandPanel();
    return true;
}
