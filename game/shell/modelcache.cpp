// The model cache: master copies prepared once per model, instances handed out and taken back
// by model slot, the firing-flash rings and the end-of-frame returns.
#include "shell/modelcache.h"

#include "buildings/effectcleanup.h"
#include "buildings/trails.h"
#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
#include "oxanimator.h"
#include "oxlight.h"
#include "oxmorph.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "players/gameplayers.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/drawnobj.h"

#include <cstring>
#include <iterator>

#include "oxlockstep.h"

// Pairs a model slot with the file it is loaded from, in load order. preloadModels walks it until
// it meets kPreloadEndSlot, so that record must stay last and new records go above it. Several
// slots may name one file, as 87 and 89 both do with explode.oxs; each slot still gets its own
// name and id entry. For slots 1 to 59 the number is also the index into objectInfoTable, so
// changing a slot there changes which catalogue record decides whether the model is loaded.
const preloadRecord preloadTable[] = {{0, "dummy.oxs"},
                                      {2, "apsycho_b.oxs"},
                                      {9, "aconst_b.oxs"},
                                      {248, "kem_b.oxs"},
                                      {172, "exprobot.oxs"},
                                      {32, "radar.oxs"},
                                      {35, "robotfactory.oxs"},
                                      {36, "mcommanda.oxs"},
                                      {43, "endbridge.oxs"},
                                      {244, "midbridge.oxs"},
                                      {245, "midboom.oxs"},
                                      {246, "endbridgeboom.oxs"},
                                      {60, "dummy.oxs"},
                                      {61, "dummy.oxs"},
                                      {79, "fx_smokefact.oxs"},
                                      {80, "fx_smokebig.oxs"},
                                      {81, "fx_fire.oxs"},
                                      {82, "fx_firesmall.oxs"},
                                      {85, "2dexp_01.oxs"},
                                      {86, "2dexp_02.oxs"},
                                      {87, "explode.oxs"},
                                      {88, "2dexp_03.oxs"},
                                      {89, "explode.oxs"},
                                      {77, "fx_newdust01.oxs"},
                                      {283, "fx_tankfirea.oxs"},
                                      {284, "fx_tomgunfirea.oxs"},
                                      {138, "flag.oxs"},
                                      {233, "flaga.oxs"},
                                      {234, "flagb.oxs"},
                                      {235, "flagc.oxs"},
                                      {236, "flagd.oxs"},
                                      {237, "flage.oxs"},
                                      {163, "dummy.oxs"},
                                      {139, "pcursor.oxs"},
                                      {140, "dummy.oxs"},
                                      {141, "pu_experience_slv.oxs"},
                                      {142, "pu_experience_gld.oxs"},
                                      {143, "pu_strength_slv.oxs"},
                                      {144, "pu_strength_gld.oxs"},
                                      {145, "pu_armour_slv.oxs"},
                                      {146, "pu_armour_gld.oxs"},
                                      {147, "pu_speed_slv.oxs"},
                                      {148, "pu_speed_gld.oxs"},
                                      {149, "pu_health_slv.oxs"},
                                      {150, "pu_health_gld.oxs"},
                                      {151, "pu_cash_slv.oxs"},
                                      {152, "pu_cash_gld.oxs"},
                                      {153, "pu_robots_slv.oxs"},
                                      {154, "pu_allegiance_slv.oxs"},
                                      {155, "pu_airstrike_slv.oxs"},
                                      {156, "pu_teleport_slv.oxs"},
                                      {157, "pu_radiation_slv.oxs"},
                                      {158, "pu_revealmap_slv.oxs"},
                                      {159, "pu_rocketfuel_slv.oxs"},
                                      {160, "pu_shades_slv.oxs"},
                                      {161, "pu_virus_slv.oxs"},
                                      {162, "pu_defenceless_slv.oxs"},
                                      {225, "fx_helidust01.oxs"},
                                      {226, "expboom01.oxs"},
                                      {227, "fx_spotlight.oxs"},
                                      {228, "fx_stun.oxs"},
                                      {230, "fxshield.oxs"},
                                      {229, "2dfire_01.oxs"},
                                      {232, "dummy.oxs"},
                                      {221, "fx_meteora.oxs"},
                                      {222, "fx_meteorb.oxs"},
                                      {223, "fx_meteorc.oxs"},
                                      {253, "w_exp_disrupter.oxs"},
                                      {252, "w_shot_disrupter.oxs"},
                                      {254, "w_shot_shockwave.oxs"},
                                      {263, "bomblet.oxs"},
                                      {264, "bounce.oxs"},
                                      {265, "grenade.oxs"},
                                      {266, "polaris.oxs"},
                                      {267, "dpak.oxs"},
                                      {268, "seamine.oxs"},
                                      {269, "depthcharge.oxs"},
                                      {286, "laserbolt.oxs"},
                                      {249, "fx_wsmg.oxs"},
                                      {250, "fx_Wsmoketrail.oxs"},
                                      {270, "flamer.oxs"},
                                      {287, "arrow.oxs"},
                                      {288, "aggressive.oxs"},
                                      {289, "defensive.oxs"},
                                      {290, "detpack.oxs"},
                                      {291, "grenadei.oxs"},
                                      {292, "teleporti.oxs"},
                                      {293, "guard.oxs"},
                                      {294, "landmine.oxs"},
                                      {295, "meteoritei.oxs"},
                                      {296, "neutral.oxs"},
                                      {297, "shield.oxs"},
                                      {298, "dummy.oxs"},
                                      {299, "unitarmour.oxs"},
                                      {300, "unitspeed.oxs"},
                                      {301, "pause.oxs"},
                                      {302, "sell.oxs"},
                                      {303, "unitweapon.oxs"},
                                      {304, "dummy.oxs"},
                                      {305, "rallypoint.oxs"},
                                      {306, "dummy.oxs"},
                                      {307, "buildarmour.oxs"},
                                      {308, "land.oxs"},
                                      {309, "takeoff.oxs"},
                                      {310, "cancel.oxs"},
                                      {311, "Cursor.oxs"},
                                      {312, "eject.oxs"},
                                      {313, "enter.oxs"},
                                      {314, "question.oxs"},
                                      {315, "waypoint.oxs"},
                                      {316, "repeat.oxs"},
                                      {319, "compass.oxs"},
                                      {320, "qada.oxs"},
                                      {321, "qadb.oxs"},
                                      {322, "qaba.oxs"},
                                      {323, "qabb.oxs"},
                                      {324, "dummy.oxs"},
                                      {325, "dummy.oxs"},
                                      {326, "dummy.oxs"},
                                      {327, "dummy.oxs"},
                                      {328, "fxrepair.oxs"},
                                      {272, "hit_emita.oxs"},
                                      {273, "hit_shell.oxs"},
                                      {274, "miss_emita.oxs"},
                                      {275, "fx_robotfire.oxs"},
                                      {276, "fx_commandfire.oxs"},
                                      {277, "fx_unitht.oxs"},
                                      {278, "fx_robotfire.oxs"},
                                      {279, "fx_firebig.oxs"},
                                      {280, "fx_firesmall.oxs"},
                                      {336, "dummy.oxs"},
                                      {337, "dummy.oxs"},
                                      // Added: the object types and the slots that later
                                      // code creates but the table above names no file for.
                                      {1, "alaser_b.oxs"},
                                      {3, "apyro_b.oxs"},
                                      {4, "atough_b.oxs"},
                                      {5, "asniper_b.oxs"},
                                      {6, "aexpert_b.oxs"},
                                      {7, "aspy_b.oxs"},
                                      {8, "aengineer_b.oxs"},
                                      {10, "htank.oxs"},
                                      {11, "ltank.oxs"},
                                      {12, "mediumtank.oxs"},
                                      {13, "mortartank.oxs"},
                                      {14, "mobmiss.oxs"},
                                      {15, "apc.oxs"},
                                      {16, "scoutvehicle.oxs"},
                                      {17, "mradar.oxs"},
                                      {18, "shockv.oxs"},
                                      {19, "disrupter.oxs"},
                                      {20, "scoutheli.oxs"},
                                      {21, "attaheli.oxs"},
                                      {22, "tranheli.oxs"},
                                      {23, "bug.oxs"},
                                      {24, "wasp.oxs"},
                                      {25, "stealth.oxs"},
                                      {26, "fighter.oxs"},
                                      {27, "gunboat.oxs"},
                                      {28, "cruiser.oxs"},
                                      {29, "destroyer.oxs"},
                                      {30, "battlecruiser.oxs"},
                                      {31, "missship.oxs"},
                                      {170, "terrexplode.oxs"},
                                      {238, "wallend.oxs"},
                                      {239, "walldamage1.oxs"},
                                      {240, "walldamage2.oxs"},
                                      {241, "walldamage3.oxs"},
                                      {242, "walldamage4.oxs"},
                                      {243, "walldamage5.oxs"},
                                      {247, "shockwave.oxs"},
                                      {255, "rocket.oxs"},
                                      {256, "shellround.oxs"},
                                      {257, "missile.oxs"},
                                      {258, "torpedo.oxs"},
                                      {259, "plasma.oxs"},
                                      {260, "robotlaser.oxs"},
                                      {261, "engbeam.oxs"},
                                      {262, "spybeam.oxs"},
                                      {317, "targetmarka.oxs"},
                                      {318, "targetmarkb.oxs"},
                                      // The building classes' own models.
                                      {33, "weaponsfactory.oxs"},
                                      {34, "airhanger.oxs"},
                                      {37, "techcentre.oxs"},
                                      {39, "walltower.oxs"},
                                      {40, "deftower.oxs"},
                                      {41, "wallpiece.oxs"},
                                      {42, "wallgate.oxs"},
                                      {44, "teleporter.oxs"},
                                      {45, "repairbay.oxs"},
                                      {46, "bunker.oxs"},
                                      {47, "researchfacility.oxs"},
                                      {48, "refinery.oxs"},
                                      {49, "forcegenerator.oxs"},
                                      {50, "converter.oxs"},
                                      {51, "shipyard.oxs"},
                                      {52, "antitankgun.oxs"},
                                      {53, "heavygun.oxs"},
                                      {54, "antiairgun.oxs"},
                                      {55, "guntower.oxs"},
                                      {56, "antimissilegun.oxs"},
                                      {57, "mine.oxs"},
                                      {58, "minetwo.oxs"},
                                      {59, "store.oxs"},
                                      {62, "prison.oxs"},
                                      {63, "powcamp.oxs"},
                                      {64, "commtower.oxs"},
                                      {65, "intelligence.oxs"},
                                      {66, "interrogation.oxs"},
                                      {67, "vault.oxs"},
                                      {69, "viperhq.oxs"},
                                      {70, "senate.oxs"},
                                      {164, "manfpipe.oxs"},
                                      {165, "manfstore.oxs"},
                                      {166, "manfsea.oxs"},
                                      {167, "manftank.oxs"},
                                      {168, "manftankb.oxs"},
                                      // The effect types the table names no file for.
                                      {78, "fx_disrupt.oxs"},
                                      {83, "fx_htflare.oxs"},
                                      {84, "fx_ltflare.oxs"},
                                      {90, "fx_fire24.oxs"},
                                      {91, "fx_fire48.oxs"},
                                      // The weather centre, its last falling body and its
                                      // pulse, and the mission objects.
                                      {38, "weathercentre.oxs"},
                                      {224, "fx_meteord.oxs"},
                                      {251, "fx_pulse.oxs"},
                                      {71, "mo_flightrecorder.oxs"},
                                      {72, "mo_pcb.oxs"},
                                      {73, "mo_videotape.oxs"},
                                      {74, "mo_harddisk.oxs"},
                                      {75, "mo_case.oxs"},
                                      {kPreloadEndSlot, ""}};
// The end record is left out of the count, which follows the table by itself.
const int preloadRecordCount = int(std::size(preloadTable)) - 1;
// Kept by hand: the number of records from the "Added" remark down to the end record. A record put
// in or taken out there needs this number changed too, while preloadRecordCount adjusts alone.
const int addedPreloadRecords = 96;

// The file name of each slot, up to 63 characters and a terminator. loadModelSlot fills it even
// for models it does not load, because createModel reads the name from here when such a model is
// first needed. Slots are checked only against C3dEngine::kModelSlots before they index this
// table, so that constant must not exceed the 340 rows.
char modelNames[340][64];
// Nodes waiting for flushDeferredNodes, oldest first. The list holds bare pointers which the flush
// dereferences, so a queued node must stay alive until then.
oxCList<oxCNode*> deferredNodes;

namespace {

// Applied both to the master copy and to each instance createModel hands out; the two must agree,
// or sizes measured on the master would not fit what stands in the scene.
constexpr float kModelScale = 1.5f;

// Node types that take the common model scale. The others, sprites for example, keep the scale
// they came with.
bool isScaledType(oxNodeType type) {
    return type == OX_NODE_TYPE_OBJECT || type == OX_NODE_TYPE_MORPH || type == OX_NODE_TYPE_SWITCH;
}

// The model slot a handed-out node carries in its user word 1.
int slotOf(const oxCNode* node) {
    // The low 16 bits hold the slot that createModel stored, and anything above them is dropped:
    // 0x0001008A gives 0x8A, slot 138. The mask also means the result cannot be negative.
    return int(node->getData(1) & 0xFFFF);
}

// The parking node of the slot the node was made for. Null without an engine or with a slot beyond
// the table; the entry itself may be null as well, since a level load clears them all. No lower
// bound is tested because slotOf yields 0 to 65535.
oxCNode* parkingNodeOf(const oxCNode* node) {
    const int slot = slotOf(node);
    return the3dEngine && slot < C3dEngine::kModelSlots ? the3dEngine->parkingNodes[slot] : nullptr;
}

} // namespace

// Game types 0 and 2 take the tech level set in the lobby, the others the local one. preloadModels
// reads it once, before its loop, so one level applies to the whole table.
int32_t levelTechLevel() {
    return gameType == 0 || gameType == 2 ? lobbyTechLevel : getLocalTechLevel();
}

// Puts a master copy into the neutral state its instances start from: hidden, at the origin,
// unrotated and at the common scale. Each value is set outright rather than added to, so preparing
// the same master twice, as happens when two slots share a file, leaves it unchanged. An id the
// database does not know is ignored.
void C3dEngine::prepareMasterCopy(int id, bool giveShadow) {
    oxCNode* master = database.getOriginal(id);
    if (!master)
        return;
    master->setOption(OX_NODE_HIDDEN);
    if (isScaledType(master->getNodeType())) {
        master->setOption(OX_NODE_ALIGN_TO_GROUND | OX_NODE_ON_GROUND);
        master->setScale(oxCVector3d(kModelScale, kModelScale, kModelScale), OX_TRANSFORM_SET);
        master->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        // The shared robot shadow goes to morph models alone, and one that already has a custom
        // shadow keeps it. shadowTexture must exist by now, which is why loadLevelScene creates it
        // before it preloads the models.
        if (giveShadow && master->getNodeType() == OX_NODE_TYPE_MORPH) {
            auto* morph = static_cast<oxCMorph*>(master);
            if (!morph->getCustomShadow()) {
                morph->setCustomShadow(shadowTexture);
                morph->setShadowMode(oxSHADOW_SIMPLE);
            }
        }
    }
    // Done for every node type, unlike the scale and rotation above.
    master->setAltitude(0.0f);
    master->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
}

// Measures the slot's master copy and stores its size and centre in the catalogue record of the
// object type with the same number. modelIds[slot] must already be set and the master prepared, so
// both callers do that first. Slots that are no object type, or have no record, are passed over,
// which lets callers hand in any slot. The range tests stand before the table access and must stay
// there.
void C3dEngine::sizeObjectType(int slot) {
    if (slot < 1 || slot > kLastSizedType || slot >= kObjectTypes || !objectInfoTable[slot])
        return;
    oxCNode* master = database.getOriginal(modelIds[slot]);
    if (!master)
        return;
    const oxCBox3d box = master->getGlobalBoundingBox(false);
    const oxCVector3d size = box.getSize();
    // The centre is the low corner plus half the size: a box from (-2, 0, -1) to (4, 3, 1) has
    // size (6, 3, 2) and centre (1, 1.5, 0).
    const oxCVector3d centre = box.getMin() + size / 2.0f;
    objectInfoTable[slot]->setModelExtents(objsize(size.x, size.y, size.z), objsize(),
                                           objsize(centre.x, centre.y, centre.z));
}

// Fills the model slots from the table. It relies on loadLevelScene having emptied modelIds and
// read the level's database list beforehand, since models that are not loaded here are looked up
// in that database.
void C3dEngine::preloadModels() {
    const int32_t techLevel = levelTechLevel();
    int loaded = 0;
    int done = 0;
    for (const preloadRecord* r = preloadTable; r->slot != kPreloadEndSlot; ++r) {
        // Object types above the level's tech level are only looked up; a type without a
        // catalogue record is loaded.
        bool load = r->slot < 1 || r->slot > 59;
        // Only slots 1 to 59 are weighed against the tech level. At tech level 3, slot 10 with a
        // record of level 5 is just looked up, while slot 138 is loaded whatever the level. The
        // null test has to come first, as a type may lack a record.
        if (!load)
            load =
                !objectInfoTable[r->slot] || objectInfoTable[r->slot]->getTechLevel() <= techLevel;
        // Skipped means not loaded now: the slot still gets its file name, and createModel loads
        // the model if something asks for it later.
        if (!load)
            trace("Skipped %s", r->file);
        // The call must stay on the left of the &&. With the operands swapped, a skipped record
        // would short-circuit past loadModelSlot and its slot would have neither name nor id.
        if (loadModelSlot(*r, load) && load)
            ++loaded;
        // The bar moves once per 16 records, from the 0.1 set by loadLevelScene towards 0.5. It is
        // measured against the number of slots, not of records: with done at half of kModelSlots
        // it shows 0.3.
        if (++done % 16 == 0)
            cJxGamePlayers::setLoadingBar(0.1f + float(done) / float(kModelSlots) * 0.4f);
    }
    trace("%d models processed, %d loaded", done, loaded);
}

// Gives a slot its file name and model id, then sizes its object type. With load set the file is
// added to the database; otherwise an entry already there is used if one exists. True means the
// slot has a model afterwards, however it came by it, so the caller has to combine the answer with
// load to count real loads.
bool C3dEngine::loadModelSlot(const preloadRecord& record, bool load) {
    if (record.slot < 0 || record.slot >= kModelSlots)
        return false;
    std::strncpy(modelNames[record.slot], record.file, sizeof modelNames[0] - 1);
    // strncpy writes no terminator when the name fills all 63 characters it may copy, so the last
    // byte is set by hand.
    modelNames[record.slot][sizeof modelNames[0] - 1] = '\0';
    int32_t id;
    if (load) {
        id = addModel(modelNames[record.slot]);
        // Stored as it came, even when the load failed. A negative id makes createModel refuse the
        // slot at once until the next level load resets it, while 0 lets it try the file again.
        modelIds[record.slot] = id;
    } else {
        id = int32_t(database.findModel(oxCName(modelNames[record.slot])));
        // A failed lookup is stored as 0, not as a negative id: the file has not been tried yet,
        // and 0 is what makes createModel load it on first use.
        modelIds[record.slot] = id > 0 ? id : 0;
    }
    if (id <= 0)
        return false;
    // addModel has already prepared the master on the loading path; one found by lookup still
    // needs it.
    if (!load)
        prepareMasterCopy(id, true);
    sizeObjectType(record.slot);
    return true;
}

// Adds a file to the database and prepares its master copy with the robot shadow. The database's
// id is passed back unchanged, and 0 or less means failure. No slot is touched here; loadModelSlot
// records the id.
int C3dEngine::addModel(const char* fileName) {
    const int32_t id = int32_t(database.addModel(oxCName(fileName)));
    if (id > 0)
        prepareMasterCopy(id, true);
    return id;
}

// Hands out an instance of the slot's model at the given position, loading the model first if its
// id is still 0. Null comes back for slot 0 or one out of range, for a model that failed to load,
// and when the database gives no instance, so callers must test the result. The colour is not
// used. The instance goes back through freeModel.
oxCNode* C3dEngine::createModel(float x, float y, float z, int slot, const oxCColour&) {
    if (slot <= 0 || slot >= kModelSlots || modelIds[slot] < 0)
        return nullptr;
    if (modelIds[slot] == 0) {
        const int32_t id = int32_t(database.addModel(oxCName(modelNames[slot])));
        // Stored before it is tested, so a negative id is remembered and later calls stop at the
        // check above instead of trying the file again.
        modelIds[slot] = id;
        if (id <= 0)
            return nullptr;
        // A model loaded this late gets no robot shadow, unlike one that came through the preload.
        prepareMasterCopy(id, false);
        sizeObjectType(slot);
    }
    oxCNode* node = database.getModel(modelIds[slot]);
    if (!node)
        return nullptr;
    if (isScaledType(node->getNodeType()))
        node->setScale(oxCVector3d(kModelScale, kModelScale, kModelScale), OX_TRANSFORM_SET);
    // Set on every instance whatever its type, whereas prepareMasterCopy sets it on scaled types
    // alone. An effect that has to hang in the air must clear it afterwards, as
    // getPooledEffectNode does.
    node->setOption(OX_NODE_ON_GROUND);
    node->setTranslation(oxCVector3d(x, y, z), OX_TRANSFORM_SET);
    // The value comes first and the word's index second. slotOf reads this word back to find the
    // parking node.
    node->setData(uintptr_t(slot), 1);
    // The heading is not a parameter: it is taken from creationHeading, so a caller that wants a
    // certain facing sets that member before the call.
    node->setRotation(oxCVector3d(0.0f, creationHeading, 0.0f), OX_TRANSFORM_SET);
    node->clearOption(OX_NODE_RENDER_INFO);
    // Word 0 is the linked node that flushDeferredNodes reads as a pointer, so a new instance must
    // start with it empty.
    node->setData(0, 0);
    return node;
}

// Takes an instance back, at once or later. The result is 0 on every path and the second argument
// is ignored. After the call the caller must treat the node as gone, even if its release was only
// deferred.
int C3dEngine::freeModel(oxCNode* node, int) {
    if (!node)
        return 0;
    // The animator callback must not resolve an id to a node that left the scene.
    nodeCallback::forgetTree(node);
    // Comes after forgetTree, so the callback has lost the node even when its release waits. The
    // deferred path leaves before the node is hidden or its options are changed.
    if (areModelFreesDeferred()) {
        deferModelFree(node);
        return 0;
    }
    // Options are changed before the database takes the node, because after that it is no longer
    // ours to touch.
    node->setOption(OX_NODE_HIDDEN);
    node->clearOption(OX_NODE_PICKABLE | OX_NODE_RENDER_INFO);
    database.freeModel(node);
    return 0;
}

// Lends a firing flash from one of two rings, placed and turned like the node it fires from. The
// ring keeps its nodes, so the caller must not free the result; after enough further calls the
// same node is handed out again and jumps to its new place, even if its last flash is still
// showing. Null for a slot that is not a flash slot, or without a node or scene.
oxCNode* C3dEngine::getPooledEffectNode(oxCNode* at, int slot) {
    int ring = -1;
    for (int i = 0; i < 2; ++i)
        if (slot == kFlashRingSlots[i])
            ring = i;
    if (ring < 0 || !at || !scene)
        return nullptr;
    oxCList<oxCNode*>& nodes = effectRings[ring];
    // Filled on first use. If createModel fails part of the way, the ring keeps the nodes it got
    // and is not topped up later, since it is no longer empty.
    if (nodes.count == 0) {
        for (int i = 0; i < kFlashRingSize; ++i) {
            oxCNode* n = createModel(0.0f, 0.0f, 0.0f, slot, oxCColour(0, 0, 0, 255));
            if (!n)
                break;
            // createModel put the node on the ground; a flash has to appear at the height of the
            // firing node instead.
            n->clearOption(OX_NODE_HIDDEN | OX_NODE_ON_GROUND);
            nodes.add(n);
        }
        if (nodes.count == 0)
            return nullptr;
    }
    int32_t& index = effectRingIndex[ring];
    index = (index + 1) % kFlashRingSize;
    // The second modulo covers a ring that was filled only in part. With a ring size of 8 and 5
    // nodes, index values 5, 6 and 7 fall back to nodes 0, 1 and 2 instead of running past the
    // list.
    oxCNode* node = nodes[index % nodes.count];
    // Linked to the scene on every use, as the node may hang elsewhere since its last flash.
    node->relink(scene);
    node->setTranslation(at->getPosition(), OX_TRANSFORM_SET);
    float pitch = 0.0f, heading = 0.0f;
    // The firing direction is turned into pitch and heading, with roll left at 0. The vector order
    // is the one createModel uses, heading in the middle.
    at->getDirection().toAngles(pitch, heading);
    node->setRotation(oxCVector3d(pitch, heading, 0.0f), OX_TRANSFORM_SET);
    // Played through once, not looped. A model without an animator is simply placed.
    if (oxCAnimator* animator = node->getAnimator())
        animator->setMode(oxANIMATOR_PLAYONCE);
    node->update();
    return node;
}

namespace {

// The slot's master copy in the database; null when the slot has no model.
oxCNode* masterOf(C3dEngine& engine, int slot) {
    // Ids of 0 (not loaded yet) and below (load failed) both count as no model. Nothing is loaded
    // here, so asking for a size does not bring a model in.
    return slot > 0 && slot < C3dEngine::kModelSlots && engine.modelIds[slot] > 0
               ? engine.database.getOriginal(engine.modelIds[slot])
               : nullptr;
}

} // namespace

// Fills the caller's vector and returns that same vector. A slot without a loaded model gives
// zeros, which cannot be told apart from an empty box, so callers that divide by a size must allow
// for it.
oxCVector3d& C3dEngine::getModelSize(oxCVector3d& out, int slot) {
    oxCNode* master = masterOf(*this, slot);
    out = master ? master->getGlobalBoundingBox(true).getSize() : oxCVector3d(0.0f, 0.0f, 0.0f);
    return out;
}

// Uses the same box as getModelSize, so this corner plus that size gives the opposite corner.
oxCVector3d& C3dEngine::getModelMin(oxCVector3d& out, int slot) {
    oxCNode* master = masterOf(*this, slot);
    out = master ? master->getGlobalBoundingBox(true).getMin() : oxCVector3d(0.0f, 0.0f, 0.0f);
    return out;
}

// Differs from getModelSize in the flag passed for the box. It is the flag sizeObjectType uses, so
// this result matches the size kept in the catalogue; the two getters are not interchangeable.
oxCVector3d& C3dEngine::getModelExtent(oxCVector3d& out, int slot) {
    oxCNode* master = masterOf(*this, slot);
    out = master ? master->getGlobalBoundingBox(false).getSize() : oxCVector3d(0.0f, 0.0f, 0.0f);
    return out;
}

// Null is dropped here, which is why flushDeferredNodes can use each entry without a test.
// Duplicates are not filtered, so a node should be queued once.
void deferNodeRelease(oxCNode* node) {
    if (node)
        deferredNodes.add(node);
}

// Empties the queue from the front. Sprites go back to the database; another node that carries a
// linked node in word 0 is parked together with it; a node with neither just leaves the queue. The
// count is read anew on each pass, so a node queued during the flush is handled in the same one.
void flushDeferredNodes() {
    while (deferredNodes.count > 0) {
        oxCNode* node = deferredNodes[0];
        // The type is tested before word 0 is read, so a sprite's word 0 is not taken for a
        // pointer.
        if (node->getNodeType() == OX_NODE_TYPE_SPRITE) {
            if (the3dEngine)
                the3dEngine->database.freeModel(node);
        } else if (auto* linked = reinterpret_cast<oxCNode*>(node->getData(0))) {
            // Each of the pair goes to the parking node of its own slot, and the two slots may
            // differ.
            node->relink(parkingNodeOf(node));
            linked->relink(parkingNodeOf(linked));
            // Moving a node under another parent does not change the state of its lights, so each
            // light below it is switched off separately.
            oxCNodeIterator lights;
            lights.setRootNode(node);
            for (oxCNode* n = lights.findFirst(OX_NODE_TYPE_LIGHT); n; n = lights.findNext())
                static_cast<oxCLight*>(n)->setState(OX_LIGHT_OFF);
        }
        // Runs for every entry, including those for which nothing was done; without it the loop
        // would not end.
        deferredNodes.removeAt(0);
    }
}
