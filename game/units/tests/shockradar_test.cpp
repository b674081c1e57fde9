// The shock wave's ring and the mobile radar: an object at the previous radius untouched and one
// at the current radius hit, half the weapon-0 damage of the shock vehicle's projectile, the
// mines within the ring spent, the wave's growth and end, its making by the projectile; the
// radar that never attacks, its field following the catalogue every tick, its saved word and its
// dish.
#include "catalogue/objinfo.h"
#include "units/mradar.h"
#include "units/shockv.h"
#include "units/tests/unitworld.h"

#include "world/cloak.h"
#include "world/combat.h"
#include "world/shot.h"

#include "oxanimator.h"
#include "oxnodeiterator.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

using namespace unittest;

class shockWaves : public unitWorld {};

TEST_F(shockWaves, TheRingHurtsWhatItsEdgePassedOverOnceAndSpendsTheMinesWithin) {
    const objpos centre(30, 0, 30);
    auto* w = new shockWave(centre, red, 0);
    // The expected loss is worked out from the catalogue at run time, so retuning the projectile's
    // damage does not break the test. The check that it is above zero matters: with a zero hit the
    // hurt and unhurt cases could not be told apart.
    const float hit = objectInfoTable[shockvBullet::kType]->getDamage(0) * 0.5f;
    ASSERT_GT(hit, 0.0f);
    EXPECT_FLOAT_EQ(shockWave::ringDamage(), hit);
    // The distances are chosen for sweep(3.0f, 2.0f), whose band is open at the inner edge and
    // closed at the outer: 2 < distance <= 3. So 2.0 escapes, 2.5 and 3.0 are hit, and 3.2 waits
    // for a later ring.
    const struct {
        const char* what;
        float distance;
        bool hurt;
    } cases[] = {
        {"inside the previous radius", 1.0f, false},
        {"at the previous radius", 2.0f, false},
        {"between", 2.5f, true},
        {"at the current radius", 3.0f, true},
        {"beyond", 3.2f, false},
    };
    std::vector<commandObj*> units;
    for (const auto& c : cases) {
        // Units are laid out along x with the centre's z, so the offset is the whole distance from
        // the centre.
        commandObj* u = make(blue, 10, objpos(centre.x + c.distance, 0, centre.z));
        ASSERT_NE(u, nullptr);
        units.push_back(u);
    }
    // Red also owns the wave, and this unit stands 2.5 out along z, in the same band as the
    // "between" case.
    commandObj* ownUnit = make(red, 10, objpos(centre.x, 0, centre.z + 2.5f));
    commandObj* gunner = make(red, 10, objpos(10, 0, 10));
    ASSERT_NE(gunner, nullptr);
    // The mines lie 0.5 and 1.0 from the centre, both inside the previous radius of 2. A unit
    // there would be spared, so this shows that mines are tested against the full current radius
    // and not against the band.
    shot* mine = layMine(objpos(centre.x + 0.5f, 0, centre.z));
    gunner->combat->weaponType = 117;
    shot* seaMine = fireShot(gunner, objpos(centre.x, 0, centre.z - 1.0f),
                             objpos(centre.x, 0, centre.z - 1.0f), nullptr, 1);
    // fireShot takes the kind of shot from weaponType, so it is changed between the two calls on
    // the same gunner.
    gunner->combat->weaponType = 93;
    // The shell starts as near the centre as the sea mine, so its distance cannot be what spares
    // it.
    shot* shell = fireShot(gunner, objpos(centre.x, 1, centre.z + 1.0f),
                           objpos(centre.x, 1, centre.z + 1.5f), nullptr, 0);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(seaMine, nullptr);
    ASSERT_NE(shell, nullptr);
    // Filed in the grid where they are, as their first update would.
    for (shot* s : {mine, seaMine, shell}) {
        s->updatePosition();
        theObjectMap->add(s);
    }
    std::vector<float> before;
    for (commandObj* u : units)
        before.push_back(u->health);
    const float ownBefore = ownUnit->health;
    // The current radius comes first, then the previous one. Calling sweep directly, with no frame
    // run, keeps both radii exact instead of depending on the model's animation.
    w->sweep(3.0f, 2.0f);
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_FLOAT_EQ(before[i] - units[i]->health, cases[i].hurt ? hit : 0.0f);
    }
    // The ring knows no sides.
    EXPECT_FLOAT_EQ(ownBefore - ownUnit->health, hit);
    // Both kinds of mine within the radius are spent, from the centre out; other shots are not.
    EXPECT_TRUE(mine->spent);
    EXPECT_TRUE(seaMine->spent);
    EXPECT_FALSE(shell->spent);
    // The next ring starts where this one ended: the object at 3 is not hurt again.
    const float at3 = units[3]->health;
    // The new band is 3 < distance <= 3.5. The unit at 3.0 now sits on the open inner edge, while
    // the one at 3.2, missed before, takes its first hit.
    w->sweep(3.5f, 3.0f);
    EXPECT_FLOAT_EQ(units[3]->health, at3);
    EXPECT_FLOAT_EQ(before[4] - units[4]->health, hit);
    theObjectHandler->deleteObject(w);
}

TEST_F(shockWaves, ItGrowsWithItsModelHurtsNothingOnItsFirstUpdateAndEndsWithItsScaler) {
    auto* w = new shockWave(objpos(30, 0, 30), red, 0);
    ASSERT_NE(w->getNode(), nullptr);
    EXPECT_FALSE(w->getNode()->getOption(OX_NODE_ON_GROUND));
    EXPECT_FLOAT_EQ(w->radius, 0.1f);
    EXPECT_FLOAT_EQ(w->previousRadius, 0.0f);
    EXPECT_EQ(w->getVisibleRange(), 0.0f);
    // At 0.05 from the centre this unit lies between the starting radii of 0 and 0.1, so a sweep
    // on the first update would hurt it.
    commandObj* near = make(blue, 10, objpos(30.05f, 0, 30));
    const float full = near->health;
    frame();
    // The first measure only sets the radius.
    EXPECT_FLOAT_EQ(near->health, full);
    EXPECT_GT(w->radius, 0.0f);
    float last = w->radius;
    int frames = 1;
    bool grew = false;
    // The wave may be deleted during a frame, so the handler's list is searched for its address
    // before w is read again. The limit of 200 keeps a wave that never ends from hanging the test,
    // and the check on frames after the loop reports it.
    while (theObjectHandler->getCount() > 0 && frames < 200) {
        bool present = false;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            present = present || e->object == w;
        if (!present)
            break;
        grew = grew || w->radius > last;
        last = w->radius;
        frame();
        ++frames;
    }
    EXPECT_TRUE(grew);
    EXPECT_LT(frames, 200);
    // By now w may point to a deleted object, so this search goes by type and does not touch it.
    bool stillThere = false;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        stillThere = stillThere || dynamic_cast<shockWave*>(e->object) != nullptr;
    EXPECT_FALSE(stillThere);
    // Without a model it ends at its first update (it would never end).
    auto* bare = new shockWave(objpos(10, 0, 10), red, 0);
    bare->setNode(nullptr);
    // A return of 1 asks for removal. The update is called by hand here, outside a frame, so the
    // test deletes the object itself.
    EXPECT_EQ(bare->update(), 1);
    theObjectHandler->deleteObject(bare);
}

TEST_F(shockWaves, TheProjectileLeavesAWaveWithItsShooter) {
    commandObj* shooter = make(red, shockv::kType, objpos(20, 0, 20));
    ASSERT_NE(shooter, nullptr);
    shooter->combat->weaponType = shockvBullet::kType;
    shot* s = fireShot(shooter, objpos(20, 1, 20), objpos(20, 0, 26), nullptr, 0);
    ASSERT_NE(dynamic_cast<shockvBullet*>(s), nullptr);
    // Deleting the projectile is what makes the wave, so there is no need to fly it to its target.
    // The wave is then found by walking the handler's list.
    theObjectHandler->deleteObject(s);
    shockWave* w = nullptr;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next)
        if (auto* found = dynamic_cast<shockWave*>(e->object))
            w = found;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->owner, red);
    EXPECT_EQ(w->shooterHandle, shooter->handleRecord.handle);
    EXPECT_EQ(w->objType, 0);
}

TEST_F(shockWaves, ItsKillsCountForItsOwner) {
    commandObj* shooter = make(red, shockv::kType, objpos(10, 0, 10));
    commandObj* victim = make(blue, 10, objpos(32.5f, 0, 30));
    ASSERT_NE(victim, nullptr);
    // Half a point of health lets a single pass of the ring kill. Both victims stand 2.5 from the
    // centre, one along x and one along z, inside the band from 2 to 3.
    victim->health = 0.5f;
    commandObj* other = make(blue, 10, objpos(30, 0, 32.5f));
    other->health = 0.5f;
    auto* w = new shockWave(objpos(30, 0, 30), red, shooter->handleRecord.handle);
    const int number = blue->getPlayerNumber();
    // Kills are kept by the victim's player number and unit type, so the count for blue's type 10
    // is read first and compared as a difference.
    const int16_t before = red->getKills(number, 10);
    w->sweep(3.0f, 2.0f);
    EXPECT_NE(victim->flags & game_object::kKilledFlag, 0u);
    EXPECT_NE(other->flags & game_object::kKilledFlag, 0u);
    // The owner counts both losses of blue's, whoever fired.
    EXPECT_EQ(red->getKills(number, 10), before + 2);
    theObjectHandler->deleteObject(w);
}

// ---- the mobile radar ------------------------------------------------------------------------------

class radars : public unitWorld {};

TEST_F(radars, ItNeverAttacksAndItsFieldFollowsTheCatalogueEveryTick) {
    auto* r = make<mradar>(red, mradar::kType, objpos(20, 0, 20));
    ASSERT_NE(r, nullptr);
    // An enemy two units away gives the radar something to attack, so staying out of the attack
    // state means something.
    commandObj* enemy = make(blue, 1, objpos(22, 0, 20));
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(r->isRadar());
    // The radar has no combat record of its own but points to the common dummy, hence the
    // comparison by pointer.
    EXPECT_EQ(r->combat, getDummyCombat());
    ASSERT_NE(r->cloakRecord, nullptr);
    EXPECT_TRUE(r->cloakRecord->active);
    EXPECT_TRUE(r->cloakRecord->coversOwn);
    EXPECT_TRUE(r->cloakRecord->revealsEnemies);
    objectInfo* info = objectInfoTable[mradar::kType];
    const float shipped = info->visibleRange;
    EXPECT_FLOAT_EQ(r->cloakRecord->radius, shipped);
    for (int i = 0; i < 20; ++i) {
        frame();
        EXPECT_NE(r->state, GS_ATTACK) << i;
        // The pending state is checked as well, since an attack could be queued without having
        // begun.
        EXPECT_NE(r->pendingState, GS_ATTACK) << i;
    }
    // This writes to the live catalogue entry, and one frame must carry the new value into the
    // field.
    info->visibleRange = shipped + 4.0f;
    frame();
    EXPECT_FLOAT_EQ(r->cloakRecord->radius, shipped + 4.0f);
    // The shipped range has to be put back because the table outlives this radar. The checks in
    // between are EXPECTs, which do not leave the test on failure, so this line is still reached.
    info->visibleRange = shipped;
    frame();
    EXPECT_FLOAT_EQ(r->cloakRecord->radius, shipped);
    r->setRadarData(1234);
    EXPECT_EQ(r->getRadarData(), 1234);
}

int spinningDishes(oxCNode* model) {
    int n = 0;
    oxCNodeIterator walk;
    walk.setRootNode(model);
    // A spinner without an animator, or one not looping forward, adds 0. The conditional binds
    // more loosely than && and ==, so the whole test decides between 1 and 0.
    for (oxCNode* s = walk.findFirst(OX_NODE_TYPE_SPINNER); s; s = walk.findNext())
        n += s->getAnimator() && s->getAnimator()->getMode() == oxANIMATOR_LOOPFORWARD ? 1 : 0;
    return n;
}

class radarArchive : public archiveWorld {};

TEST_F(radarArchive, TheRadarWordIsSavedAndTheDishTurnsAgain) {
    auto* r = make<mradar>(red, mradar::kType, objpos(20, 0, 20));
    ASSERT_NE(r, nullptr);
    // The dish and fire node are checked before saving too, so a failure after loading points to
    // the load and not to the model.
    EXPECT_GE(spinningDishes(r->getNode()), 1);
    EXPECT_NE(r->fireNode, nullptr);
    r->setRadarData(-42);
    const std::vector<unsigned char> bytes = save(r, {neutral, red, blue, green});
    std::string error;
    // The cast gives null both when loading fails and when another type comes back; the error text
    // printed below helps tell them apart.
    auto* back = dynamic_cast<mradar*>(load(bytes, &error));
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->getRadarData(), -42);
    EXPECT_EQ(back->version(), 1);
    ASSERT_NE(back->getNode(), nullptr);
    EXPECT_GE(spinningDishes(back->getNode()), 1);
    EXPECT_NE(back->fireNode, nullptr);
}

} // namespace
