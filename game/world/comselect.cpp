// The local player's selection, its control groups and the keys' group moves (see comandob.h).
// All of it is local: a move reaches the world only through an order message, and the draws of
// the scatters come from the second generator, so no machine of a network game falls out of
// step because its player pressed a key.
#include "audio/sfxtable.h"
#include "catalogue/objinfo.h"
#include "ingame/keys.h"
#include "ingame/userinterface.h"
#include "oxcamera.h"
#include "oxscene.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/sceneaids.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/selectunit.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

// The selection is a list of object handles whose first live entry is the lead, the object that
// formations are built around and that the camera falls back to. add_select and recallGroup fill
// the list under the rule that a unit and a building are not added together, and the control
// groups are further handle lists copied from it. The group moves read the list, work out one
// destination per object and pass it to sendGroupMove, which drops places off the map. Dead
// handles may linger in any list, so each use resolves them again.
constexpr int32_t kGroupStoredSound = 447;
// Plus the recalled group's index 0..8.
constexpr int32_t kGroupSelectedSound = 459;
constexpr uint16_t kReplaceQueue = 0x20;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}

bool validGroup(int group) {
    return group >= 0 && group < commandObj::kControlGroups;
}

// The lists hold handles because an object can disappear while listed. Callers take null to mean
// gone and skip or remove the entry.
commandObj* liveObject(uint32_t handle) {
    return obj_index_list::getObject(int32_t(handle));
}

void insertFront(oxCList<uint32_t>& list, uint32_t handle) {
    // The append only makes room; the loop then shifts everything up one place. Putting 9 before
    // 5, 7 goes 5, 7, 9, then 5, 5, 7, then 9, 5, 7.
    list.add(handle);
    for (int i = list.count - 1; i > 0; --i)
        list[i] = list[i - 1];
    list[0] = handle;
}

// Shots left on the object's current weapon mount (-1 unlimited).
int32_t currentAmmo(commandObj* object) {
    // An object without combat is read at mount 0; a mount outside the array counts as no
    // ammunition.
    const int mount = object->combat ? object->combat->getWeaponMount(0) : 0;
    return mount >= 0 && mount < commandObj::kWeaponMounts ? object->ammo[mount] : 0;
}

bool armed(commandObj* object) {
    return object->combat && object->combat->getWeaponType() != 0;
}

// Whether an armed object being added takes the lead from lead (null: none).
bool takesTheLead(commandObj* object, commandObj* lead) {
    if (!armed(object))
        return false;
    // Any armed object displaces an unarmed lead. Between two armed ones the newcomer needs an
    // advantage, and a tie leaves the lead where it is.
    if (!lead || !armed(lead))
        return true;
    // The test is for not 0 rather than above 0, so that the unlimited value -1 qualifies as well.
    if (!isHelicopter(lead->objType) && isHelicopter(object->objType) && currentAmmo(object) != 0)
        return true;
    return currentAmmo(object) == -1 && currentAmmo(lead) != -1;
}

// The current camera's heading in degrees (0 without a camera).
float cameraHeading() {
    if (!the3dEngine || !the3dEngine->scene)
        return 0.0f;
    const oxCCamera* camera = the3dEngine->scene->getCamera();
    return camera ? camera->getRotation().y : 0.0f;
}

// A destination on the map: finite, and its attribute cell (truncated toward zero) is not
// blocked. Values far outside the map never reach the integer conversion.
bool onMap(const objpos& p) {
    constexpr float kFar = 1.0e6f;
    // Checked before the casts below, since converting NaN or a huge float to int is undefined.
    if (!std::isfinite(p.x) || !std::isfinite(p.z) || std::fabs(p.x) > kFar ||
        std::fabs(p.z) > kFar)
        return false;
    return (attributeMap::getCell(int(p.x), int(p.z)) & attributeMap::kBlocked) == 0;
}

// The move message of the group moves: replace the queue, go to the destination.
void sendGroupMove(commandObj* object, const objpos& destination) {
    // An object whose place is off the map gets no message at all, so it keeps the orders it has.
    if (!onMap(destination))
        return;
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, object, kReplaceQueue, 0, destination,
                          destination, destination, object->handleRecord.handle, 0, 0, 0, 0);
}

// The formation kind the moves use: the current group's, or the loose selection's.
int32_t& formationKind() {
    // Returned by reference so that cycleFormation changes the very setting the next move will
    // read.
    const int32_t g = commandObj::currentGroup;
    return validGroup(g) ? commandObj::groupFormation[g] : commandObj::looseFormation;
}

// The place of the i-th follower (i from 0) of n selected objects around the lead at l, for a
// view heading of a degrees.
objpos formationPlace(int32_t kind, int i, int n, const objpos& l, float a) {
    // Starting from the lead's position keeps its height, and a kind without a case returns that
    // position unchanged.
    objpos p = l;
    switch (kind) {
    case commandObj::kFormationLine: {
        // Followers alternate between the two sides, two units apart: i = 0, 1, 2, 3 gives -2, 2,
        // -4, 4.
        const float d = float((i & 1) ? i + 1 : -(i + 2));
        p.x = l.x + d * std::cos(a * kDegrees);
        p.z = l.z - d * std::sin(a * kDegrees);
        break;
    }
    case commandObj::kFormationCircle: {
        // The circumference is 2n, two units of arc per object. For n = 8 the radius is about 2.55
        // and the step 45 degrees. The lead is counted in n but stays at the centre.
        const float r = float(n) / kPi;
        const float b = 360.0f / float(n) * float(i) * kDegrees;
        p.x = l.x + r * std::cos(b);
        p.z = l.z - r * std::sin(b);
        break;
    }
    case commandObj::kFormationSquare: {
        // The first half fills the two rows along x, the second half the two columns along z. With
        // n = 15, s is 4 and h is -2: i = 0 to 3 lie at z +2, 4 to 7 at z -2, 8 to 11 at x +2 and
        // the rest at x -2.
        const int side = n + 1;
        const int h = -(side / 8);
        // Fewer than three objects leave no whole side: one place a row keeps the rule whole.
        const int s = side / 4 > 0 ? side / 4 : 1;
        const int half = side / 2;
        if (i < half) {
            p.x = l.x + float(h + i % s);
            p.z = l.z + float(i < s ? h + s : h);
        } else {
            p.z = l.z + float(h + i % s);
            if (i - half < s) {
                p.x = l.x + float(h + s);
            } else {
                p.x = l.x + float(h);
                // Without this step the column would begin on the corner the second row already
                // uses. In the case above i = 12 goes to (-2, -1), as (-2, -2) belongs to i = 4.
                p.z += 1.0f;
            }
        }
        break;
    }
    case commandObj::kFormationWedge:
    case commandObj::kFormationReversedWedge: {
        // Half a turn is the whole difference between the two wedges, as both arms are measured
        // from this heading.
        const float heading = kind == commandObj::kFormationWedge ? a : a + 180.0f;
        // The distance grows with each follower while the arms alternate. At heading 0, i = 0
        // stands at about (0.71, -0.71) and i = 1 at about (-1.41, -1.41), so the arms are at
        // right angles with the lead at the tip.
        const float d = float(i + 1);
        if ((i & 1) == 0) {
            const float c = (heading + 45.0f) * kDegrees;
            p.x = l.x + d * std::cos(c);
            p.z = l.z - d * std::sin(c);
        } else {
            const float c = (heading - 45.0f) * kDegrees;
            p.x = l.x - d * std::cos(c);
            p.z = l.z + d * std::sin(c);
        }
        break;
    }
    default:
        break;
    }
    return p;
}

// The live selected objects, in selection order.
std::vector<commandObj*> liveSelection() {
    std::vector<commandObj*> live;
    const oxCList<uint32_t>& selection = commandObj::selectionList;
    live.reserve(size_t(selection.count));
    for (int i = 0; i < selection.count; ++i)
        if (commandObj* o = liveObject(selection[i]))
            live.push_back(o);
    return live;
}

objpos meanPosition(const std::vector<commandObj*>& objects) {
    // Summed in double to keep precision over many objects. The list must not be empty, as the
    // division has no guard; both callers check first.
    double x = 0.0, y = 0.0, z = 0.0;
    for (const commandObj* o : objects) {
        x += double(o->position.x);
        y += double(o->position.y);
        z += double(o->position.z);
    }
    const double n = double(objects.size());
    return objpos(float(x / n), float(y / n), float(z / n));
}

void scatter(float nearest, float farthest) {
    const std::vector<commandObj*> live = liveSelection();
    if (live.empty())
        return;
    const objpos centre = meanPosition(live);
    // The lead is sent off too, unlike in the formations. Each object draws its own bearing and
    // distance around the common centre.
    for (commandObj* o : live) {
        const float b = effectRandom.get(0.0f, 359.0f) * kDegrees;
        const float d = effectRandom.get(nearest, farthest);
        sendGroupMove(o, objpos(centre.x + d * std::sin(b), centre.y, centre.z + d * std::cos(b)));
    }
}

} // namespace

// ---- adding and removing ---------------------------------------------------------------------

commandObj* commandObj::leadObject() {
    // Looking up the lead also strips dead handles from the front, so after a non-null result
    // entry 0 is the lead. Dead handles further back stay.
    while (selectionList.count > 0) {
        if (commandObj* lead = liveObject(selectionList[0]))
            return lead;
        selectionList.removeAt(0);
    }
    return nullptr;
}

void commandObj::add_select(int groupVoice) {
    // The flag, not the list, decides whether an object is already selected. Whoever takes an
    // object out of the list must clear it, or the object cannot be added again.
    if (selection.flags & jxselect::kSelected)
        return;
    if (!owner || owner != getLocalPlayer() || player::isHiddenHero(this))
        return;
    const uint32_t handle = uint32_t(handleRecord.handle);
    if (selectionList.find(handle) < 0) {
        commandObj* lead = leadObject();
        if (lead && objectInfo::isBuildingOrFlagType(objType)) {
            // A building or flag cannot join units. It returns before the flag is set and so stays
            // unselected.
            if (!objectInfo::isBuildingOrFlagType(lead->objType))
                return;
            selectionList.add(handle);
        } else if (lead) {
            // A unit, by contrast, pushes out the buildings and flags. Deselecting removes the
            // entry under i, so the index moves on only past entries that stay.
            for (int i = 0; i < selectionList.count;) {
                commandObj* o = liveObject(selectionList[i]);
                if (o && objectInfo::isBuildingOrFlagType(o->objType)) {
                    o->deselect();
                    // A deselect that kept its handle would stall the walk.
                    if (i < selectionList.count && liveObject(selectionList[i]) == o)
                        selectionList.removeAt(i);
                    continue;
                }
                ++i;
            }
            // Read again because the former lead may just have been pushed out. With none left,
            // the new object becomes first on either branch.
            lead = leadObject();
            if (takesTheLead(this, lead))
                insertFront(selectionList, handle);
            else
                selectionList.add(handle);
        } else {
            selectionList.add(handle);
        }
    }
    // Only an object that now stands first is heard, so followers join silently.
    if (selectionList.count > 0 && selectionList[0] == handle) {
        if (groupVoice == -1)
            playSelectResponse();
        else
            playInterfaceSound(kGroupSelectedSound + groupVoice);
    }
    selection.flags |= jxselect::kSelected;
    if (!selecting)
        addToPendingSelection();
    extraHook7();
}

bool commandObj::addToPendingSelection() {
    const uint32_t handle = uint32_t(handleRecord.handle);
    // The check keeps a handle from being listed twice.
    if (pendingSelectionList.find(handle) < 0)
        pendingSelectionList.add(handle);
    return true;
}

void commandObj::deselect() {
    userInterface::clearModeFlags();
    // Control groups are left alone, so a deselected object can still be recalled with its group.
    selectionList.removeAll(uint32_t(handleRecord.handle));
    selection.flags &= uint8_t(~jxselect::kSelected);
    onDeselect();
}

void commandObj::deselectAll() {
    userInterface::clearModeFlags();
    while (selectionList.count > 0) {
        const uint32_t first = selectionList[0];
        commandObj* o = liveObject(first);
        if (o)
            o->deselect();
        // If the handle is dead, or deselect left it in place, it is removed here; otherwise the
        // loop would never end.
        if (selectionList.count > 0 && selectionList[0] == first)
            selectionList.removeAt(0);
    }
    pendingSelectionList.count = 0;
    selecting = false;
    hoverHandle = 0;
    currentCommandHandle = 0;
}

void commandObj::resetGroups() {
    currentGroup = -1;
    looseFormation = kFormationScatter;
    for (int g = 0; g < kControlGroups; ++g) {
        groupFormation[g] = kFormationScatter;
        // The members' groupNumber is not touched here; findInGroup resets a stale number when it
        // is next asked.
        controlGroups[g].count = 0;
    }
}

bool commandObj::allSameType() {
    const commandObj* lead = leadObject();
    // An empty selection counts as uniform.
    if (!lead)
        return true;
    for (int i = 1; i < selectionList.count; ++i) {
        const commandObj* o = liveObject(selectionList[i]);
        if (o && o->objType != lead->objType)
            return false;
    }
    return true;
}

// ---- control groups --------------------------------------------------------------------------

void commandObj::storeGroup(int group) {
    // A group of -1 is accepted and means no current group: it stores nothing and only sets
    // currentGroup.
    if (group < -1 || group >= kControlGroups)
        return;
    // With nothing selected the group's old members are kept, and the group merely becomes
    // current.
    if (leadObject() && group != -1) {
        oxCList<uint32_t>& members = controlGroups[group];
        // Every old member loses its number first. Those still selected get it back in the loop
        // below, and the others are left without a group.
        for (int i = 0; i < members.count; ++i)
            if (commandObj* o = liveObject(members[i]))
                o->groupNumber = -1;
        members.count = 0;
        for (int i = 0; i < selectionList.count;) {
            commandObj* o = liveObject(selectionList[i]);
            if (!o) {
                selectionList.removeAt(i);
                continue;
            }
            // An object belongs to one group at a time. This has to come before the add, because
            // removeFromGroups takes the handle out of all groups, including the one being filled.
            if (o->groupNumber != -1 && o->groupNumber != group)
                removeFromGroups(o->handleRecord.handle);
            members.add(selectionList[i]);
            o->groupNumber = group;
            ++i;
        }
        groupFormation[group] = 0;
        if (members.count > 0)
            playInterfaceSound(kGroupStoredSound);
    }
    currentGroup = group;
}

void commandObj::recallGroup(int group) {
    if (!validGroup(group))
        return;
    // Saved before currentGroup is cleared below; it is how a second recall of the same group is
    // recognised and moves the camera.
    const int32_t previous = currentGroup;
    const bool adding = theJx.keyboard && theJx.keyboard->isShiftDown();
    if (!adding) {
        pendingSelectionList.count = 0;
        while (selectionList.count > 0) {
            const uint32_t first = selectionList[0];
            if (commandObj* o = liveObject(first)) {
                o->selection.deselectObject(o);
                o->addToPendingSelection();
            }
            // Outside the test for a live object, so a dead handle is dropped too and the loop
            // ends.
            selectionList.removeAll(first);
        }
        currentGroup = -1;
    }
    // Cleared first so that add_select also puts the members on the pending list.
    selecting = false;
    oxCList<uint32_t>& members = controlGroups[group];
    // Groups 1 to 9 become voices 0 to 8. Group 0 gives -1, which makes the object answer with its
    // own response instead.
    const int voice = group >= 1 && group <= 9 ? group - 1 : -1;
    for (int i = 0; i < members.count;) {
        commandObj* o = liveObject(members[i]);
        if (!o) {
            members.removeAt(i);
            continue;
        }
        o->add_select(voice);
        ++i;
    }
    if (group == previous)
        if (commandObj* lead = leadObject())
            centreCameraOn(lead);
    currentGroup = group;
}

void commandObj::centreOnSelection() {
    if (validGroup(currentGroup)) {
        const oxCList<uint32_t>& members = controlGroups[currentGroup];
        // The first group member that is also selected is preferred; the lead is the fallback when
        // the group has none.
        for (int i = 0; i < members.count; ++i)
            if (commandObj* o = liveObject(members[i]); o && selectionList.find(members[i]) >= 0) {
                centreCameraOn(o);
                return;
            }
    }
    if (commandObj* lead = leadObject())
        centreCameraOn(lead);
}

int32_t commandObj::findInGroup(int32_t* index) {
    // The stored number is only a hint and is checked against the group's list. If the handle is
    // not there, the number is reset to -1 and so is the index.
    if (groupNumber >= 0 && groupNumber <= 9) {
        const int at = controlGroups[groupNumber].find(uint32_t(handleRecord.handle));
        if (at >= 0) {
            if (index)
                *index = at;
            return groupNumber;
        }
    }
    groupNumber = -1;
    if (index)
        *index = -1;
    return -1;
}

void commandObj::removeFromGroups(int32_t handle) {
    // The lists are cleaned by handle alone, so this works for an object that no longer exists.
    for (oxCList<uint32_t>& group : controlGroups) {
        const int at = group.find(uint32_t(handle));
        if (at >= 0)
            group.removeAt(at);
    }
    if (commandObj* o = obj_index_list::getObject(handle))
        o->groupNumber = -1;
}

// ---- group moves -----------------------------------------------------------------------------

void commandObj::cycleFormation() {
    int32_t& kind = formationKind();
    // The last kind, or any value out of range, wraps round to 0.
    kind = kind >= kFormationReversedWedge || kind < 0 ? 0 : kind + 1;
    groupFormationMove();
}

void commandObj::groupFormationMove() {
    const commandObj* lead = leadObject();
    if (!lead)
        return;
    const int32_t kind = formationKind();
    if (kind == kFormationScatter) {
        scatterNear();
        return;
    }
    const objpos l = lead->position;
    // n counts the lead and any dead handles, whereas i below advances only for live followers, so
    // a dead entry leaves no hole in the numbering.
    const int n = selectionList.count;
    lastGroupMoveCount = n;
    const float a = cameraHeading();
    int i = 0;
    // Starts at 1 because the lead gets no order: it stays as the fixed point the places are
    // measured from.
    for (int at = 1; at < selectionList.count; ++at) {
        commandObj* o = liveObject(selectionList[at]);
        if (!o)
            continue;
        sendGroupMove(o, formationPlace(kind, i, n, l, a));
        ++i;
    }
}

void commandObj::scatterNear() {
    scatter(2.0f, 5.0f);
}

void commandObj::scatterWide() {
    scatter(10.0f, 15.0f);
}

void commandObj::gatherByClass() {
    if (selectionList.count <= 1)
        return;
    struct unitClass {
        int32_t first, last;
        float spacing;
    };
    // Each range of types gathers by itself with its own spacing. Types outside 1 to 31 are not
    // moved, nor is an object that is alone in its range.
    constexpr unitClass kClasses[] = {{1, 19, 1.0f}, {20, 26, 1.5f}, {27, 31, 2.0f}};
    const std::vector<commandObj*> live = liveSelection();
    for (const unitClass& c : kClasses) {
        std::vector<commandObj*> members;
        for (commandObj* o : live)
            if (o->objType >= c.first && o->objType <= c.last)
                members.push_back(o);
        if (members.size() < 2)
            continue;
        const objpos centre = meanPosition(members);
        // Places already handed out are collected here and passed to the search, so that later
        // members are not given the same spot.
        exclusionList given;
        for (commandObj* o : members) {
            // Each search starts again from the centre and overwrites place with what it finds. A
            // member for which nothing is found gets no order.
            objpos place = centre;
            // The second generator's draws: a key press must not move the lock-step sequence.
            if (!findFreeSpaceAround(o, place, nullptr, 0.0f, true, c.spacing, false, &given))
                continue;
            given.positions.add(place);
            sendGroupMove(o, place);
        }
    }
}
