// wallgate: the gate's cell bits, its wings and its opening for friendly units.
#include "buildings/wallgate.h"

#include "audio/sfxtable.h"
#include "buildings/bridge.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "buildings/wall.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "world/objectmap.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxslider.h"
#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Slides a gate's wings apart while a friendly unit is near and together again when none is. On
// update, friendNear decides between open and close, and openFlag holds the last choice so that
// repeating it does nothing. The map cell does not follow the wings: setGateBits replaces the
// structure bit with the gate's colour bits whether they stand open or shut.
poNDynCreate::factory<wallgate> factory("wallgate");

constexpr int kOpenSound = 77;
constexpr int kCloseSound = 79;
constexpr float kWingTravel = 0.21f;
constexpr float kWingSeconds = 1.0f;

// The wings: the a sliders open toward -z, the b sliders toward +z.
const char* const kWingPatterns[4] = {"s_outera*", "s_innera*", "s_outerb*", "s_innerb*"};

bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == game_object::kFlagType;
}

} // namespace

const commandObj::stateHandler wallgate::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry,
    buildingFrame::kDyingEntry,
    {static_cast<int (commandObj::*)()>(&wallgate::dieState), GS_DIE},
    buildingFrame::kBuildEntry};

wallgate::wallgate(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    openFlag = 0;
    restoreAfterLoad();
    // A gate laid on its own opens its cell at once; one that replaces a piece does so again
    // when the piece has gone.
    setGateBits(true);
}

wallgate::~wallgate() {
    if (dyn)
        return;
    // The three steps depend on their order: the piece-shaped marks and the colour bits come off
    // first, then the neighbours restore any cells they share with the gate.
    wall::markCells(false, position, getHeading());
    setGateBits(false);
    wall::remarkNeighbours(position, this);
}

void wallgate::restoreAfterLoad() {
    setUpWallNode(node);
    bindSliders();
    // The wings stand where the saved flag has them.
    for (int i = 0; i < 4; ++i)
        if (oxCSlider* s = sliders[i]) {
            // Equal minimum and maximum positions hold a wing still, so a loaded gate shows its
            // end position without sliding. Wings 0 and 1 open to -0.21, wings 2 and 3 to +0.21.
            const float end = openFlag ? (i < 2 ? -kWingTravel : kWingTravel) : 0.0f;
            s->setMinPos(oxCVector3d(0.0f, 0.0f, end));
            s->setMaxPos(oxCVector3d(0.0f, 0.0f, end));
        }
}

void wallgate::bindSliders() {
    for (int i = 0; i < 4; ++i) {
        oxCNode* n = node ? nodeUtil::findNodeOrNull(node, kWingPatterns[i]) : nullptr;
        sliders[i] =
            n && n->getNodeType() == OX_NODE_TYPE_SLIDER ? static_cast<oxCSlider*>(n) : nullptr;
    }
}

void wallgate::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    archive.serialize(openFlag, loading);
    // The flag may only be 0 or 1; any other loaded value fails the archive, and the wings are
    // then not set.
    if (loading && openFlag > 1)
        archive.fail("wallgate: open flag %d", int(openFlag));
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

int wallgate::update() {
    struct work : buildingFrame::classWork {
        wallgate& gate;
        void afterStates() {
            if (gate.friendNear())
                gate.open();
            else
                gate.close();
        }
    };
    return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
}

int wallgate::dieState() {
    return markDead();
}

bool wallgate::friendNear() {
    if (!theObjectMap || !owner)
        return false;
    bool found = false;
    theObjectMap->beginRadiusQuery(position, kReach, OBJMAP_COMMAND);
    while (game_object* o = theObjectMap->nextInRadius(nullptr)) {
        // Buildings and flags do not open the gate, nor do objects without an owner. The first
        // match ends the search, but the loop is left by break so that endQuery still runs.
        if (o != this && !isBuildingOrFlag(o->objType) && o->owner && owner->isFriendOf(o->owner)) {
            found = true;
            break;
        }
    }
    theObjectMap->endQuery();
    return found;
}

void wallgate::slide(bool opening) {
    for (int i = 0; i < 4; ++i) {
        oxCSlider* s = sliders[i];
        if (!s)
            continue;
        const oxCVector3d shut(0.0f, 0.0f, 0.0f);
        const oxCVector3d wide(0.0f, 0.0f, i < 2 ? -kWingTravel : kWingTravel);
        // The wings travel from minimum to maximum, so closing swaps the two ends instead of
        // playing backwards.
        s->setMinPos(opening ? shut : wide);
        s->setMaxPos(opening ? wide : shut);
        s->setDuration(kWingSeconds);
        s->setMode(oxANIMATOR_PLAYONCE);
    }
}

void wallgate::open() {
    if (openFlag)
        return;
    openFlag = 1;
    playSfxForObject(kOpenSound, this, true);
    slide(true);
}

void wallgate::close() {
    if (!openFlag)
        return;
    openFlag = 0;
    playSfxForObject(kCloseSound, this, true);
    slide(false);
}

uint32_t wallgate::gateColourBits() const {
    // Mask 0 becomes 1 and mask 1 becomes 2, while a mask of 2 or more is used as it is; the
    // result is never zero.
    const uint32_t mask = uint32_t(colourMask);
    return mask == 0 ? 1u : mask == 1 ? 2u : mask;
}

void wallgate::setGateBits(bool on) {
    const int c = mapCell(position.x), r = mapCell(position.z);
    if (!isInsideRouteMap(c, r))
        return;
    // Turning on removes the structure bit and adds the colour bits, leaving others such as the
    // wall bit. Turning off removes only the colour bits, and does nothing when their value is 1.
    const uint32_t bits = gateColourBits();
    if (on)
        attributeMap::setCell(c, r, bits, ~attributeMap::kBlocked);
    else if (bits >= 2)
        attributeMap::setCell(c, r, 0, ~bits);
}

void wallgate::markGateCell(int flag, oxCNode* n) {
    // User word 0 leads from the node to its object; a null node, an empty link or an object that
    // is no gate changes nothing.
    auto* link = n ? reinterpret_cast<objNodeLink*>(n->getData(0)) : nullptr;
    if (auto* gate = dynamic_cast<wallgate*>(link ? link->object : nullptr))
        gate->setGateBits(flag != 0);
}
