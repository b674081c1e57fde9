// The selection record of a command object (see jxselect.h).
#include "world/jxselect.h"

#include "ingame/keys.h"
#include "ingame/mousep.h"
#include "ingame/userinterface.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/selectunit.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<jxselect> selectFactory("jxselect");

// The stored byte has the two bits the other way round.
constexpr uint8_t kStoredSelected = 1;
constexpr uint8_t kStoredMarked = 2;
// The pointer's test of an object under it or inside the band widens it by this.
constexpr float kBandMargin = 2.0f;

// A nonzero handle is not enough: it must still lead to an object in the index list.
bool isLive(int32_t handle) {
    return handle != 0 && obj_index_list::getObject(handle) != nullptr;
}

// An object without an owner counts as neutral, which lets updateState read the owner of the
// others without a null test.
bool isNeutral(const commandObj* object) {
    return !object->owner || object->owner->getPlayerNumber() == 0;
}

// Only one of the two buttons went down: a click that picks.
bool oneButton(uint32_t word) {
    const uint32_t buttons = word & 3u;
    return buttons == 1u || buttons == 2u;
}

} // namespace

jxselect::jxselect() : tag(1) {}

void jxselect::serialize(poCArchive& archive, bool loading) {
    uint8_t stored = 0;
    if (!loading)
        stored = uint8_t(((flags & kSelected) ? kStoredSelected : 0) |
                         ((flags & kMarked) ? kStoredMarked : 0));
    // A selected, unmarked object has flags 2 and is stored as 1; loading turns 1 back into 2 and
    // drops bits other than these two.
    archive.serialize(stored, loading);
    if (loading)
        flags = uint8_t(((stored & kStoredSelected) ? kSelected : 0) |
                        ((stored & kStoredMarked) ? kMarked : 0));
    archive.serialize(&tag, sizeof tag, 1, loading);
}

void jxselect::deselectObject(commandObj* object) {
    if (object && (flags & kSelected))
        object->deselect();
}

void jxselect::removeObject(commandObj* object) {
    if (!object)
        return;
    deselectObject(object);
    // Done even when the object was not selected, since its handle may still be waiting in the
    // pending list.
    commandObj::pendingSelectionList.removeAll(uint32_t(object->handleRecord.handle));
}

int jxselect::updateState(commandObj* object) {
    const bool under = activePointer && activePointer->isInBand(object, kBandMargin);
    object->nodeLink.inSelectionBox = 0;
    const bool selected = (flags & kSelected) != 0;
    if (!under && !selected)
        return kNothing;
    // A click the panel takes ends the work here, so it neither selects nor deselects the object
    // behind it.
    if (theJx.panel && theJx.panel->click(theSelectUnit.dragEnd, 0) == 1)
        return kNothing;
    const bool selectingClick = isLive(hoverHandle) && theSelectUnit.clickArmed && activePointer &&
                                oneButton(activePointer->getButtonWord(0));
    const player* local = getLocalPlayer();
    const bool neutral = isNeutral(object);
    // Neutral and enemy objects leave here, before any selecting. Neutral is tested first because
    // such an object may have no owner to ask; without a local player only neutral ones are held
    // back.
    if (neutral || (local && object->owner->isEnemyOf(local))) {
        // The first foreign object keeps the handle while it lives; later ones do not replace it.
        if (!isLive(foreignHandle))
            foreignHandle = object->handleRecord.handle;
        return neutral ? kNeutralUnderPointer : kEnemyUnderPointer;
    }
    if (selected) {
        const bool shift = theJx.keyboard && theJx.keyboard->isShiftDown();
        // A plain click elsewhere drops the object; with shift held, or with the object under the
        // pointer, it stays selected.
        if (selectingClick && !shift && !under) {
            object->deselect();
            return kNothing;
        }
        return kSelectedCode;
    }
    if (!selectingClick)
        return kCandidate;
    // Only an object under the pointer gets this far, as an unselected one elsewhere returned at
    // the top.
    object->add_select(-1);
    return kSelectedCode;
}
