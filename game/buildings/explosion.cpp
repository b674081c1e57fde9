// The attached effects: the effect classes, the effect table and the attach, detach and clean-up
// operations.
#include "buildings/explosion.h"

#include "buildings/trails.h"

#include "audio/sfxtable.h"
#include "buildings/nodeutil.h"
#include "buildings/objeffects.h"
#include "buildings/targetmarker.h"
#include "catalogue/objinfo.h"
#include "oxanimator.h"
#include "oxnode.h"
#include "oxrandom.h"
#include "oxsprite.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include "oxlockstep.h"

namespace {

// Builds, places, updates and removes the effects that belong to command objects.
// attachObjectEffects finds a spot for each placement, makes a genericEffect there and enters it
// in the shared slot table, sprites excepted. An effect keeps its owner's handle, not a pointer,
// so the owner is looked up again at each use. Effects leave the table through detachObjectEffects
// or their destructor; both use leaveSlot, which keeps slotCount and the owner's effectCount in
// step. The table is saved inside explosion::serialize, since no other object owns it.
poNDynCreate::factory<explosion> explosionFactory("explosion");
poNDynCreate::factory<genericEffect> genericFactory("genericEffect");

// Set on effect and marker nodes until first placed.
constexpr uint32_t kNotYetPlaced = 0x8000;
constexpr uint32_t kOptionFlag = 0x10000;
constexpr int kSpriteOnlyType = 83;
constexpr int32_t kKeptValue = 19;
constexpr float kRise = 5.0f;
// Turns a climb per 64 updates into one per update: the default kRise of 5.0 becomes 0.078125.
constexpr float kPerFrame = 1.0f / 64.0f;
constexpr float kGrowth = 1.07f;
constexpr float kLargestClassTwo = 2.0f;
// A building's fire without its anchor node sits this much lower.
constexpr float kBuildingFireDrop = 0.3125f;

effectSlot slots[kEffectSlots];
int16_t slotCount = 0;

// A C runtime draw 0..32767 (effect jitter never takes part in the lock-step).
float runtimeDraw() {
    return float(oxRand() & 0x7FFF);
}

// Both ends of the range count, so a forcegenerator (type 49) is a building here; the flag type is
// added by hand because it is tested apart from the range.
bool isBuildingType(int type) {
    return (type >= 32 && type <= 70) || type == game_object::kFlagType;
}

// Handle 0 means no owner. Callers must test the result before using it.
commandObj* ownerOf(const explosion* e) {
    return e->ownerHandle ? obj_index_list::getObject(int32_t(e->ownerHandle)) : nullptr;
}

// Leaves the slot and takes the effect off the counts (its owner's only while it lives).
void leaveSlot(int i) {
    // The pointer is taken before the slot is cleared, because the owner can only be reached
    // through the effect's handle.
    explosion* e = slots[i].effect;
    slots[i] = effectSlot();
    --slotCount;
    if (commandObj* owner = ownerOf(e))
        if (owner->effectCount > 0)
            --owner->effectCount;
}

objpos nodePosition(oxCNode* n) {
    const oxCVector3d p = n->getPosition();
    return objpos(p.x, p.y, p.z);
}

// Where an effect of the kind goes on the object.
bool placeFor(commandObj* object, const effectPlacement& entry, int kind, objpos& out) {
    // Default spot: the object's live position plus the entry's offset. An anchor node found below
    // replaces it completely, offset included.
    const objpos at = object->livePosition();
    out = objpos(at.x + entry.offset.x, at.y + entry.offset.y, at.z + entry.offset.z);
    oxCNode* model = object->node;
    // Kind 1 needs an anchor: the d_build node is preferred, d_fxsmoke is the fallback, and with
    // neither the placement is skipped.
    if (kind == 1) {
        oxCNode* anchor = model ? nodeUtil::findNodeOrNull(model, "d_build*") : nullptr;
        if (!anchor && model)
            anchor = nodeUtil::findNodeOrNull(model, "d_fxsmoke*");
        if (!anchor)
            return false;
        out = nodePosition(anchor);
    } else if (kind == 3) {
        // Kind 3 can do without its anchor. A building at y 10 with an entry offset of 2 then gets
        // its fire at 11.6875, while other objects keep 12.
        if (oxCNode* anchor = model ? nodeUtil::findNodeOrNull(model, "d_fxfire*") : nullptr)
            out = nodePosition(anchor);
        else if (isBuildingType(object->objType))
            out.y -= kBuildingFireDrop;
    }
    return true;
}

} // namespace

effectSlot* effectTable() {
    return slots;
}

int16_t effectTableCount() {
    return slotCount;
}

// ---- explosion ----

explosion::explosion() = default;

explosion::explosion(player* newOwner, int t) : game_object(newOwner, t) {}

// An effect that already left through detachObjectEffects carries kNotInTable and returns at once,
// so the counts are not lowered twice. Otherwise the table is searched by pointer, and an effect
// that was never entered simply finds no match.
explosion::~explosion() {
    if (effectFlags & kNotInTable)
        return;
    effectFlags |= kNotInTable;
    flags |= kDeadFlag;
    for (int i = 0; i < kEffectSlots; ++i)
        if (slots[i].effect == this) {
            leaveSlot(i);
            break;
        }
}

void explosion::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        game_object::serialize(archive, loading);
    // The table is shared by all effects, so it goes into the archive once, ahead of the own
    // fields of the effect that gets here first.
    if (archive._isFirstSerialize("explosion")) {
        // Slot by slot with its index: a table with holes comes back whole.
        int16_t count = slotCount;
        archive.serialize(count, loading);
        if (loading) {
            // The count comes from the archive and bounds the reading loop below, so a value
            // outside 0..255 fails the load before the current table is emptied.
            if (count < 0 || count > kMostEffects) {
                archive.fail("explosion: %d effects in the table", int(count));
                return;
            }
            for (effectSlot& s : slots)
                s = effectSlot();
            slotCount = 0;
        }
        // One routine serves both directions, so the order index, effect, kind cannot differ
        // between saving and loading.
        auto entry = [&](int16_t& index, explosion*& effect, int16_t& kind) {
            archive.serialize(index, loading);
            archive.serialize(effect, loading);
            archive.serialize(kind, loading);
        };
        if (!loading) {
            for (int i = 0; i < kEffectSlots; ++i) {
                if (!slots[i].effect)
                    continue;
                // Keeps the low 16 bits of the word: the kind and the low byte of the type.
                int16_t index = int16_t(i), kind = int16_t(slots[i].word & 0xFFFF);
                entry(index, slots[i].effect, kind);
            }
        }
        for (int n = 0; loading && n < count && !archive.isFailed(); ++n) {
            int16_t index = 0, kind = 0;
            explosion* effect = nullptr;
            entry(index, effect, kind);
            if (archive.isFailed())
                return;
            // Each entry must name a free slot inside the table, an existing effect and a nonzero
            // kind. Kind 0 is reserved as "every kind" in detachObjectEffects, so no slot may hold
            // it.
            if (index < 0 || index >= kEffectSlots || slots[index].effect || !effect ||
                (kind & 0xFF) == 0) {
                archive.fail("explosion: table slot %d of kind %d", int(index), int(kind));
                return;
            }
            slots[index].effect = effect;
            // The uint16_t cast prevents sign extension: kind 3 with type byte 0xC8 is 0xC803,
            // negative as an int16_t, and would otherwise set the upper half of the word.
            slots[index].word = (slots[index].word & 0xFFFF0000u) | uint16_t(kind);
            ++slotCount;
        }
    }
    archive.serialize(ownerHandle, loading);
    if (ownerHandle != 0) {
        // The owner pointer follows the handle in the archive. On loading it is read only to keep
        // the stream in step and then dropped; the handle remains the link.
        commandObj* ownerObject = loading ? nullptr : ownerOf(this);
        archive.serialize(ownerObject, loading);
    }
    archive.serialize(offset, loading);
    // Each flag is stored as its own bool, so loading changes these five bits and leaves the
    // others as they were. The order of this list is part of the saved format.
    static constexpr uint32_t kBits[5] = {kNotInTable, kFollowsOwner, kKeptBit, kSprite, kStaysPut};
    for (uint32_t bit : kBits) {
        bool on = (effectFlags & bit) != 0;
        archive.serialize(on, loading);
        if (loading)
            effectFlags = on ? (effectFlags | bit) : (effectFlags & ~bit);
    }
    archive.serialize(&sizeClass, sizeof sizeClass, 1, loading);
}

// ---- genericEffect ----

genericEffect::genericEffect() = default;

// Size class 3 starts 1.5 lower and is shifted by up to 1/64 either way in x and z: a draw of 0
// gives -0.015625, a draw of 32767 gives +0.015625.
genericEffect::genericEffect(const objpos& at, player* newOwner, int t, bool sprite, int size,
                             float scale)
    : explosion(newOwner, t) {
    objpos p = at;
    if (size == 3) {
        p.y -= 1.5f;
        p.x += (runtimeDraw() / 16383.5f - 1.0f) / 64.0f;
        p.z += (runtimeDraw() / 16383.5f - 1.0f) / 64.0f;
    }
    setPositionFrom(p);
    updatePosition();
    // Without a model node the position is stored directly in the object.
    if (!node)
        position = p;
    if (sprite)
        effectFlags |= kSprite;
    if (theObjectHandler)
        theObjectHandler->addLast(this);
    kept = kKeptValue;
    if (node) {
        node->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
        node->clearOption(kNotYetPlaced | kOptionFlag);
    }
    rise = kRise;
    auto* spriteNode = node && node->getNodeType() == OX_NODE_TYPE_SPRITE
                           ? static_cast<oxCSprite*>(node)
                           : nullptr;
    // Only here is sizeClass stored, so an effect whose node is no sprite stays in class 0
    // whatever size was passed.
    if (sprite && spriteNode) {
        if (oxCAnimator* animator = node->getAnimator())
            animator->setMode(oxANIMATOR_PLAYONCE);
        sizeClass = size;
        if (t != kSpriteOnlyType) {
            float f = 1.0f;
            // Before scaling, class 1 gives 0.5 to 1.0, class 2 gives 1.0 to 1.5 and class 3 gives
            // 2.0 to 3.0. Class 3 may grow to its own start size plus 2, and its climb of 5 to 20
            // becomes 0.078 to 0.3125 per update after the kPerFrame step below.
            switch (size) {
            case 1:
                f = 0.5f + runtimeDraw() / 65534.0f;
                break;
            case 2:
                f = 1.0f + runtimeDraw() / 65534.0f;
                break;
            case 3: {
                const float h = 2.0f + runtimeDraw() / 32767.0f;
                maxSize = h + 2.0f;
                rise = 5.0f + runtimeDraw() * 15.0f / 32767.0f;
                f = h;
                break;
            }
            default:
                break;
            }
            const float s = f * scale;
            spriteNode->setSize(oxCVector2d(s, s));
            spriteNode->setCentre(oxCVector2d(s / 2.0f, s));
        }
    }
    rise *= kPerFrame;
    if (spriteNode)
        spriteNode->clearFlag(oxSpriteFlag(0x1));
    // The end of a sprite's or scaler's run ends the effect (the animator callback).
    if (node &&
        (node->getNodeType() == OX_NODE_TYPE_SPRITE || node->getNodeType() == OX_NODE_TYPE_SCALER))
        nodeCallback::watchAnimation(node);
}

genericEffect::~genericEffect() = default;

void genericEffect::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        explosion::serialize(archive, loading);
    archive.serialize(maxSize, loading);
    archive.serialize(rise, loading);
    archive.serialize(kept, loading);
}

// Runs the base update first, then turns the node, resizes a sprite by its class and finally
// copies the owner's visibility.
int genericEffect::update() {
    game_object::update();
    // Set rather than added, so the turn does not build up from update to update.
    if (node)
        node->setRotation(OX_AXIS_X, -90.0f, OX_TRANSFORM_SET);
    if ((effectFlags & kSprite) && node && node->getNodeType() == OX_NODE_TYPE_SPRITE) {
        auto* sprite = static_cast<oxCSprite*>(node);
        oxCVector2d size = sprite->getSize();
        switch (sizeClass) {
        case 0:
            sprite->setCentre(oxCVector2d(size.x / 2.0f, size.y / 2.0f));
            break;
        case 1:
            sprite->setCentre(oxCVector2d(size.x / 4.0f, -size.y / 4.0f));
            break;
        case 2:
        case 3: {
            // Growth is 7 percent per update up to the limit: a class 2 sprite starting at 1.0 is
            // about 1.97 after ten updates and is held at 2.0 from the eleventh. Both sides are
            // then set to the limit.
            const float largest = sizeClass == 2 ? kLargestClassTwo : maxSize;
            size = oxCVector2d(size.x * kGrowth, size.y * kGrowth);
            if (size.x > largest)
                size = oxCVector2d(largest, largest);
            sprite->setSize(size);
            if (sizeClass == 3)
                node->setTranslation(OX_AXIS_Y, rise, OX_TRANSFORM_ADD);
            sprite->setCentre(oxCVector2d(size.x / 2.0f, -size.y));
            break;
        }
        default:
            break;
        }
    }
    if (effectFlags & kFollowsOwner) {
        commandObj* owner = ownerOf(this);
        // When the owner can no longer be found, the effect keeps its last position and
        // visibility.
        if (owner && owner->node && node) {
            if (!(effectFlags & kStaysPut))
                setPositionFrom(owner->updatePosition());
            // The effect is hidden with its owner's node, and also while the owner's perPlayer
            // entry for the local player is 0.
            const bool hidden = owner->node->getOption(OX_NODE_HIDDEN) ||
                                owner->perPlayer[player::localPlayerIndex] == 0;
            if (hidden)
                node->setOption(OX_NODE_HIDDEN);
            else
                node->clearOption(OX_NODE_HIDDEN);
        }
    }
    flags |= kKeptFlag;
    return 0;
}

// ---- the operations ----

genericEffect* createEffectObject(int type, const objpos& position, float scale) {
    // These types produce no effect object, so callers must expect null.
    if (type == 85 || type == 86 || type == 88)
        return nullptr;
    // Only type 83 is made as a sprite, and in size class 0, so it neither grows nor climbs. The
    // constructor has already put the effect in the object handler's list when this returns.
    auto* effect = new genericEffect(position, nullptr, type, type == kSpriteOnlyType, 0, scale);
    playUnitResponse(0, effect, true);
    if (effect->node) {
        effect->node->clearOption(kNotYetPlaced);
        effect->node->setCollisionObjectMask(0);
        effect->node->setCollisionTargetMask(0);
    }
    return effect;
}

void attachObjectEffects(commandObj* object, const effectListEntry* entry, int kind) {
    if (!object || !entry || !entry->placements || object->state == GS_DESTROYED ||
        object->state == GS_UNDER_BRIDGE_REPAIR)
        return;
    // One entered effect of this kind is enough to refuse the whole set, which makes repeated
    // calls harmless for kinds held in the table.
    for (const effectSlot& s : slots)
        if (s.effect && int(s.word & 0xFF) == kind && ownerOf(s.effect) == object)
            return;
    int next = 0;
    // The placement list ends at the first entry of type 0.
    for (const effectPlacement* p = entry->placements; p->type != 0; ++p) {
        // Tested before the effect is created, because a new effect is already in the handler's
        // list and could not just be dropped.
        if (slotCount >= kMostEffects)
            break;
        objpos at;
        if (!placeFor(object, *p, kind, at))
            continue;
        genericEffect* effect = createEffectObject(p->type, at, 1.0f);
        if (!effect)
            continue;
        effect->ownerHandle = uint32_t(object->handleRecord.handle);
        effect->effectFlags &= ~explosion::kStaysPut;
        // Bit 0 of the value makes the effect move with its owner.
        if (p->value & 1) {
            effect->offset = p->offset;
            effect->effectFlags |= explosion::kFollowsOwner;
        }
        // These effects sit at a fixed spot on the object, so they take over only the owner's
        // visibility.
        if (kind == 1 || (kind == 3 && isBuildingType(object->objType)))
            effect->effectFlags |= explosion::kFollowsOwner | explosion::kStaysPut;
        // A sprite takes no slot and does not raise effectCount, so detachObjectEffects never
        // finds it; it ends with its play-once animation.
        if (effect->effectFlags & explosion::kSprite) {
            effect->effectFlags |= explosion::kNotInTable;
            continue;
        }
        // The search goes on from the last slot used: no slot is freed during this loop, so the
        // ones already passed need no second look.
        while (next < kEffectSlots && slots[next].effect)
            ++next;
        if (next >= kEffectSlots)
            break;
        slots[next].effect = effect;
        // Only the low byte of the type fits: kind 1 with type 300 (0x12C) gives 0x2C01.
        slots[next].word = uint32_t(kind & 0xFF) | (uint32_t(p->type) & 0xFF) << 8;
        ++slotCount;
        ++object->effectCount;
    }
}

void attachObjectEffects(commandObj* object, int kind) {
    if (object)
        attachObjectEffects(object, object->findEffect(kind), kind);
}

// Kind 0 removes effects of every kind. The effects are marked dead here, not deleted.
void detachObjectEffects(commandObj* object, int kind) {
    if (!object)
        return;
    for (int i = 0; i < kEffectSlots; ++i) {
        // leaveSlot lowers both counts, so the scan stops once the object's last effect is gone.
        if (slotCount == 0 || object->effectCount == 0)
            return;
        explosion* e = slots[i].effect;
        if (!e || ownerOf(e) != object || (kind != 0 && int(slots[i].word & 0xFF) != kind))
            continue;
        e->flags |= game_object::kDeadFlag;
        // Set before the slot is given up, so that the destructor later leaves the table and the
        // counts alone.
        e->effectFlags |= explosion::kNotInTable;
        leaveSlot(i);
    }
}

void deleteAllObjectEffects() {
    for (effectSlot& s : slots) {
        if (!s.effect)
            continue;
        explosion* e = s.effect;
        // The effect is deleted here when there is no handler or when deleteObject answers true.
        if (!theObjectHandler || theObjectHandler->deleteObject(e))
            delete e;
        s = effectSlot();
    }
}
