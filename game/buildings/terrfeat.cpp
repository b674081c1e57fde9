// CTerrFeat and CTerrSpecial: the level's scenery (models that may burn and explode) and its
// special mission buildings, with the feature table of their names.
#include "buildings/terrfeat.h"

#include "buildings/nodeutil.h"
#include "buildings/objburn.h"
#include "buildings/objeffects.h"
#include "oxdatabase.h"
#include "oxexploder.h"
#include "oxnode.h"
#include "oxobject.h"
#include "oxswitch.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/shellutil.h"
#include "shell/trace.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "oxlockstep.h"

// Places scenery models on the level, lets them burn and blow up, and provides the special mission
// buildings. Both placing and loading a feature go through setModel, which enters it in the object
// map under its own category and in this list. A fire runs from igniteWithHeat through
// startBurning to repeated updateBurning calls, which spread it once and finally call explode,
// where the feature gives up its node. Special buildings are ordinary buildings given to a
// computer player, and their type numbers come from a name table.
std::vector<CTerrFeat*> terrainFeatureList;

namespace {

poNDynCreate::factory<CTerrFeat> featureFactory("CTerrFeat");
poNDynCreate::factory<CTerrSpecial> specialFactory("CTerrSpecial");

constexpr float kModelScale = 1.5f;
constexpr float kExplosionLift = 0.2f;
constexpr int kExplosionFragments = 6;
constexpr float kSpreadRadius = 2.0f;

const struct {
    const char* name;
    int32_t type;
} kFeatureTable[] = {
    {"Crashed Heli", 60}, {"Transport Debris", 61}, {"Prison", 62},        {"POW Camp", 63},
    {"Comms Tower", 64},  {"Intelligence", 65},     {"Interrogation", 66}, {"Vault", 67},
    {"ManF", 68},         {"Viper HQ", 69},         {"Senate", 70},
};

// Slot 0 holds the neutral player, who owns all plain scenery.
player* neutralPlayer() {
    return cJxGamePlayers::getPlayer(0);
}

bool isWaterCell(int x, int z) {
    // Both bits are masked but only water may be set, so a cell marked as land and water does not
    // count.
    return (attributeMap::getCell(x, z) & (attributeMap::kLand | attributeMap::kWater)) ==
           attributeMap::kWater;
}

// Every animator of the model runs again (a pooled instance may come back paused).
void resumeAnimators(oxCNode* node) {
    // Goes through the siblings in this loop and the children by recursion, so it also reaches
    // siblings that follow the node it is given.
    for (; node; node = node->getNext()) {
        if (node->isAnimated())
            if (oxCAnimator* animator = node->getAnimator())
                animator->unpause();
        resumeAnimators(node->getFirstChild());
    }
}

void selectShadowTexture(oxCNode* node) {
    // Called for its effect on the node; the result is not needed. Without a render context it
    // does nothing.
    if (renderContext)
        node->getShadowTexture(renderContext);
}

// The copy comes from new[], to match the delete[] in the destructor and in serialize.
char* copyOf(const char* text) {
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}

} // namespace

// ---- CTerrFeat --------------------------------------------------------------------------------

CTerrFeat::CTerrFeat() {
    if (!dyn)
        poCArchive::poErr.ignore("%s", "Only for use by serialization.");
}

CTerrFeat::CTerrFeat(const objpos& position, bool flag, int32_t, const char* name)
    : game_object(neutralPlayer(), 0) {
    oxCNode* made = setModel(position, flag, name);
    modelName = copyOf(name);
    // A feature whose model could not be made is not handed to the object handler.
    if (made && theObjectHandler)
        theObjectHandler->addLast(this);
}

CTerrFeat::~CTerrFeat() {
    if (dyn)
        return;
    delete[] modelName;
    modelName = nullptr;
    // The list holds bare pointers, so the feature must leave it before it is gone.
    terrainFeatureList.erase(
        std::remove(terrainFeatureList.begin(), terrainFeatureList.end(), this),
        terrainFeatureList.end());
    // Only a feature whose health has run out goes off here. If its fire has already exploded it,
    // the node is null and explode returns at once.
    if (health <= 0.0f)
        explode();
}

// Replaces the model and sets the feature up afresh at the given place. It returns null without an
// engine, a name or a matching model; by then any earlier model has been freed and the feature is
// off the list.
oxCNode* CTerrFeat::setModel(const objpos& at, bool flag, const char* name) {
    placedAt = at;
    optionFlag = flag ? 1 : 0;
    if (node) {
        // Leaving the list first keeps the feature from being listed twice when the new model is
        // appended below.
        terrainFeatureList.erase(
            std::remove(terrainFeatureList.begin(), terrainFeatureList.end(), this),
            terrainFeatureList.end());
        if (the3dEngine)
            the3dEngine->database.freeModel(node);
        node = nullptr;
    }
    if (!the3dEngine || !name)
        return nullptr;
    node = the3dEngine->database.getModel(oxCName(name));
    if (!node)
        return nullptr;
    nodeLink.object = this;

    owner = neutralPlayer();
    node->setTranslation(oxCVector3d(at.x, at.y, at.z), OX_TRANSFORM_SET);
    position = at;
    node->setOption(kOnGround);
    // A new model starts out not burning, so the frame switch of an earlier fire is dropped with
    // it.
    ignition = kNotBurning;
    switchNode = nullptr;
    if (flag)
        node->setOption(kOptionFlag);
    else
        node->clearOption(kOptionFlag);

    // Terrain features keep a category of their own, which the plain queries pass over.
    mapEntry.object = this;
    // An entry already in a cell is taken out before its category changes and put back after, so
    // the cell never holds one that changed under it.
    if (mapEntry.cell) {
        mapEntry.cell->removeEntry(&mapEntry);
        mapEntry.category = OBJMAP_TERRAIN_FEATURE;
        mapEntry.cell->addEntry(&mapEntry);
    } else {
        mapEntry.category = OBJMAP_TERRAIN_FEATURE;
        if (theObjectMap)
            theObjectMap->add(this);
    }
    node->update();
    preUpdate();

    selectShadowTexture(node);
    if (node->getNodeType() == OX_NODE_TYPE_OBJECT)
        static_cast<oxCObject*>(node)->sortParts();
    node->setScale(oxCVector3d(kModelScale, kModelScale, kModelScale), OX_TRANSFORM_SET);
    if (standsInWater())
        node->setOption(kInWater);
    else
        node->clearOption(kInWater);
    node->setCollisionObjectMask(0);
    node->setCollisionTargetMask(0);

    terrainFeatureList.push_back(this);
    owner = neutralPlayer();
    resumeAnimators(node);
    return node;
}

// Tests the placing cell first, then the four corner cells of the bounding box widened by 1 on
// each side. A box from x 10.4 to 12.2 is tested at cells 9 and 14. Only the corners are looked
// at, and the node must exist.
bool CTerrFeat::standsInWater() const {
    if (isWaterCell(int(std::floor(placedAt.x)), int(std::floor(placedAt.z))))
        return true;
    const oxCBox3d box = node->getGlobalBoundingBox(false);
    const int x0 = int(std::floor(box.getMin().x - 1.0f)),
              z0 = int(std::floor(box.getMin().z - 1.0f));
    const int x1 = int(std::ceil(box.getMax().x + 1.0f)),
              z1 = int(std::ceil(box.getMax().z + 1.0f));
    return isWaterCell(x0, z0) || isWaterCell(x1, z0) || isWaterCell(x0, z1) || isWaterCell(x1, z1);
}

void CTerrFeat::markCell(bool blocked) const {
    const int x = int(std::floor(position.x)), z = int(std::floor(position.z));
    // Blocking adds the one bit and keeps all the others; unblocking adds nothing and masks out
    // just that bit.
    if (blocked)
        attributeMap::setCell(x, z, attributeMap::kBlocked, 0xFFFFFFFFu);
    else
        attributeMap::setCell(x, z, 0, ~attributeMap::kBlocked);
}

void CTerrFeat::setFlammable(bool burns) {
    // Stored even without a node, so that the setting is still saved.
    flammable = burns ? 1 : 0;
    if (!node)
        return;
    if (burns) {
        node->setOption(kBurns);
        // A fresh record discards whatever an earlier fire left behind.
        fire = fireRecord();
        fire.owner = this;
        health = kFlammableHealth;
        // The collision code finds the feature through the node's link record.
        node->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
        markCell(true);
    } else {
        health = kSolidHealth;
        node->setCollisionObjectMask(0);
        node->setCollisionTargetMask(0);
        node->setData(0, 0);
    }
    node->setShadowMode(oxShadowMode(2));
    node->update();
    selectShadowTexture(node);
}

// Sets fire to the features in reach that are marked with kBurns and are not alight yet. Other
// objects are not touched here.
void CTerrFeat::igniteInRadius(const objpos& at, float radius) {
    if (!theObjectMap)
        return;
    // Collected first: a new fire may open queries of its own.
    std::vector<CTerrFeat*> found;
    theObjectMap->beginRadiusQuery(at, radius, OBJMAP_TERRAIN_FEATURE);
    float distance = 0.0f;
    while (game_object* object = theObjectMap->nextInRadius(&distance))
        if (auto* feature = dynamic_cast<CTerrFeat*>(object))
            found.push_back(feature);
    for (CTerrFeat* feature : found)
        if (feature->node && feature->node->getOption(kBurns) && feature->ignition == kNotBurning)
            feature->igniteWithHeat();
}

void CTerrFeat::igniteWithHeat() {
    // Marked before the base call, so that a search for fuel made during it passes this feature
    // over.
    ignition = kIgnited;
    game_object::igniteWithHeat();
}

// Takes over the frames and times of a fire. startTime counts from this call, not from the game
// clock, and burnTime is the whole span until the explosion.
void CTerrFeat::startBurning(oxCSwitch* frames, int32_t count, int64_t burnTime, int64_t startTime,
                             int64_t period) {
    if (!node)
        return;
    switchNode = frames;
    frameCount = count;
    burnStart = startTime;
    framePeriod = period;
    // No real frame is -1, so the first one is always selected.
    currentFrame = -1;
    ignition = kBurnStarting;
    countdown.start(burnTime);
}

// Advances a running fire. It waits until burnStart has passed, spreads once, then steps through
// the frames until the countdown ends in the explosion.
void CTerrFeat::updateBurning() {
    if (ignition != kBurnStarting && ignition != kBurnSpreading)
        return;
    // Tested before the start delay, so a burn time no longer than burnStart explodes without
    // spreading through spreadFire.
    if (countdown.hasExpired()) {
        explode();
        // Going back to kIgnited ends the updates through the test at the top, and as it is not
        // kNotBurning, igniteInRadius will not light the feature again.
        ignition = kIgnited;
        return;
    }
    const int64_t elapsed = countdown.getElapsed();
    if (elapsed <= burnStart)
        return;
    // The change of state makes the spreading happen only once per fire.
    if (ignition == kBurnStarting) {
        spreadFire();
        ignition = kBurnSpreading;
    }
    if (!switchNode || frameCount <= 0)
        return;
    // A period of 0 shows the first frame throughout.
    const int64_t step = framePeriod > 0 ? (elapsed - burnStart) / framePeriod : 0;
    // With burnStart 1000, a period of 200 and 4 frames, an elapsed 1500 gives frame 2, and 3000
    // gives 10, held at the last frame, 3. The limit is applied before narrowing to 32 bits.
    const int32_t frame = int32_t(std::min<int64_t>(step, frameCount - 1));
    if (frame != currentFrame) {
        currentFrame = frame;
        switchNode->setSelection(frame);
    }
}

void CTerrFeat::spreadFire() {
    // The feature lies in its own radius but is already in kBurnStarting, so it does not light
    // itself.
    igniteInRadius(position, kSpreadRadius);
    igniteArea(0, position, kSpreadRadius);
}

// Gives the node away, to the explosion effect if there is one, otherwise back to the engine's
// database, or deletes it. Afterwards node is null, so a second call does nothing.
void CTerrFeat::explode() {
    if (!node)
        return;
    if (oxCNode* effect = createEffectModel(kExplosionModel)) {
        effect->setTranslation(oxCVector3d(position.x, position.y + kExplosionLift, position.z),
                               OX_TRANSFORM_SET);
        node->setCollisionObjectMask(0);
        node->setCollisionTargetMask(0);
        // As a child of the effect the model is placed relative to it, so its own translation must
        // be zero or it would be offset twice.
        node->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        node->relink(effect);
        // Cuts the link to this feature, which may be destroyed while the fragments still fly.
        node->setData(0, 0);
        effect->setRotation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
        auto* exploder = dynamic_cast<oxCExploder*>(effect);
        if (exploder)
            exploder->setFragmentation(kExplosionFragments);
        nodeUtil::enableLights(effect);
        effect->clearOption(OX_NODE_HIDDEN);
        if (exploder && node->getOption(kInWater))
            exploder->setSplashTexture(nodeUtil::getSplashTexture());
        // Goes off and joins the placed effect models.
        startExplosion(effect);
        effect->update();
    } else if (the3dEngine) {
        the3dEngine->database.freeModel(node);
    } else {
        delete node;
    }
    // The blocked cell is opened again whichever way the node went.
    markCell(false);
    node = nullptr;
}

void CTerrFeat::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    game_object::serialize(archive, loading);
    if (loading) {
        delete[] modelName;
        modelName = nullptr;
    }
    serializeString(archive, modelName, loading);
    archive.serialize(archived, loading);
    archive.serialize(placedAt, loading);
    archive.serialize(optionFlag, loading);
    // These defaults are written when a feature without a model is saved, so the archive has the
    // same layout either way.
    oxCVector3d translation, rotation, scale(1.0f, 1.0f, 1.0f);
    float altitude = 0.0f, opacity = 1.0f;
    int32_t palette = -1;
    if (!loading && node) {
        translation = node->getTranslation();
        rotation = node->getRotation();
        scale = node->getScale();
        altitude = node->getAltitude();
        opacity = node->getOpacityOverride();
        palette = node->getPaletteOverride();
    }
    archive.serialize(translation, loading);
    archive.serialize(altitude, loading);
    archive.serialize(rotation, loading);
    archive.serialize(scale, loading);
    archive.serialize(opacity, loading);
    archive.serialize(palette, loading);
    archive.serialize(flammable, loading);
    if (!loading || archive.isFailed())
        return;
    // The place read with the object, which setting the model up replaces with the placing one.
    const objpos kept = position;
    // setModel applies the placing position and the standard scale, so the saved transform has to
    // be laid over it afterwards.
    if (setModel(placedAt, optionFlag != 0, modelName)) {
        node->setTranslation(translation, OX_TRANSFORM_SET);
        node->setAltitude(altitude);
        node->setRotation(rotation, OX_TRANSFORM_SET);
        node->setScale(scale, OX_TRANSFORM_SET);
        node->setOpacityOverride(opacity);
        node->setPaletteOverride(palette);
    }
    // Follows setModel because the options, link and health it sets need the new node.
    setFlammable(flammable != 0);
    // The node updates of both steps seat the model on the ground as it is while the archive is
    // read, not on the game's: the feature stays where it was saved, and the game plays on (and
    // saves again) from there.
    position = kept;
    if (node) {
        node->setTranslation(translation, OX_TRANSFORM_SET);
        node->setRotation(rotation, OX_TRANSFORM_SET);
    }
}

void resetTerrainFeatures() {}

// ---- CTerrSpecial -----------------------------------------------------------------------------

CTerrSpecial::CTerrSpecial() {
    if (!dyn)
        poCArchive::poErr.ignore("%s", "CTerrSpecial: for use by serialization only");
}

CTerrSpecial::CTerrSpecial(int32_t type, const objpos& at)
    : CTerrSpecial(type, at, ownerSlotForSpecials()) {}

CTerrSpecial::CTerrSpecial(int32_t type, const objpos& at, int8_t slot)
    : building(type, at, cJxGamePlayers::getPlayer(slot)), ownerSlot(slot) {
    if (theObjectMap)
        theObjectMap->move(this);
    if (owner)
        owner->storeObject(this);
    if (theObjectHandler)
        theObjectHandler->addFirst(this);
}

CTerrSpecial::~CTerrSpecial() = default;

// Picks the lowest slot from 1 up with a computer player. Without one it gives 0, the neutral
// player.
int8_t CTerrSpecial::ownerSlotForSpecials() {
    for (int32_t slot = 1; slot < cJxGamePlayers::kSlots; ++slot) {
        const player* p = cJxGamePlayers::getPlayer(slot);
        if (p && p->isComputer())
            return int8_t(slot);
    }
    return 0;
}

int CTerrSpecial::update() {
    // Once the health is gone the building's own update is skipped and 1 is returned.
    return health > 0.0f ? building::update() : 1;
}

// Compares without regard to case, so "viper hq" gives 69. A null or unknown name is traced and
// gives -1, which callers must check for.
int32_t CTerrSpecial::findFeatureType(const char* name) {
    for (const auto& entry : kFeatureTable)
        if (name && strcasecmp(entry.name, name) == 0)
            return entry.type;
    trace("Terrain Special feature name not found in feature table");
    return -1;
}

void CTerrSpecial::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    building::serialize(archive, loading);
    archive.serialize(ownerSlot, loading);
    // Slot 0 is accepted, since ownerSlotForSpecials can give it.
    if (loading && !archive.isFailed() &&
        (ownerSlot < 0 || ownerSlot >= int8_t(cJxGamePlayers::kSlots)))
        archive.fail("CTerrSpecial: owner slot %d outside 0..8", int(ownerSlot));
}
