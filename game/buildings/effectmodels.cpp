// The effect-model table, the death explosions and the range rings.
#include "buildings/effectmodels.h"

#include "audio/sfxtable.h"
#include "buildings/nodeutil.h"
#include "buildings/sharedtextures.h"
#include "catalogue/objinfo.h"
#include "oxdatabase.h"
#include "oxexploder.h"
#include "oxmap.h"
#include "oxname.h"
#include "oxnode.h"
#include "oxsprite.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// Kept on models that can be over water (aircraft, the amphibious carrier, bridges, shipyards).
constexpr uint32_t kOverWater = 0x100000;
// Set on ring models until they are first placed.
constexpr uint32_t kNotYetPlaced = 0x8000;
// Cleared on every node of each master at preload.
constexpr uint32_t kDrawBounds = 0x1;
// Used for types without a key of their own, and when a key has no row in the table.
constexpr int kDefaultDeathKey = 169;
constexpr int kRobotDeathKey = 172;
constexpr float kCraterScale = 0.01f;
constexpr float kSmallestCrater = 0.05f;
constexpr int kCraterTexture = 1;
constexpr int kDestroyedResponse = 1;
constexpr float kPi = 3.14159265358979f;

// Each row pairs a file with a key; the third field is the database index, 0 until
// preloadEffectModels fills it. A file may appear under several keys, as exp_command.oxs does
// under 173 and 200, but a lookup stops at the first row with the key.
effectModelEntry table[kEffectModelEntries] = {
    {"exp_buildings.oxs", 169, 0},
    {"exp_ground.oxs", 170, 0},
    {"exp_air.oxs", 171, 0},
    {"exp_command.oxs", 173, 0},
    {"exprobot.oxs", 172, 0},
    {"exp_heavytank.oxs", 174, 0},
    {"exp_lighttank.oxs", 175, 0},
    {"exp_mediumtank.oxs", 176, 0},
    {"exp_morter.oxs", 177, 0},
    {"exp_mlrs.oxs", 178, 0},
    {"exp_apc.oxs", 179, 0},
    {"exp_humvee.oxs", 180, 0},
    {"exp_jammer.oxs", 181, 0},
    {"exp_shockwave.oxs", 182, 0},
    {"exp_disrupter.oxs", 183, 0},
    {"exp_gunboat.oxs", 184, 0},
    {"exp_crusier.oxs", 185, 0},
    {"exp_destroyer.oxs", 186, 0},
    {"exp_battlecrusier.oxs", 187, 0},
    {"exp_missship.oxs", 188, 0},
    {"exp_attackheli.oxs", 189, 0},
    {"exp_transheli.oxs", 190, 0},
    {"exp_cargobug.oxs", 191, 0},
    {"exp_scoutheli.oxs", 192, 0},
    {"exp_wasp.oxs", 193, 0},
    {"exp_stealth.oxs", 194, 0},
    {"exp_fighterbomber.oxs", 195, 0},
    {"exp_radar.oxs", 196, 0},
    {"exp_weaponfactory.oxs", 197, 0},
    {"exp_airhanger.oxs", 198, 0},
    {"exp_robotfactory.oxs", 199, 0},
    {"exp_command.oxs", 200, 0},
    {"exp_wstation.oxs", 202, 0},
    {"exp_teleport.oxs", 203, 0},
    {"exp_bunker.oxs", 205, 0},
    {"exp_research.oxs", 206, 0},
    {"exp_refinery.oxs", 207, 0},
    {"exp_sheildgen.oxs", 208, 0},
    {"exp_shipyard.oxs", 210, 0},
    {"exp_antimissilegun.oxs", 211, 0},
    {"exp_antitankgun.oxs", 212, 0},
    {"exp_antiairgun.oxs", 213, 0},
    {"exp_heavygun.oxs", 214, 0},
    {"exp_store.oxs", 215, 0},
    {"exp_wallcorner.oxs", 216, 0},
    {"exp_deftower.oxs", 217, 0},
    {"exp_guntower.oxs", 218, 0},
    {"exp_wallgate.oxs", 219, 0},
    {"exp_walls.oxs", 220, 0},
    {"fx_robotfire.oxs", 275, 0},
    {"fx_commandfire.oxs", 276, 0},
    {"fx_unitht.oxs", 277, 0},
    {"fx_robotfire.oxs", 278, 0},
    {"fx_firebig.oxs", 279, 0},
    {"fx_firesmall.oxs", 280, 0},
    {"buildEmitter.oxs", 338, 0},
    {"fx_tron.oxs", 339, 0},
    {"fx_los.oxs", 340, 0},
    {"fx_weapmax.oxs", 341, 0},
    {"fx_weapmin.oxs", 342, 0},
    {"heliforce.oxs", 343, 0},
    {"w_hit_emita.oxs", 344, 0},
    {"w_hit_emitb.oxs", 345, 0},
    {"w_hit_emitc.oxs", 346, 0},
    {"w_hit_smallemit.oxs", 347, 0},
    {"w_hit_groundshell.oxs", 348, 0},
    {"w_hit_groundshellb.oxs", 349, 0},
    {"w_hit_groundshellc.oxs", 350, 0},
    {"fx_robotfire.oxs", 351, 0},
    {"fx_smallfire.oxs", 352, 0},
    {"fx_mediumfire.oxs", 353, 0},
    {"fx_largefire.oxs", 354, 0},
    {"fx_verylargefire.oxs", 355, 0},
    {"fx_teleport.oxs", 356, 0},
    {"w_bigconstruction_beam.oxs", 357, 0},
    {"w_smallconstruction_beam.oxs", 358, 0},
};

// Object types 10..31 and 32..59 to their exploder keys (0: the default).
constexpr int kVehicleKeys[22] = {174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 192,
                                  189, 190, 191, 193, 194, 195, 184, 185, 186, 187, 188};
// Indexed by type minus 32: type 40 gives 217, the defence tower's exploder. Keys 204 and 209 have
// no row in the table, so type 50 first gets 209 and playDeathEffects then falls back to 169.
constexpr int kBuildingKeys[28] = {196, 197, 198, 199, 200, 0,   202, 216, 217, 220,
                                   219, 0,   203, 204, 205, 206, 207, 208, 209, 210,
                                   212, 214, 213, 218, 211, 0,   0,   215};

// Nodes in these two lists are in play until the end-of-frame clean-up finds them finished and
// returns them.
oxCList<oxCNode*> exploders;
oxCList<oxCNode*> hitEmitters;
// The first index is the set, 0 for showRangeRingsAboveWater and 1 for showRangeRings; the second
// is the ring within it.
oxCList<oxCNode*> rings[2][3];

oxCDatabase* database() {
    return the3dEngine ? &the3dEngine->database : nullptr;
}

oxCMap* terrain() {
    return the3dEngine ? the3dEngine->map : nullptr;
}

// A fresh instance of the database model at the origin, turned -90 degrees about y.
oxCNode* instanceOf(int index) {
    oxCDatabase* db = database();
    // Index 0 means an unknown key and a negative one a failed load, so only positive indices
    // reach the database.
    oxCNode* node = db && index > 0 ? db->getModel(index) : nullptr;
    if (!node)
        return nullptr;
    // The transform is set explicitly so that an instance does not start from wherever it was last
    // used.
    node->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    node->setRotation(oxCVector3d(0.0f, -90.0f, 0.0f), OX_TRANSFORM_SET);
    return node;
}

// The model index a database instance carries in its data word 2 (negative: none).
int modelIndexOf(oxCNode* node) {
    return node ? int(int32_t(node->getData(2))) : -1;
}

// Checks the destroyed object's model against its master tree before it goes back.
void validateModel(oxCNode* model) {
    oxCDatabase* db = database();
    if (!db)
        return;
    oxCNode* first = model->getFirstChild();
    // When a slider stands on top, the database instance is its first child, so that child is
    // checked against its own master. The over-water flag is cleared first.
    if (model->getNodeType() == OX_NODE_TYPE_SLIDER && first && modelIndexOf(first) > 0) {
        first->clearOption(kOverWater);
        db->validateAgainstOriginal(first, modelIndexOf(first), true);
    } else if (modelIndexOf(model) > 0) {
        db->validateAgainstOriginal(model, modelIndexOf(model), true);
    }
}

void addCrater(commandObj* object, oxCNode* model) {
    oxCMap* map = terrain();
    // An object above the ground leaves no crater, nor does one on a bridge.
    if (!map || model->getAltitude() != 0.0f)
        return;
    const oxCVector3d at = model->getPosition();
    if (map->isOnBridge(at))
        return;
    // A width of 12 gives a crater of 0.12; a width of 3 would give 0.03 and is raised to 0.05. An
    // object without catalogue data counts as width 0 and gets the smallest.
    const float width = object->info ? object->info->size.x : 0.0f;
    map->addDetail(OX_DETAIL_TIMED, getSharedTexture(kCraterTexture), at,
                   std::max(width * kCraterScale, kSmallestCrater), 0.0f, 1.0f);
}

// The ground or water height under a ring point, whichever is higher.
float ringHeight(float x, float z) {
    oxCMap* map = terrain();
    float ground = 0.0f;
    if (map)
        ground = map->getInterpolatedHeight(x, z, map->isOnBridge(oxCVector3d(x, 0.0f, z)));
    const float water = the3dEngine ? the3dEngine->waterHeight : 0.0f;
    return std::max(ground, water);
}

void placeRings(int set, float x, float z, const float radius[3]) {
    auto& ring1 = rings[set][0];
    // The nodes are made at the first call and again after resetRangeRings; later calls only move
    // them.
    if (ring1.count == 0) {
        // The order matches the radii: radius 1 goes with fx_los, radius 2 with fx_weapmin and
        // radius 3 with fx_weapmax.
        constexpr int kKeys[3] = {340, 342, 341};
        for (int i = 0; i < kRingModels; ++i)
            for (int r = 0; r < 3; ++r)
                if (oxCNode* node = instanceOf(getEffectModelIndex(kKeys[r]))) {
                    node->setOption(kNotYetPlaced);
                    rings[set][r].add(node);
                }
    }
    // A set whose models did not load has nothing to place.
    if (ring1.count == 0)
        return;
    // The rings turn with the game clock. At time 45000 the first angle is 450 degrees, wrapped to
    // 90, and the second about 642.9, wrapped to 282.9. The remainder is taken in double so that a
    // large time does not lose its fraction.
    const double now = double(gameClock.getTime());
    const float phase[3] = {float(std::fmod(now * 0.01, 360.0)),
                            float(std::fmod(now / 70.0, 360.0)), 0.0f};
    // Spreads the nodes evenly over the circle: 36 nodes would stand 10 degrees apart. The return
    // above keeps the divisor from being zero.
    const float step = 360.0f / float(ring1.count);
    float angle1 = phase[0], angle2 = phase[1];
    for (int i = 0; i < kRingModels; ++i) {
        for (int r = 0; r < 3; ++r) {
            // The three lists are filled separately, so one may be shorter than kRingModels if its
            // model did not load.
            if (i >= rings[set][r].count)
                continue;
            oxCNode* node = rings[set][r][i];
            // Ring 0 has its own angle, while rings 1 and 2 share the second and so turn together.
            const float a = (r == 0 ? angle1 : angle2) * kPi / 180.0f;
            // Angle 0 points along +z and 90 degrees along +x.
            const float px = x + radius[r] * std::sin(a), pz = z + radius[r] * std::cos(a);
            node->clearOption(kNotYetPlaced);
            node->setAltitude(0.0f);
            node->setTranslation(oxCVector3d(px, ringHeight(px, pz), pz), OX_TRANSFORM_SET);
            // A radius of zero switches that ring off; its nodes are still placed, at the centre,
            // but hidden.
            if (radius[r] == 0.0f)
                node->setOption(OX_NODE_HIDDEN);
            else
                node->clearOption(OX_NODE_HIDDEN);
            if (node->getNodeType() == OX_NODE_TYPE_SPRITE) {
                auto* sprite = static_cast<oxCSprite*>(node);
                // The middle ring's sprites are half the size of the others. The centre is set to
                // half the width, so it moves with the size.
                const float size = r == 1 ? 0.1f : 0.2f;
                sprite->setSize(oxCVector2d(size, size));
                sprite->setCentre(oxCVector2d(size * 0.5f, 0.0f));
            }
        }
        angle1 += step;
        angle2 += step;
    }
}

// Drops handles of destroyed objects from the front of the selection.
void dropDeadSelectionHead() {
    // Changes the shared selection and stops at the first live object, so dead handles further
    // back remain.
    auto& selection = commandObj::selectionList;
    while (selection.count > 0 && !obj_index_list::getObject(int32_t(selection[0])))
        selection.removeAt(0);
}

} // namespace

effectModelEntry* effectModelTable() {
    return table;
}

// Must run before any effect is created, since it fills in the indices that lookups return. The
// two in-flight lists are emptied without returning their nodes.
void preloadEffectModels() {
    exploders.count = 0;
    hitEmitters.count = 0;
    oxCDatabase* db = database();
    for (effectModelEntry& e : table) {
        // Without a database, as after a failed load, the index is negative and instanceOf refuses
        // it.
        e.modelIndex = db ? int32_t(db->addModel(oxCName(e.modelFile))) : -1;
        if (e.modelIndex < 0)
            continue;
        if (oxCNode* master = db->getOriginal(e.modelIndex)) {
            // The master gets the same turn that instanceOf gives each instance.
            master->setRotation(oxCVector3d(0.0f, -90.0f, 0.0f), OX_TRANSFORM_SET);
            nodeUtil::forEachNode(master, [](oxCNode* n) { n->clearOption(kDrawBounds); });
        }
    }
    trace("%d models processed, %d loaded", kEffectModelEntries, kEffectModelEntries);
}

// An unknown key gives 0 and a model that failed to load a negative index; callers need a positive
// one.
int getEffectModelIndex(int key) {
    for (const effectModelEntry& e : table)
        if (e.key == key)
            return e.modelIndex;
    return 0;
}

oxCNode* createEffectModel(int key) {
    return instanceOf(getEffectModelIndex(key));
}

// Type 12 reads the third vehicle key, 176. Type 37 has a 0 in the building keys and so falls
// through to 169, as does type 60, which lies outside every range.
int deathExplosionKey(int type) {
    if (type >= 1 && type <= 9)
        return kRobotDeathKey;
    if (type >= 10 && type <= 31)
        return kVehicleKeys[type - 10];
    // These types share the exploder of exp_walls.oxs.
    if (type >= 238 && type <= 243)
        return 220;
    if (type >= 32 && type <= 59 && kBuildingKeys[type - 32] != 0)
        return kBuildingKeys[type - 32];
    return kDefaultDeathKey;
}

// Plays the destruction response even when the object has no model. The return value is the
// object's own model, not the explosion, and it is returned even if no effect could be made.
oxCNode* playDeathEffects(commandObj* object) {
    if (!object)
        return nullptr;
    playUnitResponse(kDestroyedResponse, object, true);
    oxCNode* model = object->node;
    if (!model)
        return nullptr;
    addCrater(object, model);
    model->clearOption(OX_NODE_RENDER_INFO);
    // The masks are zeroed on every node, not just the root, so no part of the destroyed model
    // takes part in collisions while it remains.
    nodeUtil::forEachNode(model, [](oxCNode* n) {
        n->setCollisionObjectMask(0);
        n->setCollisionTargetMask(0);
        n->setData(0, 0);
    });
    int key = deathExplosionKey(object->objType);
    // The repair bay and the force generator have no exploder of their own.
    if (getEffectModelIndex(key) == 0)
        key = kDefaultDeathKey;
    oxCNode* effect = createEffectModel(key);
    auto* exploder = dynamic_cast<oxCExploder*>(effect);
    oxCNode* first = model->getFirstChild();
    // Has to come before validateModel, which clears the over-water flag on a slider's child;
    // after it, such a model would get no splash. The flag may sit on the model or on its first
    // child.
    if (exploder && (model->getOption(kOverWater) || (first && first->getOption(kOverWater))))
        exploder->setSplashTexture(nodeUtil::getSplashTexture());
    validateModel(model);
    if (!effect)
        return model;
    if (exploder) {
        oxCDatabase* db = database();
        // Fragmentation is copied from the master on every use, so the instance does not depend on
        // what an earlier use left in it.
        if (auto* master = dynamic_cast<oxCExploder*>(db ? db->getOriginal(getEffectModelIndex(key))
                                                         : nullptr))
            exploder->setFragmentation(master->getFragmentation());
        exploder->setShadowTexture(the3dEngine ? the3dEngine->shadowTexture : nullptr);
        exploder->setShadowMode(oxShadowMode(1));
    }
    // From here returnExploders gives the effect back once it is done, so nothing else may free
    // it.
    exploders.add(effect);
    effect->setTranslation(model->getPosition(), OX_TRANSFORM_SET);
    nodeUtil::enableLights(effect);
    if (exploder)
        exploder->detonate();
    // Updated after it has been placed and detonated, so the effect takes up its new position at
    // once.
    effect->update();
    return model;
}

// The node passes to the in-flight list. One that is not an exploder is accepted too, and goes
// back when its animation ends.
void startExplosion(oxCNode* node) {
    if (!node)
        return;
    node->clearOption(OX_NODE_HIDDEN);
    if (auto* exploder = dynamic_cast<oxCExploder*>(node))
        exploder->detonate();
    exploders.add(node);
}

// Unlike startExplosion this detonates nothing; the node joins the hit emitters and is returned
// when its animation finishes or particles are disabled.
void startEffect(oxCNode* node) {
    if (!node)
        return;
    node->clearOption(OX_NODE_HIDDEN);
    hitEmitters.add(node);
}

oxCList<oxCNode*>& explodersInFlight() {
    return exploders;
}

oxCList<oxCNode*>& hitEmittersInFlight() {
    return hitEmitters;
}

// The height argument is ignored, since each ring point takes its own height from ground and
// water.
void showRangeRings(float x, float, float z, float radius1, float radius2, float radius3) {
    const float radius[3] = {radius1, radius2, radius3};
    placeRings(1, x, z, radius);
}

// Works out heights just as showRangeRings does; it differs in using set 0, so both can show at
// once, and in trimming the selection first.
void showRangeRingsAboveWater(float x, float, float z, float radius1, float radius2,
                              float radius3) {
    dropDeadSelectionHead();
    const float radius[3] = {radius1, radius2, radius3};
    placeRings(0, x, z, radius);
}

oxCList<oxCNode*>& rangeRing(int set, int ring) {
    // Out-of-range arguments are folded into range: set 3 becomes 1, and ring 5 becomes 2.
    return rings[set & 1][std::clamp(ring, 0, 2)];
}

// Only the counts are cleared, so the nodes are not freed here. An empty first ring makes the next
// placeRings create new models.
void resetRangeRings() {
    for (auto& set : rings)
        for (auto& ring : set)
            ring.count = 0;
}
