// The computer players' random type pickers: a type drawn from a class list or from all unit
// types, kept when it passes the picker's filter (armed, able to attack a target, able to besiege
// it) and tech rule. Every picker draws from the generator its caller passes, so the caller
// decides which generator moves; none draws without a bound: a search ends after its tries and
// answers 0.
#include "catalogue/objinfo.h"

#include "oxrandom.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

constexpr int kTries = 1000;
// The tech level under test rises every this many tries.
constexpr int kEscalateEvery = 10;
constexpr int kUnitTypes = 31;
constexpr int kNoClass = -1;

enum class Filter { none, armed, attacker, siege };

// The first weapon slot of the candidate's default weapon that can hit the target (and, for a
// siege, fires without a shot limit and reaches past the target's height or depth); -1 for none.
int weaponAgainst(OBJ_TYPE candidate, OBJ_TYPE target, bool siege) {
    const OBJ_TYPE weapon = objectInfo::getDefaultWeaponOf(candidate);
    if (weapon <= 0 || weapon >= kObjectTypes || !objectInfoTable[weapon])
        return -1;
    objectInfo& shot = *objectInfoTable[weapon];
    const UNIT_TYPE targetBits = objectInfo::getUnitTypeBitsOf(target);
    const int slots = std::min(kWeaponSlots, objectInfo::getMaxWeaponsOf(candidate));
    for (int w = 0; w < slots; ++w) {
        if ((shot.getCanShoot(w) & targetBits) == 0)
            continue;
        if (!siege)
            return w;
        const float reach = shot.getTargetMaxRange(w);
        if (shot.getNumShots(w) == -1 && (reach > objectInfo::getModelExtentYOf(target) ||
                                          reach > objectInfo::getModelExtentZOf(target)))
            return w;
    }
    return -1;
}

// Where candidates come from and what they must pass.
class search {
    oxCRandom& random;
    const int32_t* list;
    Filter filter;
    int excludedClass = kNoClass;

  public:
    // From a class list.
    search(oxCRandom& random, const int32_t* list, Filter filter, OBJ_TYPE target = 0)
        : random(random), list(list), filter(filter), target(target) {}
    // From every unit type, but those whose main class is the excluded one.
    static search anyUnit(oxCRandom& random, int excludedClass, Filter filter,
                          OBJ_TYPE target = 0) {
        search s(random, nullptr, filter, target);
        s.excludedClass = excludedClass;
        return s;
    }

    // One draw: an index 1..count of the list (the last only at the generator's highest
    // state), or a unit type 1..31.
    OBJ_TYPE draw() {
        const int count = list ? list[0] : kUnitTypes;
        const int index = std::clamp(int(random.get(1.0f, float(count))), 1, count);
        return list ? list[index] : index;
    }

    // Whether the candidate passes the filter; the weapon slot that did is kept in weapon.
    bool passes(OBJ_TYPE candidate) {
        if (candidate <= 0 || candidate >= kObjectTypes || !objectInfoTable[candidate])
            return false;
        if (!list && objectInfo::getUnitClassOf(candidate) == excludedClass)
            return false;
        switch (filter) {
        case Filter::none:
            return true;
        case Filter::armed:
            return objectInfo::getDefaultWeaponOf(candidate) != 0;
        case Filter::attacker:
        case Filter::siege:
            weapon = weaponAgainst(candidate, target, filter == Filter::siege);
            return weapon >= 0;
        }
        return false;
    }

    // Up to kTries draws; the first that passes and whose tech level suits the rule. After
    // every try that found nothing, afterTry sees the number of tries so far.
    template <class Suits, class AfterTry> OBJ_TYPE find(Suits suits, AfterTry afterTry) {
        for (int tries = 1; tries <= kTries; ++tries) {
            const OBJ_TYPE candidate = draw();
            if (passes(candidate) && suits(objectInfo::getTechLevelOf(candidate), tries))
                return candidate;
            afterTry(tries);
        }
        return 0;
    }

    OBJ_TYPE findAny() {
        return find([](int, int) { return true; }, [](int) {});
    }
    OBJ_TYPE findAtTech(int tech) {
        return find([tech](int level, int) { return level == tech; }, [](int) {});
    }
    // The tech level under test starts at tech and rises every ten tries up to the game's
    // highest; with upTo every level not above it suits, else only that level; with anyAfterTen
    // every level suits after the tenth try.
    OBJ_TYPE findEscalating(int tech, bool upTo, bool anyAfterTen = false) {
        int tested = tech;
        return find(
            [&tested, upTo, anyAfterTen](int level, int tries) {
                if (anyAfterTen && tries > kEscalateEvery)
                    return true;
                return upTo ? level <= tested : level == tested;
            },
            [&tested](int tries) {
                if (tries % kEscalateEvery == 0 && tested < objectInfo::getMaxTechLevel())
                    ++tested;
            });
    }

    OBJ_TYPE target;
    int weapon = 0;
};

// The class lists' pickers answer 0 at once for a class outside its table or an empty list.
const int32_t* unitList(int cls) {
    const int32_t* list = objectInfo::getUnitClassList(cls);
    return list && list[0] > 0 ? list : nullptr;
}

const int32_t* buildingList(int cls) {
    const int32_t* list = objectInfo::getBuildingClassList(cls);
    return list && list[0] > 0 ? list : nullptr;
}

bool belowUnitClass(int cls, int tech) {
    return tech < objectInfo::getMinUnitClassTechLevel(cls);
}

// The UpToTech members: first (when asked) only the exact tech level, then every level up to
// the escalating one.
OBJ_TYPE pickUpToTech(search& s, int tech, int& weaponOut, bool exactFirst, bool attacker) {
    if (exactFirst) {
        if (OBJ_TYPE found = s.findAtTech(tech)) {
            weaponOut = s.weapon;
            return found;
        }
        if (attacker) {
            // The target's own type fights itself when nothing of that level can.
            const int own = weaponAgainst(s.target, s.target, false);
            if (own >= 0) {
                weaponOut = own;
                return s.target;
            }
            if (tech >= objectInfo::getMaxTechLevel())
                return 0;
        }
    }
    const OBJ_TYPE found = s.findEscalating(tech, true);
    if (found)
        weaponOut = s.weapon;
    return found;
}

} // namespace

OBJ_TYPE objectInfo::pickBuildingOfClass(oxCRandom& random, int cls) {
    const int32_t* list = buildingList(cls);
    return list ? search(random, list, Filter::none).draw() : 0;
}

OBJ_TYPE objectInfo::pickRandomBuilding(oxCRandom& random, int cls, int tech) {
    const int32_t* list = buildingList(cls);
    if (!list || tech < getMinBuildingClassTechLevel(cls))
        return 0;
    return search(random, list, Filter::none).findAtTech(tech);
}

OBJ_TYPE objectInfo::pickUnitOfClass(oxCRandom& random, int cls) {
    const int32_t* list = unitList(cls);
    return list ? search(random, list, Filter::none).draw() : 0;
}

OBJ_TYPE objectInfo::pickRandomUnit(oxCRandom& random, int cls, int tech) {
    const int32_t* list = unitList(cls);
    if (!list || belowUnitClass(cls, tech))
        return 0;
    return search(random, list, Filter::none).findAtTech(tech);
}

OBJ_TYPE objectInfo::pickArmedUnitOfClass(oxCRandom& random, int cls) {
    const int32_t* list = unitList(cls);
    return list ? search(random, list, Filter::armed).findAny() : 0;
}

OBJ_TYPE objectInfo::pickRandomArmedUnit(oxCRandom& random, int cls, int tech) {
    const int32_t* list = unitList(cls);
    if (!list || belowUnitClass(cls, tech))
        return 0;
    // The first tech levels have fixed answers (0: nothing armed there to build).
    if (cls == UNIT_CLASS_GROUND_ROBOT) {
        if (tech == 1)
            return 2;
        if (tech == 2)
            return random.get(1.0f) > 0.5f ? 3 : 2;
        if (tech == 3) {
            if (random.get(1.0f) > 0.66f)
                return 4;
            return random.get(1.0f) > 0.5f ? 3 : 2;
        }
    } else if (cls == UNIT_CLASS_GROUND_VEHICLE) {
        if (tech == 1)
            return 0;
        if (tech == 2)
            return 16;
        if (tech == 3 || tech == 4)
            return random.get(1.0f) > 0.5f ? 16 : 11;
    } else {
        if (tech == 1 || tech == 2)
            return 0;
        if (tech == 3)
            return 20;
        if (tech == 4)
            return random.get(1.0f) > 0.5f ? 20 : 21;
    }
    return search(random, list, Filter::armed).findAtTech(tech);
}

OBJ_TYPE objectInfo::pickArmedUnitOutsideClass(oxCRandom& random, int cls) {
    return search::anyUnit(random, cls, Filter::armed).findAny();
}

OBJ_TYPE objectInfo::pickArmedUnitOutsideClassAtTech(oxCRandom& random, int cls, int tech) {
    return search::anyUnit(random, cls, Filter::armed).findAtTech(tech);
}

OBJ_TYPE objectInfo::pickAttackerInClass(oxCRandom& random, int cls, OBJ_TYPE target) {
    const int32_t* list = unitList(cls);
    return list ? search(random, list, Filter::attacker, target).findAny() : 0;
}

OBJ_TYPE objectInfo::pickAttackerInClassAtTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                               int tech) {
    const int32_t* list = unitList(cls);
    if (!list || belowUnitClass(cls, tech))
        return 0;
    return search(random, list, Filter::attacker, target).findEscalating(tech, false, true);
}

OBJ_TYPE objectInfo::pickAttackerInClassUpToTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                 int tech, int& weaponOut, bool exactFirst) {
    const int32_t* list = unitList(cls);
    if (!list || belowUnitClass(cls, tech))
        return 0;
    search s(random, list, Filter::attacker, target);
    return pickUpToTech(s, tech, weaponOut, exactFirst, true);
}

OBJ_TYPE objectInfo::pickSiegeAttackerInClass(oxCRandom& random, int cls, OBJ_TYPE target) {
    const int32_t* list = unitList(cls);
    return list ? search(random, list, Filter::siege, target).findAny() : 0;
}

OBJ_TYPE objectInfo::pickSiegeAttackerInClassAtTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                    int tech) {
    const int32_t* list = unitList(cls);
    if (!list || belowUnitClass(cls, tech))
        return 0;
    return search(random, list, Filter::siege, target).findEscalating(tech, false, true);
}

OBJ_TYPE objectInfo::pickSiegeAttackerInClassUpToTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                      int tech, int& weaponOut, bool exactFirst) {
    const int32_t* list = unitList(cls);
    if (!list || belowUnitClass(cls, tech))
        return 0;
    search s(random, list, Filter::siege, target);
    return pickUpToTech(s, tech, weaponOut, exactFirst, false);
}

OBJ_TYPE objectInfo::pickAttacker(oxCRandom& random, OBJ_TYPE target) {
    return search::anyUnit(random, kNoClass, Filter::attacker, target).findAny();
}

OBJ_TYPE objectInfo::pickSiegeAttacker(oxCRandom& random, OBJ_TYPE target) {
    return search::anyUnit(random, kNoClass, Filter::siege, target).findAny();
}

OBJ_TYPE objectInfo::pickAttackerOutsideClass(oxCRandom& random, int cls, OBJ_TYPE target) {
    return search::anyUnit(random, cls, Filter::attacker, target).findAny();
}

OBJ_TYPE objectInfo::pickAttackerOutsideClassAtTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                    int tech) {
    return search::anyUnit(random, cls, Filter::attacker, target).findEscalating(tech, false);
}

OBJ_TYPE objectInfo::pickAttackerOutsideClassUpToTech(oxCRandom& random, int cls, OBJ_TYPE target,
                                                      int tech, int& weaponOut, bool exactFirst) {
    search s = search::anyUnit(random, cls, Filter::attacker, target);
    return pickUpToTech(s, tech, weaponOut, exactFirst, true);
}

OBJ_TYPE objectInfo::pickSiegeAttackerOutsideClass(oxCRandom& random, int cls, OBJ_TYPE target) {
    return search::anyUnit(random, cls, Filter::siege, target).findAny();
}

OBJ_TYPE objectInfo::pickSiegeAttackerOutsideClassAtTech(oxCRandom& random, int cls,
                                                         OBJ_TYPE target, int tech) {
    return search::anyUnit(random, cls, Filter::siege, target).findEscalating(tech, false);
}

OBJ_TYPE objectInfo::pickSiegeAttackerOutsideClassUpToTech(oxCRandom& random, int cls,
                                                           OBJ_TYPE target, int tech,
                                                           int& weaponOut, bool exactFirst) {
    search s = search::anyUnit(random, cls, Filter::siege, target);
    return pickUpToTech(s, tech, weaponOut, exactFirst, false);
}

OBJ_TYPE objectInfo::pickNonSeaAttackerAtTech(oxCRandom& random, OBJ_TYPE target, int tech) {
    return pickAttackerOutsideClassAtTech(random, UNIT_CLASS_SEA, target, tech);
}

OBJ_TYPE objectInfo::pickNonSeaSiegeAttackerAtTech(oxCRandom& random, OBJ_TYPE target, int tech) {
    return pickSiegeAttackerOutsideClassAtTech(random, UNIT_CLASS_SEA, target, tech);
}
