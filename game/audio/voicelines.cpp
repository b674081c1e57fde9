// The voice lines of command objects and the computer advisor's announcements (see
// voicelines.h). Voice lines are speech rows, which the sound system's loader plays; one speech
// plays at a time, and the shared stamps keep the frequent lines apart.
#include "audio/voicelines.h"

#include "ai/aimanagers.h"
#include "audio/sfxtable.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/objpos.h"
#include "world/sob.h"

#include <cstddef>

#include "oxlockstep.h"

namespace {

// Which of sfxAnnouncementStamps each line family keeps.
enum : int { kUnderAttackStamp = 0, kKillStamp = 1, kIdleStamp = 2, kResultStamp = 3 };
constexpr int64_t kLineSpacingMs = 15000;
constexpr int64_t kRemarkPauseMs = 500;

// The lines of a hero's bank, in the bank's order.
enum HeroLine : int32_t {
    kSelectLine = 0,
    kAttackedLine = 1,
    kAcknowledgeLine = 2,
    kUnderAttackLine = 3,
    kKillLine = 5,
    kIdleLine = 6,
    kVictoryLine = 7,
    kDefeatLine = 8,
};

// The six heroes' voice sets and the first id of each one's bank.
struct Bank {
    int32_t voiceSet;
    int32_t first;
};
constexpr Bank kBanks[] = {{0, 0x804a}, {9, 0x8053}, {7, 0x805c},
                           {2, 0x8065}, {8, 0x806e}, {4, 0x8077}};

// The voice set of an ordinary unit; heroes have the one of their bank.
constexpr int32_t kOrdinary = -1;

constexpr int32_t kCommandCentre = 36;
constexpr int32_t kRadar = 32;
// The advisor's lines of a radar gained, and the radar's own sounds as it changes hands.
constexpr int32_t kRadarGainedGroup = 0x8046;
constexpr int32_t kRadarGainedRow = 150;
constexpr int32_t kRadarLostRow = 149;
constexpr int32_t kCentreUnderAttackRow = 563;
// Plus the group number 1..9.
constexpr int32_t kGroupUnderAttackRow = 449;
constexpr float kThreatened = 0.25f;

struct TypeRow {
    int32_t type;
    int32_t row;
};

// The advisor's rows for enemy buildings destroyed and taken; other buildings and the flag
// fall back as the callers say.
constexpr TypeRow kDestroyed[] = {{32, 513}, {33, 517}, {34, 519}, {35, 515}, {36, 511}, {37, 523},
                                  {38, 525}, {44, 527}, {47, 521}, {49, 529}, {51, 533}};
constexpr TypeRow kTaken[] = {{32, 539}, {33, 543}, {34, 545}, {35, 541}, {36, 537}, {37, 549},
                              {38, 551}, {44, 553}, {47, 547}, {49, 555}, {51, 559}};
constexpr int32_t kBuildingGainedRow = 415;

// The kill lines of ordinary shooters by voice class (0: none).
constexpr int32_t kKillGroups[13] = {0x802a, 0x8029, 0x8032, 0x802f, 0x802d, 0x802a, 0x8031,
                                     0x802e, 0x8033, 0x802b, 0x8030, 0x802c, 0x802a};

// The acknowledgements with a target that do not weigh the threat, by voice class.
constexpr TypeRow kFixedAcknowledgements[] = {{2, 0x8017}, {3, 0x8018},  {6, 0x8019},
                                              {8, 0x801a}, {10, 0x801b}, {11, 0x801c}};

template <size_t N> int32_t rowOf(const TypeRow (&table)[N], int32_t type) {
    for (const TypeRow& entry : table)
        if (entry.type == type)
            return entry.row;
    return 0;
}

// The handle table's index at which the next result remark is looked for.
int32_t resultCursor = 1;

int32_t voiceSetOf(commandObj* unit) {
    auto* mobile = dynamic_cast<sob*>(unit);
    return mobile ? mobile->heroIndex : kOrdinary;
}

// 0 for a voice set without a bank: such a unit says nothing.
int32_t heroLine(int32_t voiceSet, HeroLine line) {
    for (const Bank& bank : kBanks)
        if (bank.voiceSet == voiceSet)
            return bank.first + line;
    return 0;
}

// The voice class 1..12 of the object's type; 0 (none) for any other value.
int32_t voiceClassOf(const game_object* object) {
    if (!object || !object->info || !object->info->sounds)
        return 0;
    const int32_t voiceClass = object->info->sounds->voiceSet;
    return voiceClass >= 1 && voiceClass <= 12 ? voiceClass : 0;
}

// Light voices are the classes 1..4, medium 5..8, heavy 9..12; 0 without a class.
int32_t byWeight(int32_t voiceClass, int32_t light, int32_t medium, int32_t heavy) {
    if (voiceClass < 1 || voiceClass > 12)
        return 0;
    return voiceClass <= 4 ? light : voiceClass <= 8 ? medium : heavy;
}

int say(int32_t id, commandObj* unit) {
    return id ? playSfxForObject(id, unit, false) : 0;
}

// A hero's line from its bank, or the ordinary unit's id.
int32_t lineOf(commandObj* unit, HeroLine line, int32_t ordinary) {
    const int32_t voiceSet = voiceSetOf(unit);
    return voiceSet == kOrdinary ? ordinary : heroLine(voiceSet, line);
}

bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == game_object::kFlagType;
}

int32_t completionRow(int32_t type) {
    if (type >= 1 && type <= 9)
        return 347;
    if (type >= 10 && type <= 19)
        return 346;
    if (type >= 20 && type <= 26)
        return 384;
    if (type == 27)
        return 387;
    if (type == 28 || type == 29)
        return 385;
    if (type == 30 || type == 31)
        return 386;
    if (type >= 39 && type <= 42)
        return 361;
    if (type >= 52 && type <= 56)
        return 348;
    if ((type >= 33 && type <= 38) || (type >= 43 && type <= 51) || (type >= 57 && type <= 70))
        return 376;
    return 373;
}

// What the local player hears of an object it gained otherwise than from an enemy (0: nothing).
int32_t gainedRow(int32_t type) {
    if (type >= 10 && type <= 19)
        return 412;
    if (type >= 20 && type <= 26)
        return 416;
    if (type == 27)
        return 418;
    if (type == 28 || type == 29)
        return 420;
    if (type == 30 || type == 31)
        return 417;
    if (type >= 52 && type <= 56)
        return 411;
    return isBuildingOrFlag(type) ? kBuildingGainedRow : 0;
}

void announceRadarGained(game_object* object) {
    playSfxForObject(kRadarGainedGroup, object, false);
    playSfxForObject(kRadarGainedRow, object, true);
}

void makeRemark(commandObj* unit, bool won) {
    int64_t& stamp = sfxAnnouncementStamps[kResultStamp];
    const int64_t now = gameClock.getTime();
    if (now < stamp)
        return;
    const int32_t voiceClass = voiceClassOf(unit);
    const int32_t ordinary = won ? byWeight(voiceClass, 0x8037, 0x8038, 0x8039)
                                 : byWeight(voiceClass, 0x803a, 0x803b, 0x803c);
    const int length = say(lineOf(unit, won ? kVictoryLine : kDefeatLine, ordinary), unit);
    stamp = now + length + kRemarkPauseMs;
}

} // namespace

void commandObj::playSelectResponse() {
    const int32_t voiceSet = voiceSetOf(this);
    if (voiceSet == kOrdinary)
        playUnitResponse(2, this, false);
    else
        say(heroLine(voiceSet, kSelectLine), this);
}

void commandObj::sayAttacked() {
    // The heavy voices split: the last class has a group of its own.
    const int32_t voiceClass = voiceClassOf(this);
    const int32_t ordinary =
        voiceClass == 12 ? 0x8016 : byWeight(voiceClass, 0x8014, 0x8015, 0x8013);
    say(lineOf(this, kAttackedLine, ordinary), this);
}

void commandObj::sayUnderAttack() {
    int64_t& stamp = sfxAnnouncementStamps[kUnderAttackStamp];
    const int64_t now = gameClock.getTime();
    if (now < stamp)
        return;
    stamp = now + kLineSpacingMs;
    if (objType == kCommandCentre) {
        playInterfaceSound(kCentreUnderAttackRow);
        return;
    }
    const int32_t group = findInGroup();
    if (group >= 1 && group <= 9 && isAdvisorFree(kGroupUnderAttackRow + group)) {
        playInterfaceSound(kGroupUnderAttackRow + group);
        return;
    }
    say(lineOf(this, kUnderAttackLine, byWeight(voiceClassOf(this), 0x8026, 0x8027, 0x8028)), this);
}

void commandObj::sayIdle() {
    int64_t& stamp = sfxAnnouncementStamps[kIdleStamp];
    const int64_t now = gameClock.getTime();
    if (now < stamp)
        return;
    const int32_t voiceSet = voiceSetOf(this);
    if (voiceSet != kOrdinary) {
        say(heroLine(voiceSet, kIdleLine), this);
        return;
    }
    const int32_t id = byWeight(voiceClassOf(this), 0x8034, 0x8035, 0x8036);
    if (!id)
        return;
    say(id, this);
    stamp = now + kLineSpacingMs;
}

void commandObj::sayVictoryRemark() {
    makeRemark(this, true);
}

void commandObj::sayDefeatRemark() {
    makeRemark(this, false);
}

void game_object::announceAttacked() {
    auto* unit = dynamic_cast<commandObj*>(this);
    order* current = orders.head;
    if (!unit || !current || (current->flags & order::kMark20) == 0)
        return;
    if (current->packet.type != ORDER_MOVE && current->packet.type != ORDER_GRAB_FLAG)
        return;
    // The world's half: the same on every machine, with sound or without.
    current->flags &= uint8_t(~order::kMark20);
    const player* local = getLocalPlayer();
    if (!local || owner != local)
        return;
    playUnitResponse(5, this, true);
    unit->sayAttacked();
}

void announceKill(commandObj* shooter, game_object* victim) {
    if (!shooter || !victim)
        return;
    const int32_t type = victim->objType;
    if (isBuildingOrFlag(type) && shooter->owner && shooter->owner->isEnemyOf(victim->owner)) {
        if (const int32_t row = rowOf(kDestroyed, type)) {
            playInterfaceSound(row);
            return;
        }
    }
    const int32_t voiceSet = voiceSetOf(shooter);
    if (voiceSet != kOrdinary) {
        say(heroLine(voiceSet, kKillLine), shooter);
        return;
    }
    int64_t& stamp = sfxAnnouncementStamps[kKillStamp];
    const int64_t now = gameClock.getTime();
    if (now < stamp)
        return;
    say(kKillGroups[voiceClassOf(shooter)], shooter);
    stamp = now + kLineSpacingMs;
}

void playAcknowledge(commandObj* unit, game_object* target) {
    if (!unit)
        return;
    const int32_t voiceSet = voiceSetOf(unit);
    if (voiceSet != kOrdinary) {
        say(heroLine(voiceSet, kAcknowledgeLine), unit);
        return;
    }
    const int32_t voiceClass = voiceClassOf(unit);
    if (!voiceClass)
        return;
    int32_t id = byWeight(voiceClass, 0x8020, 0x8021, 0x8022);
    if (target) {
        if (const int32_t fixed = rowOf(kFixedAcknowledgements, voiceClass)) {
            id = fixed;
        } else {
            objpos at;
            target->getPosition(at);
            if (getSelectionThreatRatio(at) > kThreatened)
                id = byWeight(voiceClass, 0x801d, 0x801e, 0x801f);
        }
    }
    say(id, unit);
}

void announceUnitComplete(int32_t type, player* owner, game_object* object) {
    const player* local = getLocalPlayer();
    if (!local || owner != local)
        return;
    if (type == kRadar)
        announceRadarGained(object);
    else
        playInterfaceSound(completionRow(type));
}

void announceStructureEvent(int32_t type, player* newOwner, game_object* object, player* oldOwner) {
    player* local = getLocalPlayer();
    if (!local)
        return;
    if (newOwner == local) {
        if (isBuildingOrFlag(type) && local->isEnemyOf(oldOwner)) {
            const int32_t row = rowOf(kTaken, type);
            playInterfaceSound(row ? row : kBuildingGainedRow);
        } else if (type == kRadar) {
            announceRadarGained(object);
        } else if (const int32_t row = gainedRow(type)) {
            playInterfaceSound(row);
        }
    }
    if (oldOwner == local && type == kRadar)
        playSfxForObject(kRadarLostRow, object, true);
}

void playResultRemarks() {
    const int32_t result = cJx::isResultShown();
    if ((result != 1 && result != 2) || isSpeechChannelBusy())
        return;
    for (int step = 1; step < obj_index_list::kEntries; ++step) {
        const int32_t index = resultCursor;
        resultCursor = resultCursor % (obj_index_list::kEntries - 1) + 1;
        commandObj* candidate = obj_index_list::table[index].object;
        if (!candidate)
            continue;
        if (result == 1)
            candidate->sayVictoryRemark();
        else
            candidate->sayDefeatRemark();
        return;
    }
}
