// wall: the pieces of a wall line, their cells, neighbours, damage models, the split into a gate
// and the rebuild in place; the laying of a line.
#include "buildings/wall.h"

#include "audio/sfxtable.h"
#include "buildings/bridge.h"
#include "buildings/buildingframe.h"
#include "buildings/wallTower.h"
#include "buildings/wallgate.h"
#include "ingame/userinterface.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comtimer.h"
#include "world/dummypanel.h"
#include "world/manufacture.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxnode.h"
#include "poDynCreate.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

// Lays lines of wall pieces and lets each piece show damage, become a gate or be rebuilt as
// another building. buildWallBetween links the pieces by handle: neighbour A leads back toward the
// start post, B on toward the end post. damageModelKey reads health and both links, and showDamage
// swaps the model when the answer changes. Neighbouring buildings can share map cells, so a piece
// that goes clears its own and then has those around it mark theirs again. convertTo and
// processManufacture both put another object in place before the piece is sent to GS_DIE.
poNDynCreate::factory<wall> factory("wall");

constexpr float kCollisionScale = 1.2f;
constexpr uint32_t kWallTargetMask = 0x200;
constexpr float kRemarkRadius = 3.0f;
constexpr int kUnitReadyText = 236;
constexpr int kRebuiltSound = 361;
constexpr float kSqrt2 = 1.41421356f;

// The heading in whole degrees 0..359.
int wholeHeading(float heading) {
    // The cast drops the fraction and % keeps the sign: -45.0 gives -45 and then 315, while 44.9
    // gives 44, which is none of the eight directions markCells knows.
    int h = int(heading) % 360;
    return h < 0 ? h + 360 : h;
}

// Setting adds both bits and keeps the rest; clearing keeps everything but those two. Cells off
// the route map are skipped, so a piece at the edge marks fewer cells.
void markCell(bool set, int x, int z) {
    if (!isInsideRouteMap(x, z))
        return;
    if (set)
        attributeMap::setCell(x, z, attributeMap::kBlocked | wall::kWallCell, ~0u);
    else
        attributeMap::setCell(x, z, 0, ~(attributeMap::kBlocked | wall::kWallCell));
}

bool isLocal(const player* p) {
    return p && p == getLocalPlayer();
}

} // namespace

const commandObj::stateHandler wall::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry, buildingFrame::kDyingEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

// ---- the cells -----------------------------------------------------------------------------

void setMapCellStructureBit(int column, int row, bool set) {
    if (!isInsideRouteMap(column, row))
        return;
    attributeMap::setCell(column, row, set ? attributeMap::kBlocked : 0, ~attributeMap::kBlocked);
}

bool wall::isCellFree(int column, int row) {
    // The range test comes first: a cell off the route map is not free, and cellHasStructure,
    // which tests no range itself, is not asked.
    return isInsideRouteMap(column, row) && !cellHasStructure(column, row);
}

bool wall::cellHasStructure(int column, int row) {
    return (attributeMap::getCell(column, row) & attributeMap::kBlocked) != 0;
}

void wall::markCells(bool set, const objpos& at, float heading) {
    // Around cell (10, 10), heading 0 marks rows 9 to 11 of column 10; heading 45 marks (9, 9),
    // (10, 10), (11, 11) and the four side cells, seven in all. Any other heading, such as 30,
    // marks the middle cell alone. Clear with the same position and heading as were marked, or
    // marks stay behind.
    const int c = mapCell(at.x), r = mapCell(at.z);
    bool diagonal = false;
    switch (wholeHeading(heading)) {
    case 0:
    case 180:
        markCell(set, c, r - 1), markCell(set, c, r), markCell(set, c, r + 1);
        break;
    case 45:
    case 225:
        markCell(set, c - 1, r - 1), markCell(set, c, r), markCell(set, c + 1, r + 1);
        diagonal = true;
        break;
    case 90:
    case 270:
        markCell(set, c - 1, r), markCell(set, c, r), markCell(set, c + 1, r);
        break;
    case 135:
    case 315:
        markCell(set, c - 1, r + 1), markCell(set, c, r), markCell(set, c + 1, r - 1);
        diagonal = true;
        break;
    default:
        markCell(set, c, r);
        break;
    }
    // A diagonal line leaves no gap between its pieces.
    if (diagonal)
        markCell(set, c - 1, r), markCell(set, c + 1, r), markCell(set, c, r - 1),
            markCell(set, c, r + 1);
}

void wall::remarkNeighbours(const objpos& at, commandObj* removed) {
    if (!theObjectMap)
        return;
    // The buildings are gathered and the query closed before any cell is marked. The removed one
    // is left out, since it would put back the marks just cleared.
    std::vector<commandObj*> near;
    theObjectMap->beginRadiusQuery(at, kRemarkRadius, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(nullptr))
        if (found != removed && found->objType >= 32 && found->objType <= 70)
            if (auto* b = dynamic_cast<commandObj*>(found))
                near.push_back(b);
    theObjectMap->endQuery();
    for (commandObj* b : near) {
        if (auto* piece = dynamic_cast<wall*>(b))
            markCells(true, piece->position, piece->getHeading());
        else if (auto* gate = dynamic_cast<wallgate*>(b))
            gate->setGateBits(true);
        else if (auto* tower = dynamic_cast<wallTower*>(b))
            tower->updateMapFootprint(true, kTowerType);
    }
}

// ---- construction --------------------------------------------------------------------------

void setUpWallNode(oxCNode* n) {
    if (!n)
        return;
    n->clearOption(OX_NODE_ALIGN_TO_GROUND);
    n->setOption(OX_NODE_ON_GROUND);
    n->setCollisionScaleFactor(kCollisionScale);
    // Only across and height are fixed here; z is read back from the node because it carries the
    // piece's length, which differs on a diagonal.
    n->setScale(oxCVector3d(wall::kAcrossScale, wall::kHeightScale, n->getScale().z),
                OX_TRANSFORM_SET);
    n->setCollisionTargetMask(n->getCollisionTargetMask() | kWallTargetMask);
}

wall::wall(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    setUpWallNode(node);
    markCells(true, position, getHeading());
    neighbourA = neighbourB = 0;
    spareWords[0] = spareWords[1] = 0;
}

wall::~wall() {
    if (dyn)
        return;
    // Clearing must come before the neighbours mark again. With heading 0, a piece in row 10
    // covers rows 9 to 11 and one in row 12 covers 11 to 13; clearing last would open row 11 under
    // the piece that still stands.
    markCells(false, position, getHeading());
    remarkNeighbours(position, this);
}

void wall::restoreAfterLoad() {
    setUpWallNode(node);
    // This follows setUpWallNode because that call overwrites the across and height scale; the
    // saved length comes back only here.
    if (node)
        node->setScale(oxCVector3d(nodeScale[0], nodeScale[1], nodeScale[2]), OX_TRANSFORM_SET);
}

void wall::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    // The live node's scale is copied out before saving; without a node the values already in
    // nodeScale are written. The fields below must keep their order, spareWords included, or saved
    // games read wrongly.
    if (!loading && node) {
        const oxCVector3d& s = node->getScale();
        nodeScale[0] = s.x, nodeScale[1] = s.y, nodeScale[2] = s.z;
    }
    archive.serialize(neighbourA, loading);
    archive.serialize(neighbourB, loading);
    archive.serialize(spareWords[0], loading);
    archive.serialize(spareWords[1], loading);
    for (float& s : nodeScale)
        archive.serialize(s, loading);
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

// ---- the update ------------------------------------------------------------------------------

int wall::update() {
    struct work : buildingFrame::classWork {
        wall& piece;
        void afterStates() { piece.showDamage(); }
    };
    return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
}

int wall::damageModelKey() {
    const float armour = getMaxHealth();
    // With a maximum of 600 each stage is 100 points: health 500 gives stage 5 and key 238, which
    // the test below turns into the intact 41. Health 499 gives stage 4 and key 239, and health 50
    // gives stage 0 and key 243. A maximum of zero counts as undamaged.
    const int stage = armour > 0.0f ? int(health / (armour / 6.0f)) : 6;
    int key = kWorstModel - stage;
    if (key <= kLineEndModel)
        key = kIntactModel;
    const int shown = node ? int(node->getData(1) & 0xFFFF) : 0;
    // A piece that is intact, or still shown as intact, gets the line end model once a neighbour's
    // handle finds no object. If its damage key was 240, it takes 238 first, and 240 on a later
    // call when 238 is what is shown.
    if ((shown == kIntactModel || key == kIntactModel) &&
        (!obj_index_list::getObject(neighbourA) || !obj_index_list::getObject(neighbourB)))
        key = kLineEndModel;
    return key;
}

void wall::showDamage() {
    if (!node || !the3dEngine)
        return;
    const int key = damageModelKey();
    if (key == int(node->getData(1) & 0xFFFF))
        return;
    const oxCVector3d& at = node->getTranslation();
    oxCNode* made = the3dEngine->createModel(at.x, at.y, at.z, key, oxCColour(255, 255, 255, 255));
    if (!made)
        return;
    made->setScale(node->getScale(), OX_TRANSFORM_SET);
    made->setRotation(node->getRotation(), OX_TRANSFORM_SET);
    made->setCollisionObjectMask(node->getCollisionObjectMask());
    made->setCollisionTargetMask(node->getCollisionTargetMask());
    made->setOption(OX_NODE_PICKABLE | OX_NODE_RENDER_INFO);
    made->setCollisionScaleFactor(kCollisionScale);
    // User word 0 is the link from node to world object; the new node needs it so that a lookup
    // through the node still finds this piece.
    made->setData(node->getData(0), 0);
    // setNode changes the node field, so the old node is remembered here and freed only after the
    // new one is in place.
    oxCNode* old = node;
    setNode(made);
    the3dEngine->freeModel(old, 0);
}

void wall::getScreenRect(rect& out) {
    // A rectangle the drawn object leaves untouched (off screen) is no answer to shrink.
    rect drawn;
    drawn.width = -1;
    building::getScreenRect(drawn);
    if (drawn.width < 0)
        return;
    // Integer thirds leave the remainder in the middle: a width of 100 gives w = 33, so the result
    // starts 33 further right and is 34 wide.
    const int32_t w = drawn.width / 3, h = drawn.height / 3;
    out.x = drawn.x + w;
    out.y = drawn.y + h;
    out.width = drawn.width - 2 * w;
    out.height = drawn.height - 2 * h;
}

void wall::panelOrder(int kind, int code, int arg, bool alt, int index) {
    if (kind != 1 || index != kGateType) {
        commandObj::panelOrder(kind, code, arg, alt, index);
        return;
    }
    theJx.orders.sendWallSplit(OM_WALLSPLIT, ORDER_WALLSPLIT, this, 0, kGateType, 0);
    commandObj::deselectAll();
}

// ---- rebuilding in place ---------------------------------------------------------------------

namespace wallRebuild {

// One step of a rebuild: true once it is done (the building ordered stands, or could not be
// made); the caller then ends the old one.
bool step(building& b, const char* idleText) {
    if (b.jobType == 0) {
        trace("%s", idleText);
        b.setState(GS_WORK, __FILE__, __LINE__);
        return false;
    }
    // A stunned or infected building does not tick its timer, so the rebuild waits and keeps its
    // progress.
    if (b.getStun() || b.isInfected())
        return false;
    if (!b.timer || !b.timer->tick(false, 0, 0))
        return false;
    const int32_t type = b.jobType;
    // Without an owner nothing is made, which is why the success branch can use the owner
    // unchecked. The type was copied beforehand because it is still needed after nextOrder moves
    // the queue on.
    commandObj* made = b.owner ? b.owner->makeObject(type, b.position, 1, 0, 1, 1) : nullptr;
    b.orders.nextOrder(ORDER_BUILD);
    if (made) {
        b.owner->changePendingObjects(-1);
        b.owner->getMessageLog().postUnitMessage(kUnitReadyText, dynamic_cast<sob*>(made), 0, 0);
        if (isLocal(b.owner))
            playInterfaceSound(kRebuiltSound);
        made->onBuilt();
        if (b.node) {
            const oxCVector3d& at = b.node->getTranslation();
            made->setPosition(at.x, at.y, at.z);
        }
    } else {
        giveBackBuild(b.owner, type);
    }
    refreshCommandPanel();
    return true;
}

} // namespace wallRebuild

void wall::processManufacture() {
    if (wallRebuild::step(*this,
                          "wall::processManufacture() - building not manufacturing anything"))
        setState(GS_DIE, __FILE__, __LINE__);
}

// ---- the operations of lines ---------------------------------------------------------------

commandObj* wall::nextPiece(commandObj* piece) {
    // The last piece's B is the end post, so a walk along the line yields that post before it
    // yields null.
    const auto* w = dynamic_cast<const wall*>(piece);
    return w ? obj_index_list::getObject(w->neighbourB) : nullptr;
}

void wall::convertTo(commandObj* piece, int32_t type) {
    auto* w = dynamic_cast<wall*>(piece);
    if (!w || !w->owner)
        return;
    // The heading is passed to the new object through this global, which is set back to zero
    // afterwards so that later objects do not take it.
    creationHeading = w->getHeading();
    commandObj* made = w->owner->makeObject(type, w->position, 0, 1, 1, 1);
    creationHeading = 0.0f;
    if (made) {
        // Only wall pieces store links; where the neighbour is a post, the cast gives null and
        // there is nothing to update.
        if (auto* a = dynamic_cast<wall*>(obj_index_list::getObject(w->neighbourA)))
            a->neighbourB = made->handleRecord.handle;
        if (auto* b = dynamic_cast<wall*>(obj_index_list::getObject(w->neighbourB)))
            b->neighbourA = made->handleRecord.handle;
    }
    w->neighbourA = w->neighbourB = 0;
    w->pooledModel = 0;
    w->kill(0);
    // The piece goes at the next pass, leaving its place to what replaced it.
    w->setState(GS_DIE, __FILE__, __LINE__);
}

bool wall::containsPoint(commandObj* piece, const oxCVector3d& point) {
    oxCNode* n = piece ? piece->getNode() : nullptr;
    if (!n)
        return false;
    const oxCVector3d& at = n->getTranslation();
    const oxCVector3d& scale = n->getScale();
    const float h = n->getRotation().y * 0.017453292f;
    const float dx = point.x - at.x, dz = point.z - at.z;
    // The offset is turned into the piece's own axes. At heading 90, along is dx and across is
    // -dz, so with scale (0.375, 1.5, 1) a point 1 away in x lies on the piece and one 1 away in z
    // does not.
    const float along = dx * std::sin(h) + dz * std::cos(h);
    const float across = dx * std::cos(h) - dz * std::sin(h);
    return std::fabs(across) <= scale.x + 0.25f && std::fabs(along) <= scale.z + 0.15f;
}

commandObj* buildWallBetween(player* owner, commandObj* post1, commandObj* post2) {
    if (!owner || !post1 || !post2)
        return nullptr;
    const objpos p1 = post1->position, p2 = post2->position;
    const bool fromFirst = p2.x >= p1.x && p2.z >= p1.z;
    commandObj* startPost = fromFirst ? post1 : post2;
    commandObj* endPost = fromFirst ? post2 : post1;
    const objpos start = startPost->position, end = endPost->position;
    const bool diagonal = start.x != end.x && start.z != end.z;
    const float unit = diagonal ? kSqrt2 : 1.0f;
    const float dx = end.x - start.x, dz = end.z - start.z;
    // A piece needs at least 2 units of line, or 2.83 on a diagonal. Posts 11 apart along x give
    // 5.5, cut to n = 5; the step becomes 2.2 and the centres lie at 1.1, 3.3 and so on to 9.9, so
    // the remainder is spread evenly.
    const int n = int(std::sqrt(dx * dx + dz * dz) / (2.0f * unit));
    if (n <= 0)
        return nullptr;
    creationHeading = direction::headingBetween(start, end);
    const float stepX = dx / float(n), stepZ = dz / float(n);
    commandObj* first = nullptr;
    commandObj* previous = startPost;
    wall* last = nullptr;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) + 0.5f;
        const objpos at(start.x + stepX * t, start.y, start.z + stepZ * t);
        auto* piece = dynamic_cast<wall*>(owner->makeObject(wall::kType, at, 0, 1, 1, 1));
        // A piece that could not be made is skipped while previous stays, so the next one links to
        // the last piece that does exist.
        if (!piece)
            continue;
        if (auto* before = dynamic_cast<wall*>(previous))
            before->neighbourB = piece->handleRecord.handle;
        piece->neighbourA = previous->handleRecord.handle;
        if (oxCNode* node = piece->getNode())
            node->setScale(oxCVector3d(wall::kAcrossScale, wall::kHeightScale, unit),
                           OX_TRANSFORM_SET);
        if (!first)
            first = piece;
        previous = piece;
        last = piece;
    }
    // The closing link makes the post count as a neighbour, so the last piece is not shown as a
    // line end while the post stands.
    if (last)
        last->neighbourB = endPost->handleRecord.handle;
    creationHeading = 0.0f;
    return first;
}
