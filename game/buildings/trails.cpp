// Trails, the aircraft's force fields and the engine's callbacks into the world.
#include "buildings/trails.h"

#include "audio/sfxtable.h"
#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "oxforce.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/gameobject.h"
#include "world/objecthandler.h"
#include "world/selectunit.h"
#include "world/vehicle.h"

#include <unordered_map>
#include <vector>

#include "oxlockstep.h"

// Gives game objects their trails, puts force nodes under the models of air units, and turns
// engine callbacks into changes on game objects. Trail creation picks a fixed look by object type
// and hangs the generator on the owner's node. Render callbacks reach the object through a link
// held in the node's data word 0, while animator events carry an id that is looked up in one
// shared table. That table holds plain node pointers, so a node has to be forgotten there before
// it is freed.
nodeCallback::~nodeCallback() = default;

namespace {

constexpr int kForceModel = 343;
constexpr float kForceStrength = 2.0f;
constexpr float kForceRange = 8.0f;

// Holds the last request made through addAirUnitForces or removeAirUnitForces, even when no object
// could be visited. Adding a force to a single model neither reads nor changes it.
bool forcesOn = false;

// The watched animations: id -> node and node -> id. Ids start at 1; 0 is every animator's
// word until it is watched.
struct watchTable {
    // The two maps mirror each other and must change together. Neither owns its nodes.
    std::unordered_map<uint32_t, oxCNode*> nodes;
    std::unordered_map<const oxCNode*, uint32_t> ids;
    // Clearing the maps leaves this counter alone, so an id still held by an old animator does not
    // soon come to mean a new node.
    uint32_t next = 1;
};

watchTable& watched() {
    static watchTable table;
    return table;
}

objNodeLink* linkOf(oxCNode* node) {
    const uintptr_t word = node ? node->getData(0) : 0;
    // The word is cast only once isObjectLink accepts it, so callers must expect null for nodes
    // without a game object behind them.
    return game_object::isObjectLink(word) ? reinterpret_cast<objNodeLink*>(word) : nullptr;
}

void makeTrailTextures() {
    static const struct {
        const char* name;
        const char* file;
    } kTextures[kTrailTextures] = {
        {"tankTracks", "tanktracks.tga"},
        {"boatwake", "ripples.tga"},
        {"airvapor", "vapourtrail.tga"},
    };
    oxCScene* scene = the3dEngine ? the3dEngine->scene : nullptr;
    if (!scene)
        return;
    // The row number is also the index in trailTextures, so the rows must keep the order of the
    // texture constants that the looks use. A texture that can't be created leaves its slot as it
    // was.
    for (int i = 0; i < kTrailTextures; ++i) {
        oxCTexture* texture = scene->createTexture();
        if (!texture)
            continue;
        texture->getName().setString(kTextures[i].name);
        texture->setFilename(kTextures[i].file);
        scene->addTexture(texture);
        trailTextures[i] = texture;
    }
}

struct trailLook {
    int samples;
    float rate; // < 0: the owner's speed
    float lifetime;
    oxTrailPlacementMode placement;
    int texture;
    float opacity;
    float taper; // < 0: the node's own
    bool flag2;
    float scale;
};

// createTrail tests for these two with ==, so a look has to use the constant itself; another
// negative number would be passed to the generator as a real value.
constexpr float kOwnSpeed = -1.0f;
constexpr float kOwnTaper = -1.0f;

// Returns null for a type with no look; createTrail then still attaches a generator, but with none
// of these settings. Heavy and light differ only in their sample count.
const trailLook* lookOf(int type) {
    static const trailLook heavy = {
        12, kOwnSpeed, 4.0f, OX_TRAIL_TERRAIN, kTankTracksTexture, 0.2f, kOwnTaper, false, 0.25f};
    static const trailLook light = {
        15, kOwnSpeed, 4.0f, OX_TRAIL_TERRAIN, kTankTracksTexture, 0.2f, kOwnTaper, false, 0.25f};
    static const trailLook air = {8,    4.0f, 2.0f, OX_TRAIL_FREE, kAirVapourTexture,
                                  0.5f, 5.0f, true, 0.05f};
    static const trailLook ship = {16,   4.0f, 4.0f,  OX_TRAIL_WATER, kBoatWakeTexture,
                                   0.5f, 5.0f, false, 0.25f};
    static const trailLook missile = {32,    8.0f,  4.0f, OX_TRAIL_FREE, kAirVapourTexture,
                                      0.75f, 10.0f, true, 0.05f};
    static const trailLook bullet = {8,    64.0f, 0.25f, OX_TRAIL_FREE, kAirVapourTexture,
                                     0.5f, 0.0f,  true,  0.075f};
    switch (type) {
    case 10:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
        return &heavy;
    case 11:
    case 12:
    case 13:
        return &light;
    case 20:
    case 21:
    case 24:
    case 25:
    case 26:
        return &air;
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
        return &ship;
    case 132:
        return &missile;
    case 135:
    case 136:
        return &bullet;
    default:
        return nullptr;
    }
}

// The aircraft of the live-object list: command types whose unit class is Air.
template <typename F> void forEachAirUnit(F fn) {
    // In other game states nothing is visited, so switching the forces then changes only the flag.
    if ((GAME_STATE != GAME_RUNNING && GAME_STATE != GAME_PAUSED) || !theObjectHandler)
        return;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next) {
        game_object* o = e->object;
        if (o && o->node && o->info && game_object::isCommandType(o->objType) &&
            o->info->getUnitClassType() == objectInfo::UNIT_CLASS_AIR)
            fn(o->node);
    }
}

oxCNode* forceNodeOf(oxCNode* model) {
    oxCNode* found = nullptr;
    nodeUtil::forEachNode(model, [&](oxCNode* n) {
        // The walk goes on after a match, so the test on found keeps the first force node met.
        if (!found && n->getNodeType() == OX_NODE_TYPE_FORCE)
            found = n;
    });
    return found;
}

} // namespace

oxCTrailGenerator* nodeUtil::createTrail(game_object* owner, int type) {
    if (!owner || !owner->node)
        return nullptr;
    if (!trailTextures[kTankTracksTexture] || !trailTextures[kBoatWakeTexture])
        makeTrailTextures();
    auto* trail = static_cast<oxCTrailGenerator*>(oxCNode::createNode(OX_NODE_TYPE_TRAILGEN));
    if (!trail)
        return nullptr;
    trail->setFlag(0x1);
    float speed = 0.0f;
    // Only looks with kOwnSpeed use this. A movement speed of 2.5 gives a sample rate of 10; types
    // 92 to 137 and owners without info keep 0.
    if ((type < 92 || type > 137) && owner->info)
        speed = 4.0f * owner->info->getMovementSpeed();
    if (const trailLook* look = lookOf(type)) {
        // Moves the trail's start to the low z end of the owner's bounding box.
        if (type == 135 || type == 136)
            trail->setTranslation(oxCVector3d(0.0f, 0.0f, owner->node->getBoundingBox().getMin().z),
                                  OX_TRANSFORM_SET);
        trail->setNumSamples(look->samples);
        trail->setSampleRate(look->rate == kOwnSpeed ? speed : look->rate);
        trail->setLifetime(look->lifetime);
        trail->setPlacementMode(look->placement);
        trail->setTexture(trailTextures[look->texture]);
        trail->setOpacity(look->opacity);
        if (look->taper != kOwnTaper)
            trail->setTaper(look->taper);
        if (look->flag2)
            trail->setFlag(0x2);
        trail->setScale(oxCVector3d(look->scale, look->scale, look->scale), OX_TRANSFORM_SET);
    }
    owner->node->addChild(trail);
    // Shots carry theirs in their model alone.
    if (auto* v = dynamic_cast<vehicle*>(owner))
        v->trails.add(trail);
    return trail;
}

bool airUnitForcesOn() {
    return forcesOn;
}

oxCNode* addAirUnitForce(oxCNode* model) {
    if (!model)
        return nullptr;
    // Makes repeated calls harmless: a model that has a force keeps it and gets no second one.
    if (oxCNode* existing = forceNodeOf(model))
        return existing;
    oxCNode* force = createEffectModel(kForceModel);
    if (!force)
        return nullptr;
    force->relink(model);
    // The effect model's root may be another kind of node, which is attached without strength or
    // range.
    if (force->getNodeType() == OX_NODE_TYPE_FORCE) {
        static_cast<oxCForce*>(force)->setStrength(kForceStrength);
        static_cast<oxCForce*>(force)->setRange(kForceRange);
    }
    return force;
}

void addAirUnitForces() {
    forcesOn = true;
    forEachAirUnit([](oxCNode* model) { addAirUnitForce(model); });
}

void removeAirUnitForces() {
    forcesOn = false;
    forEachAirUnit([](oxCNode* model) {
        // Gathered first: a return may be deferred and leave the node in place for the frame.
        std::vector<oxCNode*> forces;
        nodeUtil::forEachNode(model, [&](oxCNode* n) {
            if (n->getNodeType() != OX_NODE_TYPE_FORCE)
                return;
            // Freeing a force takes its children along, so listing a nested one too would free it
            // twice. The climb stops at the model, whose own type is not looked at.
            for (oxCNode* p = n->getParent(); p && p != model; p = p->getParent())
                if (p->getNodeType() == OX_NODE_TYPE_FORCE)
                    return; // goes with the force above it
            forces.push_back(n);
        });
        for (oxCNode* force : forces) {
            if (the3dEngine)
                the3dEngine->freeModel(force, 0);
            else
                delete force;
        }
    });
}

// ---- callbacks ----

void nodeCallback::onRenderInfo(oxCNode* node, oxNodeRenderInfo& info) {
    objNodeLink* link = linkOf(node);
    if (!link)
        return;
    const int16_t oldX = link->screenX, oldY = link->screenY;
    const float oldDepth = link->depth;
    const int16_t x = int16_t(info.x), y = int16_t(info.y);
    // The segment is the upper half of the low 32 bits of data word 1: 0x00030005 gives 3.
    const int16_t segment = int16_t(uint32_t(node->getData(1)) >> 16);
    link->onScreen = 1;
    auto store = [&] {
        link->screenX = x;
        link->screenY = y;
        link->depth = info.depth;
        link->screenTag = segment;
    };
    // The new position has to be in the link before testObject runs. For an object that passes,
    // the old position is put back during the bridge calls, then the new one is stored again.
    store();
    game_object* object = link->object;
    if (!object || !theSelectUnit.testObject(object))
        return;
    link->screenX = oldX;
    link->screenY = oldY;
    link->depth = oldDepth;
    if (segment != 0) {
        object->setBridgeIndex(segment);
        object->setBridgeLink(x, y, int(info.depth), segment);
    }
    store();
}

void nodeCallback::onAnimatorEvent(oxAnimatorMessage message, uint32_t animData) {
    if (message != oxANIMATOR_MSG_FINISHED)
        return;
    // An id that was forgotten finds no node, so a late event is dropped here.
    oxCNode* node = watchedNode(animData);
    if (!node)
        return;
    objNodeLink* link = linkOf(node);
    switch (node->getNodeType()) {
    case OX_NODE_TYPE_SPINNER:
    case OX_NODE_TYPE_EMITTER:
    case OX_NODE_TYPE_EXPLODER:
        return;
    case OX_NODE_TYPE_SPRITE:
        if (link) {
            if (link->object)
                link->object->flags |= game_object::kDeadFlag;
        } else {
            // A sprite with no link has no object to mark dead, so the node itself goes. Its ids
            // are dropped first, or the table would keep pointers to freed nodes.
            forgetTree(node);
            deferModelFree(node);
        }
        return;
    case OX_NODE_TYPE_SCALER:
        if (link && link->object)
            link->object->flags |= game_object::kDeadFlag;
        return;
    default:
        if (link)
            link->animationDone = 1;
        return;
    }
}

void nodeCallback::onSplash(oxCVector3d position) {
    playSplashAt(position.x, position.y, position.z);
}

uint32_t nodeCallback::watchAnimation(oxCNode* node) {
    oxCAnimator* animator = node ? node->getAnimator() : nullptr;
    if (!animator)
        return 0;
    watchTable& t = watched();
    // A node watched before keeps its id, which is written again to the animator it has now.
    if (auto it = t.ids.find(node); it != t.ids.end()) {
        animator->setAnimData(it->second);
        return it->second;
    }
    uint32_t id = t.next++;
    // After 0xFFFFFFFF the counter wraps to 0, which means unwatched, so 0 is skipped and 1 is
    // handed out.
    if (id == 0)
        id = t.next++;
    t.nodes[id] = node;
    t.ids[node] = id;
    animator->setAnimData(id);
    return id;
}

oxCNode* nodeCallback::watchedNode(uint32_t id) {
    const watchTable& t = watched();
    const auto it = t.nodes.find(id);
    return it == t.nodes.end() ? nullptr : it->second;
}

void nodeCallback::forgetTree(oxCNode* root) {
    watchTable& t = watched();
    if (!root || t.ids.empty())
        return;
    nodeUtil::forEachNode(root, [&](oxCNode* n) {
        const auto it = t.ids.find(n);
        if (it == t.ids.end())
            return;
        // The id is read through the iterator, so this erase must come before the one that
        // invalidates it.
        t.nodes.erase(it->second);
        t.ids.erase(it);
    });
}

void nodeCallback::forgetAll() {
    watched().nodes.clear();
    watched().ids.clear();
}
