// building: construction and destruction, the archive form, the doors with the door, entry and
// exit points, the per-frame step, construction progress and completion.
#include "world/building.h"

#include "ai/aimanagers.h"
#include "buildings/commandcent.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "units/spyvirus.h"
#include "world/buildeffect.h"
#include "world/cloak.h"
#include "world/door.h"
#include "world/ghost.h"
#include "world/objindex.h"

#include "oxnode.h"
#include "oxshadow.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

namespace {

constexpr int32_t kWallTower = 39;
constexpr int32_t kWall = 41;
constexpr int32_t kWallGate = 42;
constexpr int32_t kBridge = 43;
constexpr int32_t kAntiTankGun = 52;
constexpr int32_t kHeavyGun = 53;
constexpr int32_t kAntiAirGun = 54;
constexpr uint32_t kStructureBit = 0x80000000u;
constexpr int64_t kFirstDoorCloseDelay = 100;
constexpr float kDoorSeconds = 0.5f;
constexpr int kShadowSize = 64;
constexpr int kBuildingShadowMode = 2;

// Types whose footprint is the one cell under their position.
bool isSingleCell(int32_t type) {
    switch (type) {
    case kWallTower:
    case kWall:
    case kWallGate:
    case kBridge:
    case kAntiTankGun:
    case kHeavyGun:
    case kAntiAirGun:
        return true;
    default:
        return false;
    }
}

// Walls, gates and bridges never mark their cells when they are made.
bool marksAtConstruction(int32_t type) {
    return type != kWall && type != kWallGate && type != kBridge;
}

// Towers and the two light guns leave their cell marked when they go.
bool clearsAtDestruction(int32_t type) {
    return type != kWallTower && type != kWall && type != kWallGate && type != kAntiTankGun &&
           type != kAntiAirGun;
}

// The node under the model whose name matches, null when none does (the search answers the
// root itself then).
oxCNode* findNamed(oxCNode* model, const char* pattern) {
    if (!model)
        return nullptr;
    oxCNode* found = nodeUtil::findNode(pattern, model);
    return found && found != model ? found : nullptr;
}

// The fast inverse square root with two Newton steps: every machine normalises alike. A zero
// vector stays zero.
oxCVector3d normaliseFast(const oxCVector3d& v) {
    const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (lengthSq == 0.0f)
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    uint32_t bits = 0;
    std::memcpy(&bits, &lengthSq, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float inverse = 0.0f;
    std::memcpy(&inverse, &bits, sizeof inverse);
    const float half = 0.5f * lengthSq;
    inverse = inverse * (1.5f - half * inverse * inverse);
    inverse = inverse * (1.5f - half * inverse * inverse);
    return oxCVector3d(v.x * inverse, v.y * inverse, v.z * inverse);
}

oxCVector3d toVector(const objpos& p) {
    return oxCVector3d(p.x, p.y, p.z);
}

objpos toPosition(const oxCVector3d& v) {
    return objpos(v.x, v.y, v.z);
}

bool insideMap(const oxCVector3d& p) {
    const float side = float(attributeMap::getSide());
    return p.x >= 0.0f && p.z >= 0.0f && p.x < side && p.z < side;
}

bool isStructureCell(const oxCVector3d& p) {
    return (attributeMap::getCell(int(p.x), int(p.z)) & kStructureBit) != 0;
}

// The footprint's archive form: min x, y, z, max x, y, z, the empty flag and three padding bytes.
struct footprintImage {
    float limits[6] = {};
    uint8_t empty = 1;
    uint8_t padding[3] = {};
};
static_assert(sizeof(footprintImage) == 28, "the footprint is saved as 28 bytes");

} // namespace

poNDynCreate::factory<building> buildingFactory("building");

// ---- construction and destruction ------------------------------------------------------------

building::building(int type, const objpos& at, player* newOwner) : commandObj(newOwner, type) {
    footprint.reset();
    position = at;
    setPositionFrom(at);
    if (isSingleCell(type)) {
        const float x = std::trunc(at.x), z = std::trunc(at.z);
        footprint = oxCBox3d(x, 0.0f, z, x + 1.0f, 1.0f, z + 1.0f);
    } else if (node) {
        footprint = node->getGlobalBoundingBox(false);
    }
    if (marksAtConstruction(type))
        updateMapFootprint(true, type);
    // The command object's destruction takes the count back (walls are never counted).
    if (owner && type != kWall)
        owner->changeCommandCounts(type, 1);
    cloakRecord = new ::cloak(this);
    cloakRecord->selfCloak = info && info->getCanCloak();
    setUpShadow();
    if (findNamed(node, "s_door*")) {
        doors = new door(kDoorSeconds);
        doors->bindNodes(node);
        doors->open(this);
        doorCloseTime = gameClock.getTime() + kFirstDoorCloseDelay;
    }
    repeatBuild = 0;
}

building::building() = default;

building::~building() {
    if (dyn)
        return;
    delete doors;
    doors = nullptr;
    if (clearsAtDestruction(objType))
        updateMapFootprint(false, objType);
    if (constructionEffect) {
        constructionEffect->destroy();
        delete constructionEffect;
        constructionEffect = nullptr;
    }
    if (ghost)
        ghost->hideModel();
    delete spyVirus;
    spyVirus = nullptr;
}

void building::setUpShadow() {
    if (!node || objType == kBridge)
        return;
    oxCShadow* shadow = node->getShadow();
    if (!shadow)
        return;
    shadow->setParams(kShadowSize, kShadowSize, oxCShadow::defAlpha, oxCShadow::defBlur_passes);
    node->update();
    nodeUtil::setShadowModes(node, kBuildingShadowMode, 0);
}

// ---- the archive -------------------------------------------------------------------------------

building::nodePlace building::takeNodePlace() const {
    nodePlace place;
    if (!node)
        return place;
    const oxCVector3d& at = node->getTranslation();
    const oxCVector3d& turn = node->getRotation();
    for (int i = 0; i < 3; ++i) {
        place.at[i] = at[i];
        place.turn[i] = turn[i];
    }
    takePartPoses(node, place.parts);
    return place;
}

void building::takePartPoses(oxCNode* part, std::vector<partPose>& out) {
    const oxNodeType type = part->getNodeType();
    oxCNode* first = part->getFirstChild();
    if (first && (type == OX_NODE_TYPE_SPINNER || type == OX_NODE_TYPE_SLIDER))
        out.push_back({first, first->getRotation(), first->getTranslation()});
    for (oxCNode* child = first; child; child = child->getNext())
        takePartPoses(child, out);
}

void building::putNodeBack(const nodePlace& place) {
    if (!node)
        return;
    node->setTranslation(oxCVector3d(place.at[0], place.at[1], place.at[2]), OX_TRANSFORM_SET);
    node->setRotation(oxCVector3d(place.turn[0], place.turn[1], place.turn[2]), OX_TRANSFORM_SET);
    for (const partPose& p : place.parts) {
        p.part->setRotation(p.turn, OX_TRANSFORM_SET);
        p.part->setTranslation(p.place, OX_TRANSFORM_SET);
    }
}

void building::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    commandObj::serialize(archive, loading);
    if (archive._isFirstSerialize("building")) {
        poCPersistence* classReference = nullptr;
        archive.serialize(classReference, loading);
        if (loading && classReference && !archive.isFailed())
            archive.fail("building: the class-wide reference is not null");
    }
    archive.serialize(rallyPoint, loading);
    archive.serialize(reservedPosition, loading);
    archive.serialize(reservedWords, sizeof(int32_t), 40, loading);
    archive.serialize(reservedWord, loading);
    bool upgrade = upgradeOrdered != 0;
    archive.serialize(upgrade, loading);
    archive.serialize(spyVirus, loading);
    serializeFootprint(archive, loading);
    bool repeat = repeatBuild != 0;
    archive.serialize(repeat, loading);
    archive.serialize(doors, loading);
    if (doors && !archive.isFailed()) {
        if (loading)
            doors->bindLoadedNodes(node);
        doors->serializeAnimation(archive, loading);
    }
    archive.serialize(&doorCloseTime, sizeof doorCloseTime, 1, loading);
    // Saving changes nothing of the game; the shadow's set-up updates the node, which seats it
    // on the ground and moves its animated parts to the moment: the loaded node keeps the place,
    // turn and part poses it was saved with.
    if (!loading)
        return;
    if (node && !archive.isFailed()) {
        const nodePlace place = takeNodePlace();
        setUpShadow();
        putNodeBack(place);
    }
    constructionEffect = nullptr;
    upgradeOrdered = upgrade ? 1 : 0;
    repeatBuild = repeat ? 1 : 0;
    // Until the whole building is read, the virus and the doors are the archive's to delete.
    const bool claimed = !archive.isFailed() && archive.claim(spyVirus) && archive.claim(doors);
    if (!claimed) {
        spyVirus = nullptr;
        doors = nullptr;
    }
}

void building::serializeFootprint(poCArchive& archive, bool loading) {
    footprintImage image;
    if (!loading) {
        const oxCVector3d& low = footprint.getMin();
        const oxCVector3d& high = footprint.getMax();
        const float limits[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        std::memcpy(image.limits, limits, sizeof limits);
        image.empty = footprint.isEmpty() ? 1 : 0;
    }
    archive.serialize(&image, sizeof image, 1, loading);
    if (!loading || archive.isFailed())
        return;
    const float* l = image.limits;
    bool sound = image.empty <= 1;
    for (float value : image.limits)
        sound = sound && std::isfinite(value);
    if (sound && image.empty == 1)
        for (float value : image.limits)
            sound = sound && value == 0.0f;
    if (sound && image.empty == 0)
        sound = l[0] <= l[3] && l[1] <= l[4] && l[2] <= l[5];
    if (!sound) {
        archive.fail("building: the footprint is not a sound box");
        return;
    }
    if (image.empty == 1)
        footprint.reset();
    else
        footprint = oxCBox3d(l[0], l[1], l[2], l[3], l[4], l[5]);
}

// ---- doors and the points units use ---------------------------------------------------------

bool building::getDoorPoint(int, objpos& out) {
    if (oxCNode* leaf = findNamed(node, "s_door*")) {
        oxCNode* part = leaf->getFirstChild() ? leaf->getFirstChild() : leaf;
        // The part's point in the world through the nodes above it: a leaf that carries its
        // hinge's place itself (the panel under it at the hinge) has its door there, not at the
        // building's middle, where a unit made would stand inside the walls.
        oxCNode* above = part->getParent() ? part->getParent() : node;
        oxCVector3d p;
        above->getGlobalMatrix().transform(part->getTranslation() + part->getPivot(), p);
        const oxCVector3d d = normaliseFast(p - toVector(position));
        out = toPosition(p - d);
        return true;
    }
    oxCNode* doorA = findNamed(node, "d_doora*");
    oxCNode* doorB = findNamed(node, "d_doorb*");
    oxCNode* anyDoor = findNamed(node, "d_door*");
    if (!anyDoor) {
        objpos at = position;
        if (node)
            at = toPosition(node->getPosition());
        at.z -= 1.0f;
        out = at;
        return true;
    }
    if (doorA && doorB)
        anyDoor = gameRandom.get(0.0f, 1.99f) < 1.0f ? doorB : doorA;
    out = toPosition(anyDoor->getPosition());
    return true;
}

objpos& building::getEntryPoint() {
    static objpos entryPoint;
    objpos doorPoint;
    getDoorPoint(0, doorPoint);
    const oxCVector3d p = toVector(doorPoint);
    entryPoint = toPosition(p + normaliseFast(p - toVector(position)) * -0.25f);
    return entryPoint;
}

objpos& building::getExitPointFor(commandObj*) {
    static objpos exitPoint;
    objpos doorPoint;
    getDoorPoint(0, doorPoint);
    exitPoint = stepOutOfStructure(doorPoint);
    return exitPoint;
}

objpos building::stepOutOfStructure(const objpos& doorPoint) {
    oxCVector3d p = toVector(doorPoint);
    const oxCVector3d step = normaliseFast(p - toVector(position)) * 0.2f;
    const bool moves = step.x != 0.0f || step.y != 0.0f || step.z != 0.0f;
    // Off the map every cell reads as structure: the walk stops at the edge.
    while (moves && isStructureCell(p)) {
        const oxCVector3d next = p + step;
        if (!insideMap(next))
            break;
        p = next;
    }
    return toPosition(p);
}

// ---- the frame step, construction and completion ---------------------------------------------

void building::updateDoor() {
    if (doors && doors->isOpen() && gameClock.getTime() >= doorCloseTime)
        doors->close(this);
    if (finishUpgrade(false) && owner) {
        if (aiResourceManager* manager = owner->getResourceManager()) {
            manager->upgradeDone(objType);
            manager->clearUnitsWaiting(owner->getTechLevel());
            manager->refreshTables();
        }
    }
    frameService();
}

int building::constructionStep() {
    if (!constructionEffect && node)
        constructionEffect = new buildEffect(node);
    if (constructionEffect) {
        const float share = maxHealth > 0.0f ? health / maxHealth : 1.0f;
        constructionEffect->setProgress(0.1f + 0.9f * share);
    }
    if (health >= 0.98f * getMaxHealth())
        restoreAfterLoad();
    return 0;
}

int building::manufactureStep() {
    processManufacture();
    return 0;
}

void building::onBuilt() {
    if (constructionEffect) {
        constructionEffect->destroy();
        delete constructionEffect;
        constructionEffect = nullptr;
    }
    registerWithCommandCentre();
    changeStorage(owner, 1.0f);
}

int building::registerWithCommandCentre() {
    const int slot = getCentreSlot();
    if (slot == -1)
        return -1;
    if (owner)
        if (commandObj* centre = obj_index_list::getObject(owner->getCommandCentreHandle()))
            setCentreTableEntry(centre, slot);
    return slot;
}

void building::applyPendingState() {
    if (pendingState != 0 && pendingState != state) {
        state = pendingState;
        pendingState = 0;
    }
}

bool building::storageCounts() const {
    return state != GS_BUILD && (flags & kKilledFlag) == 0;
}

void building::changeStorage(player* of, float sign) {
    if (of && info)
        of->credits.max += sign * float(info->getMaxStorage());
}
