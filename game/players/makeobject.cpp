// Object creation: player::makeObject through the player's object factory, and what finishes a
// made or placed object for its owner (the store, the team logo, the command centre, the
// counts); the Wall Tower's test for a spot on an own wall, selecting every object of a type and
// setting the bridges up again.
#include "players/player.h"

#include "buildings/bridge.h"
#include "buildings/wall.h"
#include "catalogue/objinfo.h"
#include "players/heroes.h"
#include "players/player3d.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "world/dummypanel.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include "oxanimator.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxobject.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "oxlockstep.h"

int32_t player::unitsMade = 0;

namespace {

constexpr int32_t kFacility = 68;
constexpr int32_t kFirstFacilityPart = 164, kLastFacilityPart = 168;
constexpr int32_t kLastType = 168;
constexpr int32_t kLastUnit = 31, kLastCommandType = 70;
constexpr int32_t kWallTower = 39, kWall = 41, kBridge = 43;
constexpr int32_t kSiteRefusedText = 242;
// The terrain a structure may stand on when the type's own masks are not asked for.
constexpr uint32_t kGeneralCanGoOn = 0xFF003;
constexpr float kWallQueryRadius = 3.0f;
constexpr float kWallMidpointTolerance = 0.1f;

bool isPickupType(int32_t type) {
    return (type >= 71 && type <= 75) || (type >= 141 && type <= 162);
}

// The make operation of a command type, in the factory's table; null (known false) for a type
// that has none.
commandObj* makeByTable(playerImplementation& factory, int32_t type, const objpos& position,
                        player* owner, bool& known) {
    known = true;
    switch (type) {
#define JX_MAKE_CASE(name, objectType)                                                             \
    case objectType:                                                                               \
        return factory.make##name(position, owner);
        JX_PLAYER_MAKES(JX_MAKE_CASE)
#undef JX_MAKE_CASE
    default:
        known = false;
        return nullptr;
    }
}

objectInfo* recordOf(int32_t type) {
    return type >= 0 && type <= kLastType ? objectInfoTable[type] : nullptr;
}

} // namespace

commandObj* player::makeObject(int32_t type, const objpos& position, int32_t useTypeMasks,
                               int32_t complete, int32_t, int32_t noSiteCheck) {
    // The facility's parts are the facility from here on; its make operation gets the part.
    int32_t classType = type;
    if (type >= kFirstFacilityPart && type <= kLastFacilityPart) {
        classType = kFacility;
    } else if (type <= 0 || type > kLastType) {
        trace("Fatal error in player::makeObject - trying to make an illegal object");
        return nullptr;
    }

    if (number != 0 && uint16_t(getTypeCount(classType)) >= getMaxAvailable(classType))
        return nullptr;

    if (!complete && !noSiteCheck) {
        bool allowed;
        if (useTypeMasks) {
            objectInfo* info = recordOf(type) ? recordOf(type) : recordOf(classType);
            allowed = checkBuildingSite(type, info ? info->getCanGoOn() : 0, position,
                                        info ? info->getCannotGoOn() : 0);
        } else {
            allowed = checkBuildingSite(classType, kGeneralCanGoOn, position, 0) ||
                      (classType == kWallTower && isOnOwnWall(position));
        }
        if (!allowed) {
            getMessageLog().postTextAt(kSiteRefusedText, int(position.x), int(position.z));
            return nullptr;
        }
    }

    if (!implementation)
        return nullptr;
    if (isPickupType(type)) {
        implementation->makePowerup(position, type, this);
        return nullptr;
    }
    commandObj* object = nullptr;
    if (classType == kFacility && type != kFacility) {
        object = implementation->makeManF(position, this, type);
    } else {
        bool known = false;
        object = makeByTable(*implementation, type, position, this, known);
        if (!known) {
            trace("player::makeObject - attempting to create an unknown object");
            return nullptr;
        }
    }
    if (!object)
        return nullptr;

    storeObject(object);
    if (classType <= kLastUnit) {
        // The unit's upgrade level is its type's tech level.
        object->upgradeLevel = objectInfo::getTechLevelOf(classType);
        ++unitsMade;
    } else {
        object->upgradeLevel = 1;
    }

    if (complete) {
        object->onBuilt();
        // Only units join battalions.
        if (nullBattalionRef && classType <= kLastUnit)
            assignToBattalion(static_cast<sob*>(object));
    }

    if (theObjectMap)
        theObjectMap->move(object);
    applyTeamLogo(object->getNode());
    return object;
}

void player::countPlacedObject(int32_t type) {
    changeAllowance(type, -1);
    ++pendingObjects;
}

void player::noteCommandCentre(commandObj* centre) {
    if (obj_index_list::isValidHandle(commandCentreHandle) || !centre)
        return;
    const int32_t type = centre->objType;
    if (type >= 32 && type <= kLastCommandType &&
        objectInfo::getBuildingClassOf(type) == objectInfo::BUILDING_CLASS_COMMAND_CENTRE)
        commandCentreHandle = centre->handleRecord.handle;
}

void player::setResources(float amount, float second) {
    credits.amount = amount;
    secondAccount.amount = second;
}

void player::applyTeamLogo(oxCNode* node) {
    if (!node)
        return;
    oxCNodeIterator walk;
    walk.setRootNode(node);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext()) {
        // Model names come in any case.
        char name[32] = {};
        const char* text = n->getName().getString();
        for (int i = 0; text && text[i] && i < 31; ++i)
            name[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
        if (material && n->getNodeType() == OX_NODE_TYPE_OBJECT &&
            oxCNodeIterator::matchesPattern("teamlogo*", name)) {
            auto* object = static_cast<oxCObject*>(n);
            if (object->getNumParts() > 0 && object->getPart(0))
                object->getPart(0)->setMaterial(material);
        }
        if (n->isAnimated()) {
            // The neutral player's animations stand still; everybody else's run.
            if (oxCAnimator* animator = n->getAnimator()) {
                if (number == 0)
                    animator->pause();
                else if (animator->isPaused())
                    animator->unpause();
            }
        }
    }
    if (material) {
        material->setOpacity(1.0f);
        material->setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        material->setTexture(number >= 0 && number < kPlayers ? teamTextures[number] : nullptr);
    }
}

bool player::isOnOwnWall(const objpos& position) const {
    if (!theObjectMap)
        return false;
    // The links are followed once the query is drained.
    std::vector<commandObj*> walls;
    theObjectMap->beginRadiusQuery(position, kWallQueryRadius, OBJMAP_COMMAND);
    float distanceSquared = 0.0f;
    while (game_object* found = theObjectMap->nextInRadius(&distanceSquared))
        if (found->objType == kWall)
            walls.push_back(static_cast<commandObj*>(found));
    // Every link joins a piece to the next one along its wall: a pair counts when both are Walls
    // and one of them is ours.
    for (commandObj* piece : walls) {
        commandObj* next = wall::nextPiece(piece);
        if (!next || next->objType != kWall || (piece->owner != this && next->owner != this))
            continue;
        const float midX = (piece->position.x + next->position.x) * 0.5f;
        const float midZ = (piece->position.z + next->position.z) * 0.5f;
        const float dx = position.x - midX, dz = position.z - midZ;
        if (std::sqrt(dx * dx + dz * dz) <= kWallMidpointTolerance)
            return true;
    }
    return false;
}

void player::selectAllOfType(int32_t type) {
    if (type < 0 || type >= kStoreBlocks)
        return;
    std::vector<commandObj*> chosen;
    forEachObjectOfType(
        type,
        [](commandObj* object, void* list) {
            static_cast<std::vector<commandObj*>*>(list)->push_back(object);
        },
        &chosen);
    for (commandObj* object : chosen)
        if (!isHiddenHero(object))
            object->add_select(-1);
}

void player::rebuildBridges() {
    std::vector<commandObj*> waiting;
    forEachObjectOfType(
        kBridge,
        [](commandObj* bridge, void* list) {
            if (getBridgeState(bridge) == 1)
                static_cast<std::vector<commandObj*>*>(list)->push_back(bridge);
        },
        &waiting);
    if (the3dEngine && the3dEngine->map)
        the3dEngine->map->createBridges();
    for (commandObj* bridge : waiting)
        setUpBridge(bridge);
}
