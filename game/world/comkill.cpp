// Harm done to a command object and by it: draining health, the kill and the kill credit with
// the score table.
#include "audio/sfxtable.h"
#include "audio/voicelines.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "world/comandob.h"

#include <cstdint>
#include <limits>

#include "oxlockstep.h"

namespace {

constexpr int32_t kBug = 23;

struct scoreEntry {
    int32_t type;
    int32_t points;
};

// One entry per object type; the unlisted rest are {0, 0}.
constexpr scoreEntry kScores[kObjectTypes] = {
    {3, 350},   {4, 400},   {1, 400},   {5, 350},   {8, 350},   {2, 250},   {9, 500},  {6, 500},
    {16, 200},  {14, 750},  {55, 750},  {10, 500},  {11, 350},  {12, 400},  {13, 450}, {15, 350},
    {17, 300},  {18, 1200}, {19, 1200}, {20, 300},  {21, 400},  {22, 450},  {24, 500}, {25, 1500},
    {26, 1500}, {27, 350},  {28, 750},  {29, 500},  {30, 1500}, {31, 1250}, {32, 600}, {33, 750},
    {35, 750},  {36, 5000}, {38, 1250}, {39, 100},  {40, 250},  {41, 100},  {42, 250}, {43, 1000},
    {44, 1250}, {46, 250},  {47, 1000}, {48, 1000}, {49, 1250}, {51, 750},  {52, 600}, {56, 1250},
    {59, 200},  {54, 400},
};

// A value truncated toward zero into 32 bits, saturating (0 for no number).
int32_t toInt32(double v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

} // namespace

int32_t commandObj::getKillPoints(int32_t type) {
    for (const scoreEntry& e : kScores)
        if (e.type == type)
            return e.points;
    return 0;
}

bool commandObj::drainHealth(float amount) {
    if (maxHealth == -1.0f)
        return false;
    health -= amount;
    if (health > 0.0f)
        return false;
    health = 0.0f;
    return true;
}

void commandObj::kill(int32_t cause) {
    die(cause);
    if ((flags & kKilledFlag) == 0) {
        onKilled();
        flags |= kKilledFlag;
    }
}

void commandObj::creditKill(game_object* victim) {
    if (!victim || !owner || owner->isOutOfPlay())
        return;
    if (victim->objType == kBug)
        playInterfaceSound(565);
    else if (owner == getLocalPlayer())
        announceKill(this, victim);
    if (objectInfo* info = victim->info)
        killValue = toInt32(double(killValue) + double(info->getMaterialCost()));
    owner->addScore(getKillPoints(victim->objType));
}
