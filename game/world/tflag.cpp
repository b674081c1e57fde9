// The territory flag: its making and placing, the model that follows its share count, damage
// that lowers it, the upgrade and repair orders, its per-frame step, the flag list with the
// nearest-flag searches, the stand positions round it, its map cell and its saved form.
#include "world/tflag.h"

#include "ai/aimanagers.h"
#include "audio/sfxtable.h"
#include "buildings/nodeutil.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "ingame/mousep.h"
#include "ingame/overlays.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "world/comtimer.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/shot.h"
#include "world/sob.h"

#include "oxnode.h"
#include "oxrandom.h"
#include "oxtexture.h"

#include <cmath>
#include <limits>

#include "oxlockstep.h"

// Keeps a territory flag in step with the number of territory entries it stands for: shareCount
// sets upgradeLevel, and the level picks the model. Orders pass through executeOrder into the
// timer, and the frame step then takes over the pending state, tracks the pointer and asks whether
// an upgrade has finished. The nearest-flag searches read flagList and nothing else, so they find
// flags only after buildFlagList or a load has filled it. Loading reads the shared list first,
// then the flag's own fields, and makes the model anew last because that depends on the share
// count.
int32_t terrFlag::numFlags = 0;
// Slots may be null. A destroyed flag blanks its slot instead of erasing it, so the listIndex of
// the other flags stays right, and readers must test each entry.
std::vector<terrFlag*> terrFlag::flagList;
terrFlag* terrFlag::hoveredFlag = nullptr;

namespace {

poNDynCreate::factory<terrFlag> flagFactory("terrFlag");

constexpr int kFlagModel = 138;
// Every object of these types is a shot.
constexpr int32_t kFirstShotType = 92;
constexpr int32_t kLastShotType = 137;
constexpr int kDummyModel = 163;
// The models of a flag holding one to five territory rectangles.
constexpr int kShareModels[5] = {233, 234, 235, 236, 237};
// A flag with this mark takes no damage, is left out of the rebuilt flag list and loses its
// selection mark in the frame step.
constexpr uint32_t kDeadMark = game_object::kKilledFlag;
constexpr uint32_t kBlockedBit = 0x80000000u;
constexpr uint32_t kFlagCellBit = 0x10000000u;
// In degrees: findStandPosition tries 360 / 15 = 24 places round the flag.
constexpr int kStandStep = 15;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// A hit sound plays for 8402 draws in 32768.
constexpr float kHitSoundBelow = 8401.8f;

// The model a flag of the level shows; 0 for none.
int modelForLevel(int level) {
    if (level == 0)
        return kFlagModel;
    // Level 1 is entry 0 of the table, so level 3 gives 235. A level outside 0 to 5 gives 0
    // instead of reading past the table.
    return level >= 1 && level <= 5 ? kShareModels[level - 1] : 0;
}

// The model number is read from data slot 1 of the node. replaceModel leaves that slot as
// createModel made it and copies only slot 0.
int modelOf(const oxCNode* node) {
    return node ? int(node->getData(1)) : 0;
}

// The weapon slot the shot was fired from (0 for a source that is no shot). The type number
// tells a shot, so the cast needs no run-time type check.
__attribute__((no_sanitize("vptr"))) int weaponOf(game_object* source) {
    const bool isShot = source->objType >= kFirstShotType && source->objType <= kLastShotType;
    return isShot ? static_cast<shot*>(source)->weaponIndex : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Making and placing

terrFlag::terrFlag(const objpos& min, const objpos& max, player* newOwner)
    : commandObj(newOwner, kFlagType) {
    // The middle is taken on the ground plane alone; the height is that of the low corner. With x
    // from 10 to 14 the centre is 12.0, which the snapping below moves to 12.5.
    objpos at(min.x + (max.x - min.x) * 0.5f, min.y, min.z + (max.z - min.z) * 0.5f);
    // Snapping comes before placeAt, which hands the position on to the node and the object map.
    validateFlagPosition(at, min, max);
    placeAt(at);
    raised = 1;
}

// The position is used as given, without the snapping to a cell that the box constructor does.
// With raised at 0, the frame step passes true to finishUpgrade.
terrFlag::terrFlag(const objpos& at, player* newOwner) : commandObj(newOwner, kFlagType) {
    placeAt(at);
    setState(GS_WORK, "tflag", __LINE__);
    raised = 0;
}

terrFlag::terrFlag() = default;

// The count taken here sizes the list in buildFlagList, so it has to rise and fall with the flags
// themselves.
terrFlag::flagCounter::flagCounter() {
    ++numFlags;
}

terrFlag::flagCounter::~flagCounter() {
    --numFlags;
}

void terrFlag::placeAt(const objpos& at) {
    // Makes the next updateModel build a model even if the node already shows the right number.
    refreshModel = 1;
    position = at;
    setPositionFrom(at);
    // Only an object that already has a cell in the map can be moved there.
    if (theObjectMap && mapEntry.cell)
        theObjectMap->move(this);
    upgradeLevel = 0;
    setOwner(owner);
    stateCopy = 0;
    aiUpgrade = 0;
    hideModel = 0;
    if (node) {
        nodeUtil::setShadowModes(node, 2, 0);
        node->update();
        if (the3dEngine && the3dEngine->context)
            if (oxCTexture* shadow = node->getShadowTexture(the3dEngine->context))
                shadow->select();
    }
    // Done last, so that the handler's list receives a flag whose position and start values are
    // set.
    if (theObjectHandler)
        theObjectHandler->addFirst(this);
}

terrFlag::~terrFlag() {
    // Nothing may keep pointing at a flag that is gone.
    if (hoveredFlag == this)
        hoveredFlag = nullptr;
    // The slot is compared with this flag as well as range checked. buildFlagList skips dead flags
    // without touching their listIndex, so an old index may by now name another flag's slot.
    if (listIndex >= 0 && size_t(listIndex) < flagList.size() &&
        flagList[size_t(listIndex)] == this)
        flagList[size_t(listIndex)] = nullptr;
    // A failed load deletes the flags it read while the territories it read stay.
    for (territory* t : territories) {
        if (!t)
            continue;
        if (t->currentFlag == this)
            t->currentFlag = nullptr;
        if (t->homeFlag == this)
            t->homeFlag = nullptr;
    }
}

// Moves x and z to the middle of their cell: 12.0 and 12.9 both become 12.5. Rounding is downward,
// so -0.3 becomes -0.5. The height is left alone.
void terrFlag::validateFlagPosition(objpos& at, const objpos&, const objpos&) {
    at.x = std::floor(at.x) + 0.5f;
    at.z = std::floor(at.z) + 0.5f;
}

// ---------------------------------------------------------------------------------------------
// The model

void terrFlag::updateModel() {
    if (!node)
        return;
    // The level has no life of its own here: it is pulled to the share count before the model is
    // chosen.
    if (upgradeLevel != shareCount)
        upgradeLevel = shareCount;
    const int wanted = modelForLevel(upgradeLevel);
    const int current = modelOf(node);
    // The dummy model is never exchanged, whatever the share count says, and a pending refresh
    // stays pending.
    if (current == kDummyModel)
        return;
    if (!refreshModel && current == wanted)
        return;
    refreshModel = 0;
    replaceModel(wanted);
    if (!node)
        return;
    // A flag with hideModel set does not mark its cell. The first model, which replaceModel hides
    // by itself, still does when hideModel is 0.
    if (hideModel != 0)
        node->setOption(OX_NODE_HIDDEN);
    else
        markCellUnderObject(this);
    // replaceModel carries over data, masks and palette but no shadow modes, so the new node gets
    // them here.
    nodeUtil::setShadowModes(node, 0, 0);
}

// Builds the new node beside the old one and swaps only on success: without an engine, or when no
// model can be made, the flag keeps the node it has. The caller must have checked that node is
// set.
void terrFlag::replaceModel(int model) {
    oxCNode* old = node;
    if (!the3dEngine)
        return;
    const oxCVector3d& at = old->getTranslation();
    // Truncation and the added half put the model in the middle of its cell: 12.9 becomes 12.5.
    // The height is 0 whatever the old node had.
    oxCNode* made = the3dEngine->createModel(float(int(at.x)) + 0.5f, 0.0f, float(int(at.z)) + 0.5f,
                                             model, teamColour(8));
    if (!made)
        return;
    // The five-share model is seated by the low corner of its bounding box instead of its origin.
    // A corner at x 10.2 and z 20.7 puts the node at x 10.5 and z 19.19.
    if (model == kShareModels[4]) {
        const oxCBox3d box = made->getGlobalBoundingBox(false);
        const oxCVector3d& low = box.getMin();
        made->setTranslation(oxCVector3d(float(int(low.x)) + 0.5f, 0.0f, float(int(low.z)) - 0.81f),
                             OX_TRANSFORM_SET);
        made->update();
    }
    made->setData(old->getData(0), 0);
    made->setCollisionObjectMask(old->getCollisionObjectMask());
    made->setCollisionTargetMask(old->getCollisionTargetMask());
    made->setPaletteOverride(old->getPaletteOverride());
    made->setOption(OX_NODE_RENDER_INFO);
    if (model == kFlagModel) {
        made->setOption(OX_NODE_HIDDEN);
        trace("Hid this flag (%x)", unsigned(handleRecord.handle));
    } else {
        trace("Didnt hide this flag");
    }
    // The old node may go only now, after its link, masks and palette have been copied.
    the3dEngine->freeModel(old, 0);
    setNode(made);
}

void markCellUnderObject(game_object* object) {
    if (!object)
        return;
    objpos at = object->position;
    // The node's position is preferred, as it is where the model stands; the object's own is used
    // when there is no node.
    if (oxCNode* node = object->getNode()) {
        const oxCVector3d& p = node->getPosition();
        at = objpos(p.x, p.y, p.z);
    }
    const int side = attributeMap::getSide();
    // Tested before the cast, since truncation would turn -0.3 into cell 0. Written as a negated
    // comparison, it also turns away NaN.
    if (!(at.x >= 0.0f && at.z >= 0.0f))
        return;
    const int column = int(at.x), row = int(at.z);
    if (column >= side || row >= side)
        return;
    // The blocked bit is set only where it is still clear, while the flag bit below is set each
    // time.
    if (!(attributeMap::getCell(column, row) & kBlockedBit))
        attributeMap::setCell(column, row, kBlockedBit, 0xFFFFFFFFu);
    attributeMap::setCell(column, row, kFlagCellBit, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------------------------
// Damage, orders and the frame step

void terrFlag::takeDamage(game_object* source, float amount) {
    if (flags & kDeadMark)
        return;
    // Damage without a source is taken as it stands, with no sound, warning or change of state on
    // this path.
    if (!source) {
        if (drainHealth(amount))
            kill(0);
        return;
    }
    // Damage scales with the source's health, so an amount of 10 from a source at 0.5 takes 5.
    if (drainHealth(amount * source->health)) {
        raised = 0;
        upgradeLevel = 0;
        kill(0);
        setState(GS_DESTROYED, "tflag", __LINE__);
    } else if (float(oxRand()) < kHitSoundBelow) {
        // Only what the local player hears and sees: the effects' generator will do.
        objectInfo* weaponRecord = source->info;
        // A source without a record counts as light and gets the second sound.
        const bool heavy = weaponRecord && weaponRecord->getShotgraphics(weaponOf(source)) == 7;
        playSfxForObject(heavy ? 0x803E : 0x803D, source, true);
        warnUnderAttack();
    }
    // Reached after a killing hit as well as a plain one: the source is spent either way and its
    // target becomes this flag.
    source->flags |= kDeadFlag;
    source->setTarget(handleRecord.handle);
}

// Acts on the head order alone. Only the stop order empties the queue here; upgrade and repair
// start the timer and leave their order at the head.
int terrFlag::executeOrder() {
    if (!orders.head)
        return 0;
    switch (orders.head->packet.type) {
    case ORDER_STOP:
        if (timer && timer->kind == commandObjTimer::kRepair) {
            timer->kind = commandObjTimer::kIdle;
            setState(GS_WORK, "tflag", __LINE__);
        } else if (timer && timer->kind == commandObjTimer::kUpgrade && raised) {
            // What was paid for the stopped upgrade goes back.
            if (owner)
                owner->credits.add(timer->spent);
            // Zeroed together with the refund so the same payment cannot be returned twice: 40
            // spent gives 40 back once.
            timer->spent = 0.0f;
            timer->kind = commandObjTimer::kIdle;
        }
        orders.clear();
        break;
    case ORDER_UPGRADE:
        if (timer)
            timer->start(commandObjTimer::kUpgrade, 0, 0, 0);
        break;
    case ORDER_REPAIR:
        if (owner && owner == getLocalPlayer())
            playSfxForObject(0x8045, this, false);
        if (timer)
            timer->start(commandObjTimer::kRepair, 0, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

// Zero means that nothing is pending, so state 0 cannot be asked for this way. Clearing the
// request makes each one take effect once.
void terrFlag::takePendingState() {
    if (pendingState == 0)
        return;
    state = pendingState;
    stateCopy = int16_t(pendingState);
    pendingState = 0;
}

int terrFlag::update() {
    game_object::update();
    // A flag without shares, such as the home flag of a joined part, gets the base step only: no
    // state change, hover or upgrade.
    if (shareCount == 0)
        return 0;
    takePendingState();
    flags |= kKeptFlag;
    // The pointer is cleared only if it names this flag; otherwise each flag's step would wipe the
    // hover another flag had just set.
    if (activePointer && activePointer->isInBand(this, 2.0f))
        hoveredFlag = this;
    else if (hoveredFlag == this)
        hoveredFlag = nullptr;
    if (flags & kDeadMark)
        selection.flags &= uint8_t(~jxselect::kMarked);
    // finishUpgrade stands on the left so that it runs every frame. With the operands swapped, it
    // would be skipped for flags whose upgrade the AI did not order.
    if (finishUpgrade(raised == 0) && aiUpgrade) {
        if (owner && owner->getResourceManager())
            owner->getResourceManager()->flagUpgradeDone(this);
        // Cleared even when there is no resource manager to tell, so one upgrade is reported at
        // most once.
        aiUpgrade = 0;
    }
    return frameService();
}

void terrFlag::upgradeStep() {
    // A flag raised already has nothing more to do.
    raised = 1;
}

// Selection, orders and running effects are removed in every case; a flag that already carries the
// dead mark skips the rest. Old effects are detached before the new one is attached.
void terrFlag::die(int) {
    deselect();
    pendingSelectionList.removeAll(uint32_t(handleRecord.handle));
    orders.clearCancellingRequests();
    detachObjectEffects(this, 0);
    if (flags & kDeadMark)
        return;
    // Draining the flag's whole health, 35 from 35 for instance, leaves it with none.
    drainHealth(health);
    attachObjectEffects(this, findEffect(2), 2);
}

// Needs a raised flag at full health whose timer is not upgrading, repairing or selling; a missing
// timer counts as idle. Since updateModel sets the level to the share count, the last test holds
// only until the model has caught up.
bool terrFlag::canUpgrade() {
    const int kind = timer ? timer->kind : commandObjTimer::kIdle;
    return kind != commandObjTimer::kUpgrade && raised && !(getMaxHealth() > health) &&
           kind != commandObjTimer::kRepair && kind != commandObjTimer::kSell &&
           upgradeLevel < shareCount;
}

void terrFlag::updateSelectionState() {
    const int code = selection.updateState(this);
    if (code >= 2 && code <= 5)
        drawOverheadBars(this);
}

// ---------------------------------------------------------------------------------------------
// The flag list, the nearest flags and the stand positions

void terrFlag::buildFlagList() {
    // Sized by every counted flag, dead ones too. With four flags of which one is dead, three
    // slots are filled and the last stays null.
    flagList.assign(numFlags > 0 ? size_t(numFlags) : 0, nullptr);
    if (!theObjectHandler)
        return;
    size_t next = 0;
    for (auto* e = theObjectHandler->first();
         e != theObjectHandler->end() && next < flagList.size(); e = e->next) {
        game_object* object = e->object;
        if (!object || object->objType != kFlagType || (object->flags & kDeadMark))
            continue;
        // The type number sorts out most objects cheaply; the cast then makes sure of the class
        // before the pointer is stored.
        if (auto* flag = dynamic_cast<terrFlag*>(object)) {
            flag->listIndex = int32_t(next);
            flagList[next++] = flag;
        }
    }
}

namespace {

// The nearest listed flag the test takes, by ground distance.
template <class Test> terrFlag* nearestFlag(game_object* object, float& distance, Test&& takes) {
    distance = std::numeric_limits<float>::max();
    terrFlag* best = nullptr;
    // Without an object the distance stays at the largest float and no root is taken.
    if (!object)
        return nullptr;
    for (terrFlag* flag : terrFlag::flagList) {
        if (!flag || !takes(flag))
            continue;
        const float d = object->position.distanceSquaredXZ(flag->position);
        // Squared distances are compared and the root is taken once at the end: 3 and 4 apart
        // gives 25, then 5. The strict test keeps the earlier flag on a tie.
        if (d < distance) {
            distance = d;
            best = flag;
        }
    }
    distance = std::sqrt(distance);
    return best;
}

} // namespace

// Flags without an owner never match. A null result comes with a huge distance, so callers can
// compare distances but must still test the pointer.
terrFlag* terrFlag::findNearestOwnFlag(game_object* object, int32_t playerNumber, float& distance) {
    return nearestFlag(object, distance, [playerNumber](terrFlag* flag) {
        return flag->owner && flag->owner->getPlayerNumber() == playerNumber;
    });
}

// An object that is null or has no owner has no enemies here, so the answer is null.
terrFlag* terrFlag::findNearestEnemyFlag(game_object* object, float& distance) {
    player* own = object ? object->owner : nullptr;
    return nearestFlag(object, distance, [own](terrFlag* flag) {
        return own && flag->owner && own->isEnemyOf(flag->owner);
    });
}

// Tries places one unit from the flag, starting on the unit's side and going round by rising
// heading, and takes the first whose ground suits the unit. At heading 90 the candidate lies at x
// + 1.
bool terrFlag::findStandPosition(objpos& out, sob* unit) {
    out = position;
    if (!unit)
        return false;
    const float start = direction::headingBetween(position, unit->position);
    const uint32_t canGo = unit->getCanGoOn();
    const uint32_t cannotGo = unit->getCannotGoOn();
    for (int turn = 0; turn < 360; turn += kStandStep) {
        const double a = double(start + float(turn)) * kRadiansPerDegree;
        const objpos candidate(position.x + float(std::sin(a)), position.y,
                               position.z + float(std::cos(a)));
        if (attributeMap::getGroundClass(candidate, canGo, cannotGo, 1)) {
            out = candidate;
            return true;
        }
    }
    // With no suitable place, out still holds a position, one unit along z, but the answer is
    // false.
    out.z += 1.0f;
    return false;
}

// Drops the search's answer: the caller gets the fallback place after a failed search, and the
// flag's own position for a null unit.
objpos terrFlag::getApproachPosition(sob* unit) {
    objpos out;
    findStandPosition(out, unit);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The saved form

void terrFlag::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    commandObj::serialize(archive, loading);
    if (archive.isFailed())
        return;
    // The hovered flag and the list are shared by all flags, so they are stored once, with the
    // first flag in the archive.
    if (archive._isFirstSerialize("terrFlag")) {
        archive.serialize(hoveredFlag, loading);
        uint32_t count = uint32_t(flagList.size());
        archive.serialize(count, loading);
        if (loading) {
            flagList.clear();
            // The count comes from the archive, so it is checked before the list is sized by it.
            if (!archive.checkCount(count, 1, "terrFlag: the flag list"))
                return;
            flagList.assign(count, nullptr);
        }
        for (uint32_t i = 0; i < count && !archive.isFailed(); ++i)
            archive.serialize(flagList[i], loading);
    }
    archive.serialize(attachedTerritory, loading);
    archive.serialize(shareCount, loading);
    archive.serialize(listIndex, loading);
    archive.serialize(refreshModel, loading);
    archive.serialize(takerHandle, loading);
    archive.serialize(spareValue, loading);
    archive.serialize(stateCopy, loading);
    archive.serialize(raised, loading);
    archive.serialize(aiUpgrade, loading);
    archive.serialize(hideModel, loading);
    // These three fields stand twice in the saved form. Both copies have to be read, or everything
    // after them would shift; the later one wins.
    archive.serialize(refreshModel, loading);
    archive.serialize(aiUpgrade, loading);
    archive.serialize(hideModel, loading);
    if (!loading || archive.isFailed())
        return;
    if (shareCount < 0 || shareCount > MAX_TERRITORIES) {
        archive.fail("terrFlag: share count %d outside 0..%d", int(shareCount), MAX_TERRITORIES);
        return;
    }
    // -1 stands for a flag in no slot. With a list of four, -1 to 3 pass. The list must have been
    // read before this test means anything.
    if (listIndex < -1 || (listIndex >= 0 && size_t(listIndex) >= flagList.size())) {
        archive.fail("terrFlag: list index %d outside the flag list of %d", int(listIndex),
                     int(flagList.size()));
        return;
    }
    if (raised > 1) {
        archive.fail("terrFlag: raised is %d", int(raised));
        return;
    }
    // The model for the share count is made anew on the ground's level 0; it stands where the
    // saved one stood (the engine seated that one on the ground, and seats no flag again),
    // hidden and as opaque as that one was. A refresh the save found pending stays pending:
    // the game never loaded makes its model anew in its next frame too.
    oxCNode* read = node;
    const oxCVector3d at = read ? read->getTranslation() : oxCVector3d();
    const oxCVector3d turn = read ? read->getRotation() : oxCVector3d();
    const bool hidden = read && read->getOption(OX_NODE_HIDDEN);
    const float alpha = nodeAlpha();
    const uint8_t refreshRead = refreshModel;
    // This may free the node read from the archive. Its place, turn, hiding and opacity were
    // therefore copied out above, and from here on the old pointer is only compared.
    updateModel();
    refreshModel = refreshRead;
    if (node && node != read) {
        node->setTranslation(at, OX_TRANSFORM_SET);
        node->setRotation(turn, OX_TRANSFORM_SET);
        if (hidden)
            node->setOption(OX_NODE_HIDDEN);
        else
            node->clearOption(OX_NODE_HIDDEN);
        setOpacity(alpha);
    }
}
