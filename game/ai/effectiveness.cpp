// The unit-type effectiveness matrix and what is read from it: counters, the best counter,
// stand-ins for a wanted type, and the threat ratio of the order acknowledgement.
#include "ai/effectiveness.h"

#include "ai/battalion.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Rates each pair of types as a duel and keeps the results in two tables that the functions below
// share. buildEffectivenessMatrix fills the matrix through entryOf, which weighs damage rates,
// shot bonuses, ranges and speeds from the catalogue, and then averages each row. The lookups and
// pickers only read the tables, so until the build has run they see zeros. The threat ratio scales
// the row averages by health to compare two groups of objects.
constexpr int32_t kTypes = 70;
constexpr int32_t kLastUnit = 31;
constexpr int32_t kPsycho = 2;
constexpr int32_t kPyro = 3;
constexpr int32_t kExexpert = 6;
constexpr int32_t kSpy = 7;
constexpr int32_t kEngineer = 8;
constexpr int32_t kShockv = 18;
constexpr int32_t kDisrupter = 19;
constexpr int32_t kRobotLaser = 92;
constexpr int32_t kSniperBullet = 96;
// The weapon index that reads no weapon slot.
constexpr int kNoWeapon = -1;
constexpr float kSubstituteDistance = 0.3f;
constexpr float kSubstituteStrength = 0.4f;
constexpr float kThreatRadius = 10.0f;

// Both tables are rebuilt at every game start; entries 0 are unused.
float matrix[kTypes + 1][kTypes + 1];
float averages[kTypes + 1];

bool isCommandType(int32_t type) {
    return type >= 1 && type <= kTypes;
}
bool isUnitType(int32_t type) {
    return type >= 1 && type <= kLastUnit;
}
bool isBuildingType(int32_t type) {
    return type >= 32 && type <= kTypes;
}

objectInfo* recordOf(int32_t type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// The weapon record of a type (its default weapon's), null for none.
objectInfo* weaponOf(int32_t type) {
    objectInfo* record = recordOf(type);
    return record ? recordOf(record->getDefaultWeapon()) : nullptr;
}

// The weapon index a type fires with at a target type.
int weaponIndex(int32_t shooter, int32_t target) {
    if (shooter == kExexpert)
        return isBuildingType(target) ? 1 : 2;
    if (shooter == kEngineer)
        return kNoWeapon;
    return 0;
}

// What one weapon slot answers; the engineer's index reads nothing and answers 0.
float maxRangeOf(objectInfo* weapon, int w) {
    return weapon && w != kNoWeapon ? weapon->getTargetMaxRange(w) : 0.0f;
}
float minRangeOf(objectInfo* weapon, int w) {
    return weapon && w != kNoWeapon ? weapon->getTargetMinRange(w) : 0.0f;
}

// The damage rate of x firing with index w at y.
float damageRate(int32_t x, int w, int32_t y) {
    objectInfo* weapon = weaponOf(x);
    objectInfo* target = recordOf(y);
    if (!weapon || !target || w == kNoWeapon)
        return 0.0f;
    const float D = weapon->getDamage(w);
    const float R = target->getArmour();
    // Against buildings the number of shots replaces the fire rate: damage 40 with 3 shots on
    // armour 6 gives 40 * 3 / 6 * 0.5 = 10. Armour of 0 cannot divide, so it gets a fixed high
    // rate.
    if (x == kExexpert && isBuildingType(y))
        return R <= 0.0f ? 5000.0f : D * float(weapon->getNumShots(w)) / R * 0.5f;
    if (R <= 0.0f)
        return 10000.0f;
    if (x == kPyro)
        return D * 0.5f / R;
    // The fire rate is a divisor, so it is cut to a whole number and held at 1 or more. Damage 20,
    // fire rate 500 and armour 4 give 1000 / 500 * 20 / 4 = 10.
    float F = float(int32_t(weapon->getFireRate(w)));
    if (F < 1.0f)
        F = 1.0f;
    return 1000.0f / F * D / R;
}

// Starts from the attacker's share of the two damage rates (10 against 30 gives 0.25), adds shot
// bonuses, then range, sight and speed terms. The result is not held to 0..1: bonuses can lift it
// above 1 and the last terms can push it below 0. An early return of 0 means that there is no
// rating.
float entryOf(int32_t i, int32_t j) {
    objectInfo* attacker = recordOf(i);
    objectInfo* target = recordOf(j);
    objectInfo* weapon = weaponOf(i);
    if (!attacker || !target || !weapon || attacker->getMaxWeapons() <= 0)
        return 0.0f;
    const int a = weaponIndex(i, j);
    // The target's index is picked against i, so an exexpert on the receiving side answers with
    // the weapon it would use on this attacker.
    const int b = weaponIndex(j, i);
    const float mine = damageRate(i, a, j);
    const float theirs = damageRate(j, b, i);
    // Two weapons that cannot hurt each other make no duel (and no share of nothing).
    if (!(mine + theirs > 0.0f))
        return 0.0f;
    float S = mine / (theirs + mine);
    // A type facing itself gets no shot bonus, which leaves the entry of a type that can hurt
    // itself at an even 0.5.
    if (i != j) {
        // The engineer's index reads no weapon slot: only its shot type can give a bonus.
        const int movement = a != kNoWeapon ? weapon->getMovementType(a) : 0;
        if (movement == 2 || movement == 1)
            S += 0.1f;
        const int32_t shot = attacker->getDefaultWeapon();
        if (shot == kRobotLaser)
            S += 0.1f;
        else if (shot == kSniperBullet && j >= 10 && j <= kLastUnit && target->getSnipable())
            S += 0.5f;
        const float radius = a != kNoWeapon ? weapon->getShotDamageRadius(a) : 0.0f;
        // Splash adds the radius times the mean of the two limits, in hundredths: radius 4 with
        // limits 10 and 30 adds 4 * 20 * 0.01 = 0.8.
        if (radius > 0.0f)
            S += radius *
                 ((weapon->getShotDamageRadiusUpperLimit(a) +
                   weapon->getShotDamageRadiusLowerLimit(a)) *
                  0.5f) *
                 0.01f;
    }
    if (!(S > 0.0f))
        return 0.0f;
    float T = 0.0f;
    // A longer reach counts for the attacker and a larger minimum range against it: 5 to 30
    // against 0 to 20 gives (10 - 5) * 0.01 = 0.05. For a target with no weapon record the whole
    // term stays 0, sight included.
    if (objectInfo* theirWeapon = weaponOf(j)) {
        T = ((maxRangeOf(weapon, a) - maxRangeOf(theirWeapon, b)) -
             (minRangeOf(weapon, a) - minRangeOf(theirWeapon, b))) *
                0.01f +
            (attacker->visibleRange - target->visibleRange) * 0.006f;
    }
    // Speed counts only between two units: twice the target's speed adds 0.1, half of it takes
    // away 0.05.
    float V = 0.0f;
    if (isUnitType(i) && isUnitType(j)) {
        const float theirSpeed = target->getMovementSpeed();
        // A target that does not move gives no speed term.
        if (theirSpeed != 0.0f)
            V = -(1.0f - attacker->getMovementSpeed() / theirSpeed) * 0.1f;
    }
    return V + T + S;
}

// The idle pooled units of each unit type 1..31.
void countIdle(nullBattalion* pool, int32_t (&counts)[kLastUnit + 1]) {
    for (int32_t type = 0; type <= kLastUnit; ++type)
        counts[type] = 0;
    if (!pool)
        return;
    for (int32_t type = 1; type <= kLastUnit; ++type)
        for (battalionObject* r = pool->firstRecordOfType(type); r; r = r->next) {
            auto* unit = dynamic_cast<sob*>(r->unit());
            if (unit && unit->isIdle())
                ++counts[type];
        }
}

// The strength of a command object by its type and health; nothing without a full health.
float strengthOf(commandObj* object) {
    if (!object || !isCommandType(object->objType) || !(object->maxHealth > 0.0f))
        return 0.0f;
    // An average of 0.6 at 50 of 200 health counts as 0.15.
    return averages[object->objType] * object->health / object->maxHealth;
}

} // namespace

void buildEffectivenessMatrix() {
    for (auto& row : matrix)
        for (float& e : row)
            e = 0.0f;
    for (float& a : averages)
        a = 0.0f;
    for (int32_t i = 1; i <= kTypes; ++i)
        for (int32_t j = 1; j <= kTypes; ++j)
            matrix[i][j] = entryOf(i, j);
    for (int32_t i = 1; i <= kTypes; ++i) {
        float sum = 0.0f;
        int32_t count = 0;
        // Only unit columns count, and a 0 is left out because it marks a missing rating: entries
        // 0.6, 0.4 and 0 average 0.5. A row with no ratings keeps the 0 set above.
        for (int32_t j = 1; j <= kLastUnit; ++j)
            if (matrix[i][j] != 0.0f) {
                sum += matrix[i][j];
                ++count;
            }
        if (count >= 1)
            averages[i] = sum / float(count);
    }
}

float getTypeEffectiveness(int32_t attacker, int32_t target) {
    return isCommandType(attacker) && isCommandType(target) ? matrix[attacker][target] : 0.0f;
}

float getTypeEffectivenessAverage(int32_t type) {
    return isCommandType(type) ? averages[type] : 0.0f;
}

void findCounterTypes(oxCList<int32_t>& out, int32_t target, int32_t maxTechLevel, float margin,
                      float slack) {
    if (!isCommandType(target))
        return;
    for (int32_t e = 1; e <= 19; ++e) {
        if (e == kSpy || e == kShockv || e == kDisrupter)
            continue;
        const float f = matrix[e][target];
        const float g = matrix[target][e];
        // The band follows the target's own rating against e: if that is 0.5, a margin of 0.1 and
        // a slack of 0.2 accept 0.4 to 0.7. When the target has no rating against e, hi is 0,
        // which the test below reads as no upper bound.
        const float lo = g - margin > 0.0f ? g - margin : 0.0f;
        const float hi = g == 0.0f ? 0.0f : g + slack;
        if (f > 0.0f && f >= lo && (f <= hi || hi == 0.0f) &&
            int32_t(objectInfo::getTechLevelOf(e)) <= maxTechLevel)
            out.add(e);
    }
}

int32_t findBestCounterType(int32_t target, int32_t maxTechLevel) {
    // This starting answer stands whatever maxTechLevel is, and also for a target outside 1..70,
    // where every rating reads 0.
    int32_t best = kPsycho;
    float bestValue = getTypeEffectiveness(kPsycho, target);
    for (int32_t e = 1; e <= 26; ++e) {
        if (int32_t(objectInfo::getTechLevelOf(e)) > maxTechLevel)
            continue;
        const float value = getTypeEffectiveness(e, target);
        if (value > bestValue) {
            best = e;
            bestValue = value;
        }
    }
    return best;
}

// Tries each candidate type alone and in pairs and keeps the one closest to the wanted average; on
// a tie the first found stays. Outputs are zeroed first, so a false result leaves no old types in
// them.
bool findSubstituteTypes(int32_t wanted, nullBattalion* pool, int32_t* first, int32_t* second,
                         const int32_t* idleCounts) {
    int32_t chosenFirst = 0, chosenSecond = 0;
    if (first)
        *first = 0;
    if (second)
        *second = 0;
    if (!isUnitType(wanted) || wanted >= 20)
        return false;
    if (pool && pool->countOfType(wanted) > 0) {
        if (first)
            *first = wanted;
        return true;
    }
    int32_t counted[kLastUnit + 1];
    if (!idleCounts) {
        countIdle(pool, counted);
        idleCounts = counted;
    }
    auto isCandidate = [&](int32_t t) {
        return averages[t] >= kSubstituteStrength && t < 20 && idleCounts[t] > 0;
    };
    const float want = averages[wanted];
    float best = kSubstituteDistance;
    for (int32_t i = 1; i <= kLastUnit; ++i) {
        if (!isCandidate(i))
            continue;
        if (std::fabs(want - averages[i]) < best) {
            best = std::fabs(want - averages[i]);
            chosenFirst = i;
            // A single type that beats an earlier pair must also drop that pair's second type.
            chosenSecond = 0;
        }
        for (int32_t j = 1; j <= kLastUnit; ++j) {
            // Pairing a type with itself takes two idle units of it.
            if (!isCandidate(j) || (j == i && idleCounts[j] < 2))
                continue;
            // With 0.9 wanted and idle types at 0.5 and 0.45, neither comes within 0.3 alone, but
            // their sum misses by only 0.05.
            const float pair = std::fabs(want - (averages[i] + averages[j]));
            if (pair < best) {
                best = pair;
                chosenFirst = i;
                chosenSecond = j;
            }
        }
    }
    if (first)
        *first = chosenFirst;
    if (second)
        *second = chosenSecond;
    return chosenFirst != 0 || chosenSecond != 0;
}

float getSelectionThreatRatio(const objpos& position) {
    float own = 0.0f;
    player* side = nullptr;
    const oxCList<uint32_t>& selection = commandObj::selectionList;
    for (int i = 0; i < selection.count; ++i) {
        commandObj* object = obj_index_list::getObject(int32_t(selection[i]));
        if (!object)
            continue;
        own += strengthOf(object);
        // The last selected object that still resolves decides whose enemies are counted.
        side = object->owner;
    }
    // Leaving on zero own strength also keeps the division at the end defined.
    if (own == 0.0f || !side || !theObjectMap)
        return 0.0f;
    float enemy = 0.0f;
    theObjectMap->beginRadiusQuery(position, kThreatRadius, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(nullptr)) {
        auto* object = dynamic_cast<commandObj*>(found);
        if (object && object->owner && side->isEnemyOf(object->owner))
            enemy += strengthOf(object);
    }
    return enemy / own;
}
