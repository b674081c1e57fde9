// researchf: the research facility's orders, panel, paid work and its levels' effect; the
// research rules the order messages check for both research buildings.
#include "buildings/researchf.h"

#include "audio/sfxtable.h"
#include "buildings/buildingframe.h"
#include "catalogue/objinfo.h"
#include "ingame/userinterface.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comtimer.h"

#include "poDynCreate.h"

#include <algorithm>
#include <iterator>

#include "oxlockstep.h"

namespace {

// Turns panel clicks into order messages and queued research orders into upgrade levels, one
// research at a time. executeOrder starts the timer and enters GS_MANUFACTURE, researchStep ticks
// it there, and applyResearch raises the owner's level and then that of the stored objects.
// currentResearch is both the running research and the busy mark, kNoResearch meaning free. The
// finished order has to stay at the head of the queue until applyResearch has run. The cost table
// is static, so all facilities share it, and the technologies' codes and costs are looked up here
// too.
poNDynCreate::factory<researchf> factory("researchf");

constexpr int32_t kTechCentre = 37;
constexpr int32_t kConstructionRobot = 9;
constexpr int kRequestSound = 213;
constexpr int kCancelSound = 215;
constexpr int kStartSound = 370;
constexpr int kDoneSound = 371;

// The owner's research lines (player::getResearchLevel).
constexpr int kSpeedLine = 0;
constexpr int kArmourLine = 1;
constexpr int kWeaponLine = 2;
constexpr int kBuildingArmourLine = 3;

// Indexed by research number minus kNoResearch, so the first entry is the price of no research and
// has to stay in place.
constexpr int32_t kStartingCosts[researchf::kCostEntries] = {
    0, 1000, 2000, 2000, 2000, 2000, 1000, 1000, 1000, 2500, 2500, 2500, 2500, 1000, 1000};

struct researchButton {
    int32_t research;
    int32_t code;
    // The advisor's line when a level is asked for (0 for a technology).
    int voice;
};
constexpr researchButton kButtons[] = {
    {170, 32840, 0},   {171, 32841, 0},   {172, 32842, 0},   {173, 32843, 0},
    {174, 32815, 0},   {175, 32837, 0},   {176, 32838, 0},   {177, 32797, 0},
    {178, 32844, 363}, {179, 32845, 364}, {180, 32847, 366}, {181, 32848, 363},
};

const researchButton* buttonOf(int32_t research) {
    for (const researchButton& b : kButtons)
        if (b.research == research)
            return &b;
    return nullptr;
}

// The owner's level line of a facility research; -1 for any other research.
int lineOf(int32_t research) {
    switch (research) {
    case researchf::kUnitArmour:
        return kArmourLine;
    case researchf::kWeapons:
        return kWeaponLine;
    case researchf::kUnitSpeed:
        return kSpeedLine;
    case researchf::kBuildingArmour:
        return kBuildingArmourLine;
    default:
        return -1;
    }
}

// Zero counts as a level line, since the speed line is number 0; only -1 means no line.
bool isLevelResearch(int32_t research) {
    return lineOf(research) >= 0;
}

bool isLocal(const player* p) {
    return p && p == getLocalPlayer();
}

// One armour level more, the health keeping its share of the new maximum.
void raiseArmour(commandObj* object) {
    // Raised before the early return, so an indestructible object still records its level and is
    // not picked again for the same one.
    ++object->armourLevel;
    // An indestructible object stays so.
    if (object->maxHealth == -1.0f)
        return;
    // The old maximum is kept because the next lines overwrite it and the health share needs it.
    // With a catalogue armour of 200, level 0 to 1 makes the maximum 200 * 1.15 = 230, and a
    // health of 100 out of 200 becomes 115.
    const float oldMaximum = object->maxHealth;
    const float armour = object->info ? object->info->getArmour() : 0.0f;
    object->maxHealth = armour * (1.0f + 0.15f * float(object->armourLevel));
    // An object without a maximum keeps the health it has: there is no share to keep.
    if (oldMaximum > 0.0f)
        object->health = object->maxHealth * (object->health / oldMaximum);
}

// Travels as the untyped value of forEachObjectOfType and is cast back in upgradeObject, so both
// ends have to agree on this type.
struct upgradePass {
    int32_t level;
    int field; // which level the pass raises: 0 speed, 1 armour, 2 weapons
};

// Moves one object by at most one level per pass. When the owner reaches level 2, an object at 0
// goes to 1, one at 1 goes to 2 and one already at 2 is left alone.
void upgradeObject(commandObj* object, void* value) {
    const auto& pass = *static_cast<const upgradePass*>(value);
    switch (pass.field) {
    case 0:
        if (object->speedLevel < pass.level && object->speedLevel < researchf::kMaxLevel)
            ++object->speedLevel;
        break;
    case 1:
        if (object->armourLevel < pass.level && object->armourLevel < researchf::kMaxLevel)
            raiseArmour(object);
        break;
    default:
        if (object->damageLevel < pass.level && object->damageLevel < researchf::kMaxLevel)
            ++object->damageLevel;
        break;
    }
}

// The owner's level of the line rises by one, then every stored object of the types that is
// below it follows by one.
void raiseLine(player& owner, int line, int field, int32_t firstType, int32_t lastType,
               int32_t skippedType) {
    // At the top the sum is capped, 3 + 1 giving 3 again; the walk below still runs and lifts
    // objects that lag behind.
    const int32_t level = std::min(owner.getResearchLevel(line) + 1, researchf::kMaxLevel);
    owner.setResearchLevel(line, level);
    // The pass lives on this stack frame, so its address is good only until raiseLine returns.
    upgradePass pass{level, field};
    for (int32_t type = firstType; type <= lastType; ++type)
        if (type != skippedType)
            owner.forEachObjectOfType(type, upgradeObject, &pass);
}

} // namespace

int32_t researchf::researchCost[kCostEntries] = {};

const commandObj::stateHandler researchf::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&researchf::researchStep), GS_MANUFACTURE},
    buildingFrame::kDyingEntry,
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

// Also run during static initialisation through costsSet. A later call discards costs that a
// loaded archive put into the table.
void researchf::resetCosts() {
    std::copy(std::begin(kStartingCosts), std::end(kStartingCosts), researchCost);
}

namespace {
// The table starts with its values before any game.
const bool costsSet = (researchf::resetCosts(), true);
} // namespace

// The bounds check lets callers pass any number: 178 gives index 9 and a cost of 2500, while 168
// gives -1 and costs 0.
int32_t researchf::costOf(int32_t research) {
    const int32_t index = research - kNoResearch;
    return index >= 0 && index < kCostEntries ? researchCost[index] : 0;
}

// An unknown code comes back as kNoResearch, which is neither a level research nor a technology,
// so both panel handlers can reject it with their ordinary range test.
int32_t researchf::researchOfCode(int32_t code) {
    for (const researchButton& b : kButtons)
        if (b.code == code)
            return b.research;
    return kNoResearch;
}

int32_t researchf::codeOfResearch(int32_t research) {
    const researchButton* button = buttonOf(research);
    return button ? button->code : 0;
}

int researchf::levelLineOf(int32_t research) {
    return lineOf(research);
}

researchf::researchf(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    currentResearch = kNoResearch;
    buildingFrame::startWork(*this, at);
}

void researchf::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    // The table belongs to the class, not to one building, so only the first facility in the
    // archive carries it. Saving and loading share this branch, which keeps the stream in the same
    // order both ways.
    if (archive._isFirstSerialize("researchf")) {
        for (int i = 0; i < kCostEntries; ++i) {
            archive.serialize(researchCost[i], loading);
            if (loading && researchCost[i] < 0)
                archive.fail("researchf: research %d costs %d", int(kNoResearch + i),
                             int(researchCost[i]));
        }
    }
    archive.serialize(currentResearch, loading);
    if (loading && !isResearchOrNone(currentResearch))
        archive.fail("researchf: research %d is none of 169..181", int(currentResearch));
    // Runs last, once the costs and the current research have been read and have passed their
    // checks.
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

int researchf::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

// The order stays at the head of the queue while its research runs. A further call then finds
// currentResearch set and returns without starting the timer again.
int researchf::executeOrder() {
    const order* current = orders.head;
    if (!current)
        return 0;
    const orderPacket& p = current->packet;
    if (p.type == ORDER_STOP) {
        currentResearch = kNoResearch;
        return building::executeOrder();
    }
    if (p.type != ORDER_RESEARCH)
        return building::executeOrder();
    if (currentResearch != kNoResearch)
        return 0;
    // Set before the timer starts, because getResearchCost prices whatever currentResearch names.
    currentResearch = p.value;
    if (timer)
        timer->start(commandObjTimer::kResearch, 0, 0, 0);
    if (isLocal(owner))
        playInterfaceSound(kStartSound);
    // This state makes the frame's update pick researchStep from kStates.
    setState(GS_MANUFACTURE, __FILE__, __LINE__);
    return 0;
}

// Leaves the state as it is: the next researchStep that gets past the stun test finds no research
// and returns the building to GS_WORK.
void researchf::cancelResearch() {
    currentResearch = kNoResearch;
    if (timer)
        timer->kind = commandObjTimer::kIdle;
}

bool researchf::canQueueResearch(commandObj* facility, int32_t research) {
    if (!facility)
        return false;
    if (facility->objType == kTechCentre)
        return research >= kFirstTechnology && research <= kLastTechnology;
    if (facility->objType != kType || facility->state == GS_BUILD || !isLevelResearch(research) ||
        !facility->owner)
        return false;
    // Queued orders count as levels already taken. At level 1 with one order waiting, 1 + 1 is
    // below 3 and another is accepted; with two waiting, 1 + 2 reaches 3 and it is refused.
    const int32_t level = facility->owner->getResearchLevel(lineOf(research));
    return level + facility->orders.countOrders(ORDER_RESEARCH, research) < kMaxLevel;
}

void researchf::panelOrder(int kind, int code, int, bool, int) {
    const int32_t research = researchOfCode(code);
    // Also keeps the two helpers below within the four level researches, which they rely on for
    // the line and button lookups.
    if (!isLevelResearch(research)) {
        trace("%s", "techCentre::panelOrder() - tc given bad research type");
        return;
    }
    if (kind == 1)
        requestResearch(research);
    else
        cancelQueuedResearch(research);
}

void researchf::requestResearch(int32_t research) {
    if (state == GS_BUILD || !owner || owner->getResearchLevel(lineOf(research)) >= kMaxLevel)
        return;
    // The button lookup cannot be null here: panelOrder lets only level researches through, and
    // each of them has a row in kButtons.
    if (isLocal(owner))
        playInterfaceSound(buttonOf(research)->voice);
    playInterfaceSound(kRequestSound);
    // Only a message is sent; neither the queue nor currentResearch changes here. With the owner's
    // queued count at the limit, the click is still heard but nothing is sent.
    if (owner->getQueuedResearch(research) < kMaxLevel)
        theJx.orders.sendBuild(OM_BUILD, ORDER_RESEARCH, this, research);
}

void researchf::cancelQueuedResearch(int32_t research) {
    playInterfaceSound(kCancelSound);
    // Both this building's queue and the owner's count have to hold the research, so a click on a
    // button with nothing queued here sends no removal.
    if (orders.countOrders(ORDER_RESEARCH, research) >= 1 && owner &&
        owner->getQueuedResearch(research) >= 1)
        theJx.orders.sendRemove(OM_REMOVE, ORDER_RESEARCH, this, 1, research);
}

int researchf::researchStep() {
    // A stunned or infected facility does not tick the timer, so the research pauses and keeps its
    // place.
    if (getStun() || isInfected())
        return 0;
    if (currentResearch == kNoResearch) {
        trace("%s", "researchf::manufacture() - rf not researching anything");
        setState(GS_WORK, __FILE__, __LINE__);
        return 0;
    }
    if (!timer || !timer->tick(false, 0, 0))
        return 0;
    // Has to come before nextOrder, because applyResearch does nothing unless a research order is
    // at the head of the queue.
    applyResearch();
    if (isLocal(owner))
        playInterfaceSound(kDoneSound);
    // Set before the queue moves on; afterwards it would overwrite any state the next order had
    // chosen.
    setState(GS_WORK, __FILE__, __LINE__);
    orders.nextOrder(0);
    return 0;
}

void researchf::applyResearch() {
    if (!owner || !orders.head || orders.head->packet.type != ORDER_RESEARCH)
        return;
    // The type ranges pick who benefits: 1 to 30 for unit armour and speed, 32 to 69 for building
    // armour, and 1 to 69 without the construction robot for weapons. A skipped type of 0 lies
    // outside each range, so it skips nothing. Both armour lines raise the same object field,
    // which works because their ranges do not overlap.
    switch (currentResearch) {
    case kUnitArmour:
        raiseLine(*owner, kArmourLine, 1, 1, 30, 0);
        break;
    case kWeapons:
        raiseLine(*owner, kWeaponLine, 2, 1, 69, kConstructionRobot);
        break;
    case kUnitSpeed:
        raiseLine(*owner, kSpeedLine, 0, 1, 30, 0);
        break;
    case kBuildingArmour:
        raiseLine(*owner, kBuildingArmourLine, 1, 32, 69, 0);
        break;
    default:
        break;
    }
    refreshCommandPanel();
    // Cleared only after the switch has read it; this frees the facility for the next research
    // order.
    currentResearch = kNoResearch;
}
