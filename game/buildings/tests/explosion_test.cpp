// Attached effects on the buildings' world: where each kind goes, one set per kind, detaching,
// the table's limit, sprites that size themselves, following the owner and the saved table.
#include "buildings/airhanger.h"
#include "buildings/explosion.h"
#include "buildings/objeffects.h"
#include "buildings/targetmarker.h"
#include "buildings/tests/classworld.h"
#include "buildings/weaponf.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "shell/modelcache.h"
#include "tests/support/effecttable.h"

#include "oxsprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSmoke = 79;
constexpr int kSpriteType = 83;

// An empty entry ends a placement list. The offset counts where no anchor is used: an owner at
// (20, 0, 20) puts this smoke at (20.5, 0.25, 19).
const effectPlacement kOneSmoke[] = {{kSmoke, objpos(0.5f, 0.25f, -1.0f), 0}, {}};
// The third field holds the flags; bit 0 makes the second effect follow its owner.
const effectPlacement kTwoSmokes[] = {{kSmoke, objpos(), 0}, {80, objpos(0.75f, 0, 0), 1}, {}};

class attachedEffects : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        // A house with its work anchor, one with only a smoke anchor, one with a fire anchor.
        writeModel(33, "anchored.oxs", "anchored",
                   "group ( node ( name(\"d_build01\") parent(\"anchored\") "
                   "translation(1,3,0) ) )\n"
                   "group ( node ( name(\"d_fxfire01\") parent(\"anchored\") "
                   "translation(-1,2,0) ) )\n");
        // With no d_build01 in the model, a work effect falls back to this smoke anchor. From a
        // house at (20, 0, 20) it stands at (20, 4, 21).
        writeModel(34, "smoky.oxs", "smoky",
                   "group ( node ( name(\"d_fxsmoke01\") parent(\"smoky\") "
                   "translation(0,4,1) ) )\n");
    }
    // The working state matters, because a destroyed building refuses effects.
    jxtest::testBuilding* house(int type, objpos at = objpos(20, 0, 20)) {
        auto* b = make(type, at, human);
        b->state = GS_WORK;
        return b;
    }
    // The key has to match the kind later passed to attachObjectEffects. The entry refers to the
    // placements through a pointer, so the array must outlive it.
    static effectListEntry list(const effectPlacement* p, int key) { return {p, key}; }
    // Null for a free slot. Ended effects leave holes, so a search has to walk all the slots
    // instead of stopping at the effect count.
    static explosion* effectIn(int slot) { return effectTable()[slot].effect; }
    // A sprite model for the effect type.
    void spriteModel(int type) {
        oxtest::writeBytes("puff.oxs", jxtest::spriteModelScript("puff"));
        preloadRecord r{type, {}};
        // The record's name starts zeroed, so copying one byte less than its size leaves it
        // terminated.
        std::strncpy(r.file, "puff.oxs", sizeof r.file - 1);
        ASSERT_TRUE(engine->loadModelSlot(r, true));
    }
};

TEST_F(attachedEffects, EachKindGoesToItsAnchorOrBesideTheOwner) {
    struct Case {
        const char* what;
        int type;
        int kind;
        int effects;
        objpos at;     // where the effect stands
        bool staysPut; // follows the owner's visibility but not its moves
    } cases[] = {
        {"work at d_build", 33, 1, 1, objpos(21, 3, 20), true},
        {"work at d_fxsmoke", 34, 1, 1, objpos(20, 4, 21), true},
        {"no work anchor", kPlainType, 1, 0, objpos(), false},
        {"fire at d_fxfire", 33, 3, 1, objpos(19, 2, 20), true},
        {"a building's fire without it", kPlainType, 3, 1, objpos(20.5f, -0.0625f, 19), true},
        {"death beside", 33, 2, 1, objpos(20.5f, 0.25f, 19), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* b = house(c.type);
        const int16_t before = effectTableCount();
        const effectListEntry entry = list(kOneSmoke, c.kind);
        attachObjectEffects(b, &entry, c.kind);
        EXPECT_EQ(effectTableCount() - before, c.effects);
        EXPECT_EQ(b->effectCount, c.effects);
        EXPECT_EQ(jxtest::effectsOf(b, c.kind), c.effects);
        if (c.effects) {
            explosion* e = nullptr;
            // Effects know their owner by handle, so that is what is matched. No case attaches
            // more than one, which makes the match unique.
            for (int i = 0; i < kEffectSlots; ++i)
                if (effectIn(i) && effectIn(i)->ownerHandle == uint32_t(b->handleRecord.handle))
                    e = effectIn(i);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->objType, kSmoke);
            EXPECT_NEAR(e->position.x, c.at.x, 1e-4f);
            // Without its anchor a building's fire sits lower than its entry says: 0.25 - 0.3125 =
            // -0.0625. The death effect with the same offset keeps 0.25.
            EXPECT_NEAR(e->position.y, c.at.y, 1e-4f);
            EXPECT_NEAR(e->position.z, c.at.z, 1e-4f);
            EXPECT_EQ((e->effectFlags & explosion::kStaysPut) != 0, c.staysPut);
            EXPECT_EQ((e->effectFlags & explosion::kFollowsOwner) != 0, c.staysPut);
        }
        // Kind 0 detaches effects of every kind. The update after it deletes them, so the next
        // case does not meet them.
        detachObjectEffects(b, 0);
        theObjectHandler->update();
    }
}

TEST_F(attachedEffects, AnObjectCarriesOneSetOfAKindAndDetachingEndsThem) {
    auto* b = house(33);
    auto* other = house(33, objpos(40, 0, 40));
    const effectListEntry work = list(kOneSmoke, 1), fire = list(kTwoSmokes, 3),
                          death = list(kTwoSmokes, 2);
    attachObjectEffects(b, &work, 1);
    attachObjectEffects(b, &work, 1);
    EXPECT_EQ(jxtest::effectsOf(b, 1), 1) << "the second set is refused";
    attachObjectEffects(b, &fire, 3);
    // (a healthy object's own update ends its fire: the other carries another kind)
    attachObjectEffects(other, &death, 2);
    // One work effect and two fire effects; the refused second work set adds nothing.
    EXPECT_EQ(b->effectCount, 3);
    // An entry whose flag bit 0 is set keeps its offset and follows the owner.
    for (int i = 0; i < kEffectSlots; ++i)
        if (explosion* e = effectIn(i); e && e->objType == 80)
            EXPECT_FLOAT_EQ(e->offset.x, 0.75f);
    // The pointers are gathered before detaching, because afterwards the table no longer leads to
    // these effects.
    std::vector<explosion*> mine;
    for (int i = 0; i < kEffectSlots; ++i)
        if (effectIn(i) && effectIn(i)->ownerHandle == uint32_t(b->handleRecord.handle))
            mine.push_back(effectIn(i));
    ASSERT_EQ(mine.size(), 3u);
    // Five at this point, three of this house and two of the other, so two must remain.
    const int16_t before = effectTableCount();
    detachObjectEffects(b, 0);
    EXPECT_EQ(effectTableCount(), before - 3);
    EXPECT_EQ(b->effectCount, 0);
    // Detaching only marks the effects dead and takes them out of the table. The objects exist
    // until the handler's next update, so they may be read here but not after it.
    for (explosion* e : mine) {
        EXPECT_TRUE(e->flags & game_object::kDeadFlag);
        EXPECT_TRUE(e->effectFlags & explosion::kNotInTable);
    }
    EXPECT_EQ(jxtest::effectsOf(other, 2), 2) << "another object's stay";
    // The live-object list deletes the ended ones.
    const int32_t live = theObjectHandler->getCount();
    theObjectHandler->update();
    EXPECT_EQ(theObjectHandler->getCount(), live - 3);
    // Deleting an effect that has already left the table must not lower the count a second time.
    EXPECT_EQ(effectTableCount(), before - 3);
    // Detaching one kind leaves the others.
    attachObjectEffects(b, &work, 1);
    attachObjectEffects(b, &fire, 3);
    detachObjectEffects(b, 3);
    EXPECT_EQ(jxtest::effectsOf(b, 1), 1);
    EXPECT_EQ(jxtest::effectsOf(b, 3), 0);
}

TEST_F(attachedEffects, NothingAttachesToARuinOrWithoutAList) {
    auto* b = house(33);
    // Kind 2 needs no anchor, so only the building's state can be the reason for a refusal.
    const effectListEntry work = list(kOneSmoke, 2);
    for (uint16_t state : {uint16_t(GS_DESTROYED), uint16_t(GS_UNDER_BRIDGE_REPAIR)}) {
        b->state = state;
        attachObjectEffects(b, &work, 2);
        EXPECT_EQ(b->effectCount, 0);
    }
    // Back at work, so that the missing list or the missing owner is the only thing left to
    // refuse.
    b->state = GS_WORK;
    attachObjectEffects(b, nullptr, 2);
    attachObjectEffects(nullptr, &work, 2);
    EXPECT_EQ(effectTableCount(), 0);
}

TEST_F(attachedEffects, EffectObjectsOfTheBlastTypesAreNoneAndSpritesStayOutOfTheTable) {
    // Callers must expect null for these types.
    for (int type : {85, 86, 88})
        EXPECT_EQ(createEffectObject(type, objpos(1, 0, 1), 1.0f), nullptr) << type;
    genericEffect* smoke = createEffectObject(kSmoke, objpos(1, 2, 3), 1.0f);
    ASSERT_NE(smoke, nullptr);
    // An effect made directly, not through a list, has no owning object and belongs to the neutral
    // player.
    EXPECT_EQ(smoke->ownerHandle, 0u);
    EXPECT_EQ(smoke->effectFlags & explosion::kSprite, 0u);
    EXPECT_EQ(smoke->kept, 19);
    EXPECT_FLOAT_EQ(smoke->rise, 5.0f / 64.0f);
    EXPECT_EQ(smoke->owner, neutral);
    EXPECT_FLOAT_EQ(smoke->position.y, 2.0f);
    // A sprite entry of an attached list is never entered, nor ended by detaching.
    auto* b = house(33);
    const effectPlacement sprites[] = {{kSpriteType, objpos(), 0}, {kSmoke, objpos(), 0}, {}};
    const effectListEntry entry = list(sprites, 2);
    attachObjectEffects(b, &entry, 2);
    EXPECT_EQ(b->effectCount, 1);
    genericEffect* sprite = nullptr;
    // The sprite is not in the effect table, so it can only be found by walking the live objects.
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (auto* g = dynamic_cast<genericEffect*>(e->object); g && g->objType == kSpriteType)
            sprite = g;
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->effectFlags & explosion::kSprite);
    EXPECT_TRUE(sprite->effectFlags & explosion::kNotInTable);
    detachObjectEffects(b, 0);
    EXPECT_FALSE(sprite->flags & game_object::kDeadFlag);
}

TEST_F(attachedEffects, TheTableHoldsAtMost255Effects) {
    // Well past the limit: 255 of the 300 are kept and the other 45 are dropped.
    std::vector<effectPlacement> many(300, effectPlacement{kSmoke, objpos(), 0});
    many.push_back({});
    // The pointer is taken after the last push_back, which may move the vector's storage.
    const effectListEntry entry = list(many.data(), 2);
    auto* b = house(33);
    attachObjectEffects(b, &entry, 2);
    EXPECT_EQ(effectTableCount(), 255);
    EXPECT_EQ(b->effectCount, 255);
    auto* other = house(34, objpos(40, 0, 40));
    // The limit is shared by all owners, so a table filled by one house leaves no room for
    // another.
    attachObjectEffects(other, &entry, 2);
    EXPECT_EQ(other->effectCount, 0);
    // This empties the table and also resets the owners' own counts.
    deleteAllObjectEffects();
    EXPECT_EQ(effectTableCount(), 0);
    EXPECT_EQ(b->effectCount, 0);
    for (int i = 0; i < kEffectSlots; ++i)
        EXPECT_EQ(effectIn(i), nullptr);
}

TEST_F(attachedEffects, SpritesGrowByTheirSizeClass) {
    // Gives the smoke type a sprite for its node, which the cast below relies on.
    spriteModel(kSmoke);
    struct Case {
        int sizeClass;
        float largest; // where the width stops; 0: it does not grow
    } cases[] = {{0, 0.0f}, {1, 0.0f}, {2, 2.0f}, {3, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        auto* e = new genericEffect(objpos(5, 1, 5), nullptr, kSmoke, true, c.sizeClass, 1.0f);
        auto* sprite = dynamic_cast<oxCSprite*>(e->node);
        ASSERT_NE(sprite, nullptr);
        // The starting width may vary within a range for classes 1 to 3, so bounds are checked and
        // the later growth is measured from this value.
        const float first = sprite->getSize().x;
        switch (c.sizeClass) {
        case 0:
            EXPECT_FLOAT_EQ(first, 1.0f);
            break;
        case 1:
            EXPECT_GE(first, 0.5f);
            EXPECT_LE(first, 1.0f);
            break;
        case 2:
            EXPECT_GE(first, 1.0f);
            EXPECT_LE(first, 1.5f);
            break;
        default:
            EXPECT_GE(first, 2.0f);
            EXPECT_LE(first, 3.0f);
            // The limit depends on the start: a sprite that begins 2.4 wide stops at 4.4. The
            // effect also starts 1.5 lower than asked, at -0.5 instead of 1.
            EXPECT_FLOAT_EQ(e->maxSize, first + 2.0f);
            EXPECT_FLOAT_EQ(e->position.y, 1.0f - 1.5f);
            break;
        }
        const float y = e->node->getTranslation().y;
        // Forty updates are enough for classes 2 and 3 to reach their limit, and the width must
        // then stay exactly there.
        for (int i = 0; i < 40; ++i)
            e->update();
        const float last = sprite->getSize().x;
        if (c.sizeClass == 2)
            EXPECT_FLOAT_EQ(last, 2.0f);
        else if (c.sizeClass == 3)
            EXPECT_FLOAT_EQ(last, e->maxSize);
        else
            EXPECT_FLOAT_EQ(last, first);
        // Each update lifts the node by one rise.
        if (c.sizeClass == 3)
            EXPECT_NEAR(e->node->getTranslation().y - y, 40.0f * e->rise, 1e-3f);
        EXPECT_FLOAT_EQ(e->node->getRotation().x, -90.0f);
        theObjectHandler->deleteObject(e);
    }
}

TEST_F(attachedEffects, AFollowingEffectShowsOnlyWhileTheLocalPlayerSeesItsOwner) {
    plainModels({kSmoke});
    auto* b = house(33);
    const effectPlacement follows[] = {{kSmoke, objpos(1, 0, 0), 1}, {}};
    const effectListEntry entry = list(follows, 2);
    attachObjectEffects(b, &entry, 2);
    // The table is empty when the test starts, so the first effect attached lands in slot 0.
    explosion* e = effectIn(0);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->node, nullptr);
    EXPECT_TRUE(e->effectFlags & explosion::kFollowsOwner);
    EXPECT_FLOAT_EQ(e->offset.x, 1.0f);
    // Going from 0 to 1 and back checks that the node is shown again and also hidden again.
    for (int seen : {0, 1, 0}) {
        b->perPlayer[player::localPlayerIndex] = int16_t(seen);
        e->update();
        EXPECT_EQ(e->node->getOption(OX_NODE_HIDDEN), seen == 0) << seen;
    }
    // It moves with its owner.
    b->setPosition(30.0f, 0.0f, 25.0f);
    e->update();
    // The node is expected at the owner's own x of 30, although the effect keeps an offset of 1.
    EXPECT_FLOAT_EQ(e->node->getTranslation().x, 30.0f);
}

TEST_F(attachedEffects, ASavedTableWithHolesComesBackWhole) {
    auto* first = build<weaponf>(human, objpos(20.5f, 0, 20.5f));
    auto* second = build<airhanger>(human, objpos(40.5f, 0, 40.5f));
    const effectListEntry death = list(kTwoSmokes, 2), work = list(kOneSmoke, 1);
    attachObjectEffects(first, &death, 2);
    attachObjectEffects(second, &work, 1);
    // Five effects are now in the table, two of the first object followed by three of the second.
    attachObjectEffects(second, &death, 2);
    // The first object's effects end: the table keeps a hole before the second's.
    detachObjectEffects(first, 0);
    theObjectHandler->update();
    // Plain values are copied, because reloading replaces the effect objects.
    struct Saved {
        int slot;
        uint32_t kind;
        int type;
    };
    std::vector<Saved> saved;
    // The low byte of a slot's word is the effect's kind.
    for (int i = 0; i < kEffectSlots; ++i)
        if (explosion* e = effectIn(i))
            saved.push_back({i, effectTable()[i].word & 0xFF, e->objType});
    ASSERT_EQ(saved.size(), 3u);
    ASSERT_GT(saved[0].slot, 0) << "a hole in front";
    // Read before the reload, after which the old object must not be used.
    const int32_t handle = second->handleRecord.handle;
    reload<airhanger>();
    EXPECT_EQ(effectTableCount(), 3);
    for (const Saved& s : saved) {
        explosion* e = effectIn(s.slot);
        // Each effect has to return to the very slot it was saved from, so the hole in front
        // survives too.
        ASSERT_NE(e, nullptr) << s.slot;
        EXPECT_EQ(effectTable()[s.slot].word & 0xFF, s.kind);
        EXPECT_EQ(e->objType, s.type);
        // The link to the owner is kept as a handle, which must be the same after loading.
        EXPECT_EQ(e->ownerHandle, uint32_t(handle));
    }
}

} // namespace
