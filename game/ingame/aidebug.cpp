// The AI debug page: what a developer needs to follow one unit through the computer player's
// machinery, printed line by line at fixed interface places. It only reads the world, so it may
// run on one machine of a network game without touching the lock-step state.
#include "ingame/aidebug.h"

#include "ai/actionengine.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/recon.h"
#include "catalogue/objinfo.h"
#include "ingame/mousep.h"
#include "oxnode.h"
#include "oxrendercontext.h"
#include "players/advpm.h"
#include "players/heroes.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/objindex.h"
#include "world/robot.h"
#include "world/selectunit.h"
#include "world/sob.h"

#include <cmath>

#include "oxlockstep.h"

// Prints a text report on one unit: the unit, its owner and the ground under the pointer on the
// left, its state and orders in the middle, its battalion on the right. drawAiDebugPage() picks
// the unit through chooseUnit() and passes it to one function per block. The left column has a
// varying length, so drawOwnerBlock() returns the row from which drawMapBlock() counts on. The
// only global the functions here write is aiDebugShownHandle, which carries the choice from one
// frame to the next. Where a unit lacks a timer, team, owner or battalion, the line shows a
// fallback or is left out.
int32_t aiDebugPageMode = 0;
int32_t aiDebugShownHandle = 0;

namespace {

// Left edges of the columns; orders are indented 10 from the state lines above them. Lines are 10
// apart, and many rows below are written as plain numbers, so changing kTop or kLine alone does
// not move the page.
constexpr int kLeft = 10;
constexpr int kStateX = 180;
constexpr int kOrderX = 190;
constexpr int kBattalionX = 450;
constexpr int kTop = 60;
constexpr int kLine = 10;
constexpr int kRing = 32;

const char* truth(bool on) {
    return on ? "True" : "False";
}
const char* lowerTruth(bool on) {
    return on ? "true" : "false";
}

// The name table's string of a type, "OT_NULL" outside the object types.
const char* typeString(int32_t type) {
    return type >= 1 && type < kObjectTypes ? objTypeNames[type] : "OT_NULL";
}

bool isUnit(int32_t type) {
    return type >= 1 && type <= 31;
}
// Robots are a subset of the units, so a robot has both the unit lines and its own two.
bool isRobot(int32_t type) {
    return type >= 1 && type <= 9;
}

// The object under the pointer becomes the one shown; with none the one shown last stays while
// it lives.
commandObj* chooseUnit() {
    // The handle is kept instead of a pointer, so the object is looked up afresh on each call. A
    // hover handle that finds nothing falls through to the last one shown and does not replace it.
    if (commandObj* hovered = hoverHandle ? obj_index_list::getObject(hoverHandle) : nullptr) {
        aiDebugShownHandle = hoverHandle;
        return hovered;
    }
    return aiDebugShownHandle ? obj_index_list::getObject(aiDebugShownHandle) : nullptr;
}

const char* heroNameOf(const commandObj* unit) {
    // A negative index means no hero. The null result makes drawUnitBlock() fall back to another
    // name and print 0 as the hero ID.
    const heroInfo* hero = unit->heroIndex >= 0 ? heroInfo::get(unit->heroIndex) : nullptr;
    return hero ? hero->getName() : nullptr;
}

// Units 1..31 and robots have lines the others lack.
void drawUnitBlock(oxCRenderContext* rc, commandObj* unit) {
    const int32_t type = unit->objType;
    player* owner = unit->owner;
    rc->print(kLeft, 70, "Type: %s (1 of %d)", typeString(type),
              owner ? owner->getTypeCount(type) : 0);
    rc->print(kLeft, 80, "Num can order: %d", owner ? owner->getAllowance(type) : 0);
    // A name longer than the buffer is cut, never overrun.
    char name[64];
    // The name is the hero's if there is one, else the user name from the unit's catalogue record,
    // else the type string when that record is not a comInfo.
    const char* heroName = heroNameOf(unit);
    const char* userName = heroName;
    if (!userName) {
        auto* record = dynamic_cast<comInfo*>(unit->info);
        userName = record ? record->getUserName() : typeString(type);
    }
    copyTextOrClear(userName, name, sizeof name);
    rc->print(kLeft, 90, "Name: %s", name);
    rc->print(kLeft, 100, "ID: %d", unit->handleRecord.handle);
    rc->print(kLeft, 110, "Hero ID: %d", heroName ? heroInfo::findIndex(heroName) : 0);
    oxCVector3d position, rotation;
    if (oxCNode* node = unit->getNode()) {
        position = node->getTranslation();
        rotation = node->getRotation();
    }
    rc->print(kLeft, 120, "Position: %0.2f, %0.2f, %0.2f", position.x, position.y, position.z);
    rc->print(kLeft, 130, "Rotation: %0.2f, %0.2f, %0.2f", rotation.x, rotation.y, rotation.z);
    rc->print(kLeft, 140, "Destination: ");
    rc->print(kLeft, 150, "Timer type: %d, timer remaining: %d",
              unit->timer ? unit->timer->kind : 0,
              unit->timer ? int(unit->timer->getRemaining()) : 0);
    // The job type indexes the name table, so a value outside the object types prints "null" and
    // is never used as an index.
    rc->print(kLeft, 160, "Object building: %s",
              unit->jobType >= 1 && unit->jobType < kObjectTypes ? objTypeNames[unit->jobType]
                                                                 : "null");
    rc->print(kLeft, 170, "Cloaked: %d", unit->cloakRecord ? int(unit->cloakRecord->cloaked) : 0);
    // isSpyHidden() is reached through sob, so an object of another class prints 0.
    auto* mobile = dynamic_cast<sob*>(unit);
    rc->print(kLeft, 180, "Invisible: %d", mobile ? int(mobile->isSpyHidden()) : 0);
    rc->print(kLeft, 190, "Object boarding ID: %d", unit->carrierHandle);
    rc->print(kLeft, 200, "Object guarding ID: %d", unit->guardHandle);
    rc->print(kLeft, 210, "Number sent to repair me: %d", unit->repairersSent);
    // Holds the last row printed so far, so that the robot lines follow on: after the two unit
    // lines it is 230, and they land on 240 and 250, just above the owner block at 260.
    int row = 210;
    if (isUnit(type)) {
        // The world keeps no guard-patrol timer nor special-attack flag: their zero forms.
        rc->print(kLeft, 220, "Guard patrol timer: %d", 0);
        // SG and AF print the masked bits themselves, so a set flag shows the value of its mask,
        // not necessarily 1. A unit without a combat record shows 0 for both.
        const int aggression = unit->combat ? unit->combat->aggression : 0;
        rc->print(kLeft, 230, "SG: %d AF: %d Special Attack Flag: %s",
                  aggression & AGGRESSION_STAND_GROUND, aggression & AGGRESSION_AUTO_TARGET,
                  truth(false));
        row = 230;
    }
    if (auto* walker = isRobot(type) ? dynamic_cast<robot*>(unit) : nullptr) {
        rc->print(kLeft, row + 10, "Boredom timer: %d", int(walker->idleTimer.getElapsed()));
        rc->print(kLeft, row + 20, "Anim sequence: %d", walker->getSequence());
    }
}

void drawStateBlock(oxCRenderContext* rc, commandObj* unit) {
    rc->print(kStateX, 60, "Current state: %s", commandObj::getStateName(unit->state));
    rc->print(kStateX, 70, "State changed at line: %d", unit->stateLine);
    rc->print(kStateX, 80, "State changed in file: %s", unit->stateFile ? unit->stateFile : "");
    rc->print(kStateX, 90, "No. of orders: %d", int(unit->orders.count));
    // Walked by count too, so that a broken chain cannot run the page off the screen.
    int k = 0;
    for (order* o = unit->orders.head; o && k < unit->orders.count; o = o->next, ++k) {
        const orderPacket& p = o->packet;
        const int y = 100 + kLine * k;
        // An attack order prints the packet's first integer. Any other order has its value read as
        // an object type, so a value outside the types shows as OT_NULL.
        if (p.type == ORDER_ATTACK_NME)
            rc->print(kOrderX, y, "%s %d", orderPacket::getOrderName(p.type), p.getInt(0));
        else
            rc->print(kOrderX, y, "%s %s", orderPacket::getOrderName(p.type), typeString(p.value));
    }
}

void drawObjectIdLine(oxCRenderContext* rc, int y, const battalionObject* record,
                      const commandObj* unit) {
    // Cross-checks the two sides of the link: the battalion's record must carry the handle of the
    // unit that points at it. On a mismatch the number printed is the record's, not the unit's.
    if (record->handle == unit->handleRecord.handle)
        rc->print(kBattalionX, y, "Object ID: %d", record->handle);
    else
        rc->print(kBattalionX, y, "ERROR - ID %d doesn't match", record->handle);
}

void drawBattalionBlock(oxCRenderContext* rc, commandObj* unit) {
    const battalionObject* record = unit->battalion;
    // A unit with no battalion record leaves the right column empty; a record with no owner is an
    // inconsistency and gets the warning below.
    if (!record)
        return;
    const battalion* b = record->owner;
    if (!b) {
        rc->print(kBattalionX, 60, "WARNING - battalion object and no battalion!");
        rc->print(kBattalionX, 70, "Object type: %s", typeString(record->type));
        drawObjectIdLine(rc, 80, record, unit);
        return;
    }
    const auto* pool = dynamic_cast<const nullBattalion*>(b);
    // The row above the details. They start at 60 for an ordinary battalion; for the pool the
    // headline takes row 60, so base becomes 60 and the details start at 70.
    int base = 50;
    if (pool) {
        rc->print(kBattalionX, 60, "My battalion: NULL battalion");
        base = 60;
    }
    rc->print(kBattalionX, base + 10, "My battalion details, ID: %d", b->getId());
    rc->print(kBattalionX, base + 20, "Action type: %s", apActionName(b->action));
    rc->print(kBattalionX, base + 30, "Class type: %s", apContextTypeName(b->kind));
    rc->print(kBattalionX, base + 40, "Object type: %s", typeString(record->type));
    drawObjectIdLine(rc, base + 50, record, unit);
    // The pool keeps no wishes: its members are its lists of each type.
    const int have = pool ? pool->countOfType(record->type) : b->getHave(record->type);
    rc->print(kBattalionX, base + 60, "I am one of %d (Wanted: %d)", have,
              pool ? 0 : b->getWanted(record->type));
    rc->print(kBattalionX, base + 70, "I've reached my recce point: %s", truth(record->arrived));
    rc->print(kBattalionX, base + 80, "Battalion target ID: %d (%.2f, %.2f)", b->targetHandle,
              b->targetPosition.x, b->targetPosition.z);
    rc->print(kBattalionX, base + 90, "Battalion persistence: %d", b->persistent);
    rc->print(kBattalionX, base + 100, "Activated: %s", truth(record->active));
}

// The owner's lines; the row the map block counts from.
int drawOwnerBlock(oxCRenderContext* rc, player* owner) {
    // Returns the same row as for an owner without a team, so the map block stays in place and the
    // owner's rows are left blank.
    if (!owner)
        return 270;
    rc->print(kLeft, 260, "Owner: Player %d", owner->getPlayerNumber());
    rc->print(kLeft, 270, "Colour: %d", owner->getColourIndex());
    // The last row before the tech level line. With a team it is 280: the tech level goes to 290,
    // the credit flow to 350, and the map block, whose base is d + 60 = 340, starts at 360.
    int d = 270;
    if (const CTeam* team = owner->getTeam()) {
        rc->print(kLeft, 280, "Team: %s", team->getName() ? team->getName() : "");
        d = 280;
    }
    rc->print(kLeft, d + 10, "Player tech level: %d", owner->getTechLevel());
    rc->print(kLeft, d + 20, "Number units: %d", owner->getUnitCount());
    rc->print(kLeft, d + 30, "Number buildings: %d", owner->getBuildingCount());
    rc->print(kLeft, d + 40, "Total ordered+owned: %d", owner->getPendingObjects());
    const float credits = owner->credits.amount;
    // lround() has no dependable result for a NaN or an infinity, so such a balance is shown as 0.
    rc->print(kLeft, d + 50, "Player resources: %d / %d",
              std::isfinite(credits) ? int(std::lround(credits)) : 0, int(owner->credits.max));
    static const char* const ratings[] = {"Credit rating: BANKRUPT", "Credit rating: POOR",
                                          "Credit rating: AVERAGE", "Credit rating: RICH"};
    const int32_t rating = owner->getCreditRating();
    // The texts must stay in the order of the rating values, since the rating is the index. One
    // outside BANKRUPT..RICH takes the first text.
    rc->print(kLeft, d + 60, "%s", ratings[rating >= BANKRUPT && rating <= RICH ? rating : 0]);
    // Dividing by 60 turns the per-minute figure into one per second: 120 a minute prints as 2.00.
    rc->print(kLeft, d + 70, "Credits IN: %.2f, OUT: %.2f",
              advPM::getPerMinute(owner->getIncomeRing(), kRing) / 60.0,
              advPM::getPerMinute(owner->getSpendingRing(), kRing) / 60.0);
    return d;
}

void drawMapBlock(oxCRenderContext* rc, player* owner, int d) {
    const int base = d + 60;
    // Nowhere without a pointer: zone 0 and no territory.
    objpos ground(-1.0f, 0.0f, -1.0f);
    if (activePointer)
        activePointer->getGroundPoint(ground);
    int zone = 0;
    // The bounds are tested before the conversion to int, which cuts towards zero: -0.5 would
    // otherwise become cell 0. The starting -1 fails here too, which leaves the zone at 0.
    if (ground.x >= 0.0f && ground.x < 256.0f && ground.z >= 0.0f && ground.z < 256.0f)
        zone = attributeMap::getZone(int(ground.x), int(ground.z));
    // Zone 0 counts as no zone, so info stays null and the lines below print false and 0.
    const zoneInfo* info =
        zone > 0 && zone < attributeMap::zones.count ? attributeMap::zones[zone] : nullptr;
    rc->print(kLeft, base + 20, "Zone ID: %d", zone);
    rc->print(kLeft, base + 30, "Connected by bridge: %s", lowerTruth(info && info->bridgeEnd));
    rc->print(kLeft, base + 40, "Has beach          : %s", lowerTruth(info && info->coastal));
    rc->print(kLeft, base + 50, "Area               : %d", info ? info->cells : 0);
    rc->print(kLeft, base + 60, "Is water           : %s", lowerTruth(info && info->water));
    const int index = territory::findAt(ground);
    const territory* where = index >= 0 && index < MAX_TERRITORIES ? territories[index] : nullptr;
    rc->print(kLeft, base + 80, "Territory : %d", index);
    rc->print(kLeft, base + 90, "User priority : %d", where ? where->priority : 0);
    aiBoltOnManagerManager* managers = owner ? owner->getBoltOns() : nullptr;
    // Without an owner, its managers or a recon manager this line is left out, where the lines
    // above print a zero.
    if (aiReconManager* recon = managers ? managers->getReconManager() : nullptr)
        rc->print(kLeft, base + 100, "AI priority : %d", recon->getTerritoryPriority(index));
}

} // namespace

void drawAiDebugPage() {
    oxCRenderContext* rc = renderContext;
    if (!rc)
        return;
    commandObj* unit = chooseUnit();
    rc->print(kLeft, kTop, "Brisa's additional unit debug info");
    if (!unit)
        return;
    drawUnitBlock(rc, unit);
    drawStateBlock(rc, unit);
    drawBattalionBlock(rc, unit);
    // Must come before the map block, which needs the returned row to keep clear of the owner's
    // lines.
    const int d = drawOwnerBlock(rc, unit->owner);
    drawMapBlock(rc, unit->owner, d);
}

void drawAiDebugShortPage() {
    if (renderContext)
        renderContext->print(kLeft, kTop, "AI debug info, err, will be...");
}
