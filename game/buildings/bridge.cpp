// bridge: the span's layout, its deck in the attribute map, the collapse and the repair.
#include "buildings/bridge.h"

#include "ai/aimanagers.h"
#include "ai/transport.h"
#include "audio/sfxtable.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "world/objindex.h"
#include "world/shothit.h"

#include "buildings/objburn.h"
#include "oxexploder.h"
#include "oxmap.h"
#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<bridge> factory("bridge");

// Also the spacing that layout() counts on when it turns a length into a number of segments.
constexpr float kSegmentStep = 2.0f;
constexpr float kEndBlastRadius = 5.0f;
constexpr float kEndBlastDamage = 100.0f;
constexpr int64_t kBreakInterval = 100;
constexpr int kEndBreakSound = 403;
constexpr int kRepairedSound = 405;
constexpr int16_t kSeen = 2;
// Node options the segments take and lose.
constexpr uint32_t kAlignAndGround = OX_NODE_ALIGN_TO_GROUND | OX_NODE_ON_GROUND;
constexpr uint32_t kPickedAndInfo = OX_NODE_PICKABLE | OX_NODE_RENDER_INFO;

// The model key a node of the cache carries in its user word 1, and the segment number above.
int modelKey(const oxCNode* node) {
    return node ? int(node->getData(1) & 0xFFFF) : 0;
}

// The low 16 bits keep the model key, which isBrokenModel() reads. Number 5 is stored as 0x50000
// plus the key.
void setSegmentNumber(oxCNode* node, int number) {
    if (node)
        node->setData((node->getData(1) & 0xFFFF) | (uintptr_t(uint32_t(number)) << 16), 1);
}

// Whether a segment is down is read from the model on its node; the records hold no flag for it.
bool isBrokenKey(int key) {
    return key == bridge::kBrokenMiddleModel || key == bridge::kBrokenEndModel;
}

// The bits in keep survive and the new bits are added. Cells off the map are skipped, so a span
// may reach over the edge.
void setCellBits(int x, int z, uint32_t bits, uint32_t keep) {
    if (isInsideRouteMap(x, z))
        attributeMap::setCell(x, z, bits, keep);
}

} // namespace

// GS_WORK has no row: a standing bridge, and one that has finished collapsing, have no handler of
// their own here.
const commandObj::stateHandler bridge::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&bridge::repairState), GS_UNDER_BRIDGE_REPAIR},
    {static_cast<int (commandObj::*)()>(&bridge::dyingState), GS_DYING},
    {static_cast<int (commandObj::*)()>(&bridge::dieState), GS_DIE}};

// A NaN gives -1, which isInsideRouteMap() rejects. The clamp keeps the conversion to int within
// range, and floor puts -0.5 in cell -1 instead of 0.
int mapCell(float coordinate) {
    if (!(coordinate == coordinate))
        return -1;
    return int(std::floor(std::clamp(coordinate, -1.0e6f, 1.0e6f)));
}

bool isInsideRouteMap(int column, int row) {
    const int side = attributeMap::getSide();
    return column >= 0 && row >= 0 && column < side && row < side;
}

// ---- construction and the saved form -----------------------------------------------------------

bridge::bridge(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    firstEnd = objpos();
    secondEnd = objpos();
    buildingFrame::startWork(*this, at);
    // The middle of the span is kept apart, since layout() moves the object to its first end and
    // the pass after loading needs the middle again.
    placement = at;
    segments[0].node = node;
    segments[0].position[0] = at.x;
    segments[0].position[1] = at.y;
    segments[0].position[2] = at.z;
}

// The deck bits are cleared first, while the records still give the segment positions. The map
// entries must go too, as they lie inside this object and the object map would keep pointing at
// them.
bridge::~bridge() {
    if (dyn)
        return;
    for (int i = 0; i < segmentCount; ++i) {
        const objpos p = segmentPosition(i);
        const int c = mapCell(p.x), r = mapCell(p.z);
        for (const auto& [x, z] : {std::pair{c, r}, {c - 1, r}, {c - 1, r - 1}, {c, r - 1}})
            setCellBits(x, z, 0, ~(kDeckCell | kMiddleDeck | kEndDeck));
    }
    for (segmentRecord& s : segments)
        if (theObjectMap && s.entry.cell)
            theObjectMap->removeEntry(&s.entry);
    // Record 0 is the bridge's own node, which the drawn object gives back.
    for (int i = 1; i < kRecords; ++i)
        releaseNode(segments[i].node);
}

// The segment records are not saved: length, direction and placement are enough for
// relayoutAfterLoad() to build them again. The order of the fields is the saved form.
void bridge::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    archive.serialize(segmentCount, loading);
    archive.serialize(alongX, loading);
    archive.serialize(firstEnd, loading);
    archive.serialize(secondEnd, loading);
    archive.serialize(bridgeIndex, loading);
    archive.serialize(repairIndex, loading);
    archive.serialize(lastHealth, loading);
    archive.serialize(healthPerSegment, loading);
    archive.serialize(repairer, loading);
    archive.serialize(lastRepairer, loading);
    archive.serialize(collapsePending, loading);
    archive.serialize(broken, loading);
    archive.serialize(collapseTimer, loading);
    archive.serialize(length, loading);
    archive.serialize(placement, loading);
    if (!loading || archive.isFailed())
        return;
    if (segmentCount < 0 || segmentCount > kMaxSegments)
        archive.fail("bridge: %d segments", int(segmentCount));
    // The records start empty; the post-load pass lays the span out again.
    segmentCount = std::clamp(segmentCount, 0, kMaxSegments);
    for (int i = 1; i < kRecords; ++i)
        segments[i] = segmentRecord();
    segments[0].node = node;
}

// ---- layout --------------------------------------------------------------------------------

objpos bridge::segmentPosition(int index) const {
    // The index is not checked here; getSegmentPosition() is the checked way in from outside.
    const float* p = segments[index].position;
    return objpos(p[0], p[1], p[2]);
}

// Gives null without an engine, so callers must test the result; the span's positions and map
// cells do not depend on it.
oxCNode* bridge::makeSegmentModel(int key, const objpos& at) {
    if (!the3dEngine)
        return nullptr;
    return the3dEngine->createModel(at.x, at.y, at.z, key, oxCColour(255, 255, 255, 255));
}

// The caller's pointer is cleared on each path, so releasing the same record twice does no harm.
// Without an engine the pointer is just dropped.
void bridge::releaseNode(oxCNode*& n) {
    if (!n)
        return;
    // A broken segment hangs under its debris, which goes back with it.
    if (oxCNode* parent = n->getParent(); parent && parent->getNodeType() == OX_NODE_TYPE_EXPLODER)
        if (the3dEngine) {
            // The parent was fetched beforehand, because the segment cannot be asked for it once
            // it is freed.
            the3dEngine->freeModel(n, 0);
            the3dEngine->freeModel(parent, 0);
            n = nullptr;
            return;
        }
    if (the3dEngine)
        the3dEngine->freeModel(n, 0);
    n = nullptr;
}

void bridge::markTerrainUnder(oxCNode* n) {
    oxCMap* map = the3dEngine ? the3dEngine->map : nullptr;
    if (!map || !n)
        return;
    const oxCBox3d box = n->getGlobalBoundingBox(false);
    const float sx = the3dEngine->mapScale.x > 0.0f ? the3dEngine->mapScale.x : 1.0f;
    const float sz = the3dEngine->mapScale.z > 0.0f ? the3dEngine->mapScale.z : 1.0f;
    // Points of the terrain grid (at most 256 a side) under the box.
    const auto point = [](float v, bool up) {
        // Negating twice turns the floor into a ceiling, so the box is widened to whole grid
        // points: 7.2 gives 7 as a lower bound and 8 as an upper one.
        return std::clamp(up ? -mapCell(-v) : mapCell(v), 0, attributeMap::kGridSide);
    };
    const int x0 = point(box.getMin().x / sx, false), x1 = point(box.getMax().x / sx, true);
    const int z0 = point(box.getMin().z / sz, false), z1 = point(box.getMax().z / sz, true);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            map->setPointFlag(x, z, OX_MAP_POINT_FULL_DETAIL);
}

// Lays the whole span out from its middle and returns the length used. It can be called again: the
// earlier nodes and map entries are taken back first. A span that starts broken is still built
// standing, and its collapse is left pending for update() or collapseQuietly().
int32_t bridge::layout(int32_t newLength, bool x, bool startBroken) {
    const int32_t used = std::clamp(newLength, kMinLength, kMaxLength);
    if (used != newLength)
        trace("bridge::layout() - length %d laid out as %d", int(newLength), int(used));
    length = used;
    if (startBroken) {
        health = 0.0f;
        collapsePending = 1;
        setState(GS_UNDER_BRIDGE_REPAIR, __FILE__, __LINE__);
    } else {
        collapsePending = 0;
    }
    lastHealth = health;
    broken = 0;
    // Integer division, so an odd length loses its extra unit: 66 and 67 both give 32 segments.
    segmentCount = (used - 2) / 2;
    alongX = x ? 1 : 0;

    // Records of an earlier layout go.
    for (segmentRecord& s : segments)
        if (theObjectMap && s.entry.cell)
            theObjectMap->removeEntry(&s.entry);
    // The map entries were taken out above, before the records holding them are overwritten.
    // Record 0 is passed over because its node belongs to the bridge itself.
    for (int i = 1; i < kRecords; ++i) {
        releaseNode(segments[i].node);
        segments[i] = segmentRecord();
    }

    // Distance from the middle to the first end. With 32 segments and the middle at x 120 it is
    // 30, so the first segment stands at 90 and the last at 90 + 2 * 31 = 152.
    const float d = float(segmentCount - 2);
    if (node) {
        node->clearOption(kAlignAndGround);
        setSegmentNumber(node, 1);
        nodeUtil::setTreeOption100000(node, true);
        nodeUtil::setShadowModes(node, 0, 0);
        if (x)
            node->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
    }
    // The height is taken 1.5 beyond the first end, on the bank: for a first end at 90 that is
    // 88.5. The whole deck then lies level at this height.
    const float sampleX = x ? position.x - (d + 1.5f) : position.x;
    const float sampleZ = x ? position.z : position.z - (d + 1.5f);
    if (the3dEngine)
        position.y = the3dEngine->getGroundHeight(sampleX, sampleZ);
    const objpos axis = x ? objpos(1.0f, 0.0f, 0.0f) : objpos(0.0f, 0.0f, 1.0f);
    firstEnd = objpos(position.x - axis.x * d, position.y, position.z - axis.z * d);
    secondEnd = objpos(position.x + axis.x * d, position.y, position.z + axis.z * d);
    // Both ends had to be worked out before this, because they are measured from the position that
    // is now replaced.
    setPositionFrom(firstEnd);
    if (node) {
        node->setOption(OX_NODE_BRIDGE);
        node->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
    }
    segments[0].node = node;
    segments[0].position[0] = firstEnd.x;
    segments[0].position[1] = firstEnd.y;
    segments[0].position[2] = firstEnd.z;
    markTerrainUnder(node);

    // The remaining segments face the other way from the first: along x it is turned to 90 degrees
    // and they to -90.
    const oxCVector3d turn = x ? oxCVector3d(0.0f, -90.0f, 0.0f) : oxCVector3d(0.0f, 180.0f, 0.0f);
    for (int i = 1; i < segmentCount; ++i) {
        const float along = kSegmentStep * float(i);
        const objpos at(firstEnd.x + axis.x * along, firstEnd.y, firstEnd.z + axis.z * along);
        segmentRecord& s = segments[i];
        s.position[0] = at.x;
        s.position[1] = at.y;
        s.position[2] = at.z;
        const bool last = i == segmentCount - 1;
        oxCNode* n = makeSegmentModel(last ? kEndModel : kMiddleModel, at);
        s.node = n;
        // The position is already stored, so a segment without a model still counts for the map
        // cells and the end zones.
        if (!n)
            continue;
        n->clearOption(kAlignAndGround);
        n->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
        n->setRotation(turn, OX_TRANSFORM_SET);
        nodeUtil::setTreeOption100000(n, true);
        n->setOption(OX_NODE_BRIDGE);
        if (node)
            n->setData(node->getData(0), 0);
        setSegmentNumber(n, i + 1);
        nodeUtil::setShadowModes(n, 0, 0);
        if (last) {
            n->setOption(kPickedAndInfo);
            if (node) {
                n->setCollisionObjectMask(node->getCollisionObjectMask());
                n->setCollisionTargetMask(node->getCollisionTargetMask());
            }
            markTerrainUnder(n);
        } else {
            n->clearOption(kPickedAndInfo);
        }
    }
    // The far end gets an entry of its own, so that the object map knows the bridge at both banks.
    // Its tag is the segment index. A single segment has no far end to enter.
    if (segmentCount > 1 && theObjectMap) {
        ObjectMapEntry& far = segments[segmentCount - 1].entry;
        far.object = this;
        far.tag = segmentCount - 1;
        far.category = mapEntry.category;
        const objpos at = segmentPosition(segmentCount - 1);
        theObjectMap->addEntry(&far, at.x, at.z);
    }
    if (theObjectMap && mapEntry.cell)
        theObjectMap->move(this);
    setMapAttributes(true);
    readEndZones();
    return used;
}

// Needs the segment positions, so layout() calls it last. It ties the ground zones at the two
// banks to this bridge's handle.
void bridge::readEndZones() {
    if (segmentCount < 1)
        return;
    const objpos a = segmentPosition(0), b = segmentPosition(segmentCount - 1);
    const int ac = mapCell(a.x), ar = mapCell(a.z), bc = mapCell(b.x), br = mapCell(b.z);
    // The cells just beyond the deck at each end.
    endZones[0] = alongX ? attributeMap::getZone(ac - 2, ar) : attributeMap::getZone(ac, ar - 2);
    // A segment covers the cells c - 1 and c, so the first cell beyond is c - 2 at the near end
    // but c + 1 at the far end. With ends at 90 and 152 these are cells 88 and 153.
    endZones[1] = alongX ? attributeMap::getZone(bc + 1, br) : attributeMap::getZone(bc, br + 1);
    for (int32_t zone : endZones)
        if (zone > 0 && zone < attributeMap::zones.count && attributeMap::zones[zone])
            attributeMap::zones[zone]->bridgeEnd = 1;
    attributeMap::addBridgeZone(handleRecord.handle, int16_t(endZones[0]), int16_t(endZones[1]));
}

// A position lies on a cell corner, so each segment covers four cells: at 90, 60 these are columns
// 89 and 90 in rows 59 and 60. Closing the deck keeps the deck bit and takes away the middle and
// end bits; opening it puts them back.
void bridge::setMapAttributes(bool passable) {
    for (int i = 0; i < segmentCount; ++i) {
        const objpos p = segmentPosition(i);
        const int c = mapCell(p.x), r = mapCell(p.z);
        const bool end = i == 0 || i == segmentCount - 1;
        for (const auto& [x, z] : {std::pair{c, r}, {c - 1, r}, {c - 1, r - 1}, {c, r - 1}}) {
            if (passable)
                setCellBits(x, z, kDeckCell | (end ? kEndDeck : kMiddleDeck), ~0u);
            else
                setCellBits(x, z, kDeckCell, ~(kMiddleDeck | kEndDeck));
        }
        if (!passable || !end)
            continue;
        // The sides of the ends: nothing drives onto the deck from beside it.
        if (alongX) {
            // With the end at 90, 60 this blocks columns 89 and 90 in rows 58 and 61, right beside
            // deck rows 59 and 60.
            for (int x : {c, c - 1})
                for (int z : {r - 2, r + 1})
                    setCellBits(x, z, attributeMap::kBlocked, ~0u);
        } else {
            for (int x : {c - 2, c + 1})
                for (int z : {r, r - 1})
                    setCellBits(x, z, attributeMap::kBlocked, ~0u);
        }
    }
}

// The position must return to the middle first, or layout() would measure from the first end and
// shift the span. No health lays it out as broken. True means that a collapse is pending or a
// repair was under way.
bool bridge::relayoutAfterLoad() {
    position = placement;
    setPositionFrom(placement);
    layout(length, alongX != 0, health == 0.0f);
    return collapsePending != 0 || state == GS_UNDER_BRIDGE_REPAIR;
}

// ---- the segments --------------------------------------------------------------------------

oxCNode* bridge::getSegmentNode(int32_t index) const {
    // The limit is the number of records, not of segments, so the two kept records behind the deck
    // can be reached too.
    if (index < 0 || index >= kRecords)
        return nullptr;
    return index == 0 ? node : segments[index].node;
}

oxCNode* bridge::getSegmentNode(commandObj* object, int32_t index) {
    const auto* span = dynamic_cast<const bridge*>(object);
    return span ? span->getSegmentNode(index) : nullptr;
}

// On false the output is left untouched: the object is no bridge or the index lies outside the
// present span.
bool bridge::getSegmentPosition(const game_object* object, int32_t index, objpos& out) {
    const auto* span = dynamic_cast<const bridge*>(object);
    if (!span || index < 0 || index >= span->segmentCount)
        return false;
    out = span->segmentPosition(index);
    return true;
}

int32_t bridge::getRepairPoint(commandObj* object, objpos& out) {
    const auto* span = dynamic_cast<const bridge*>(object);
    if (!span || !getSegmentPosition(span, span->bridgeIndex, out))
        return -1;
    return span->bridgeIndex;
}

bool bridge::isBrokenModel(int index) const {
    return isBrokenKey(modelKey(getSegmentNode(index)));
}

// breakSegment() hangs a broken segment under its exploder, so the parent's type tells whether
// there is debris.
oxCNode* bridge::debrisOf(int index) const {
    oxCNode* n = getSegmentNode(index);
    oxCNode* parent = n ? n->getParent() : nullptr;
    return parent && parent->getNodeType() == OX_NODE_TYPE_EXPLODER ? parent : nullptr;
}

// Swaps one segment for its broken model under a debris exploder. The new models are made before
// the old node goes, because its rotation and user word 0 are copied from it.
void bridge::breakSegment(int index, bool detonate) {
    const bool end = index == 0 || index == segmentCount - 1;
    const objpos at = segmentPosition(index);
    oxCNode* old = getSegmentNode(index);
    oxCNode* broke = makeSegmentModel(end ? kBrokenEndModel : kBrokenMiddleModel, at);
    oxCNode* debris = makeSegmentModel(kDebrisModel, at);
    if (broke) {
        broke->clearOption(kAlignAndGround);
        if (old) {
            broke->setRotation(old->getRotation(), OX_TRANSFORM_SET);
            broke->setData(old->getData(0), 0);
        }
        setSegmentNumber(broke, index + 1);
    }
    if (debris && broke && debris->getNodeType() == OX_NODE_TYPE_EXPLODER) {
        auto* exploder = static_cast<oxCExploder*>(debris);
        // The broken model now hangs under the debris, which already stands at the segment's
        // place, so its own offset must be zero.
        broke->relink(debris);
        broke->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        exploder->setFragmentation(1);
        // A fixed seed for each segment, taken from its index and not from a random draw.
        exploder->setSeed(index + 1);
        exploder->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
        if (detonate)
            exploder->detonate();
        else
            exploder->setOption(OX_NODE_HIDDEN);
    } else if (debris) {
        // Without its debris the broken model stands alone.
        the3dEngine->freeModel(debris, 0);
    }
    if (index == 0) {
        // The bridge's own node becomes the broken end; the old one goes back to the pool.
        if (broke)
            setNode(broke);
        // Without a broken model the bridge keeps its old node; the next test then frees nothing.
        segments[0].node = node;
        if (old && old != node)
            the3dEngine->freeModel(old, 0);
    } else {
        releaseNode(segments[index].node);
        segments[index].node = broke;
    }
}

// Segments without debris count as settled.
bool bridge::debrisSettled() const {
    for (int i = 0; i < segmentCount; ++i)
        if (oxCNode* d = debrisOf(i))
            if (static_cast<oxCExploder*>(d)->getActiveFragments() > 0)
                return false;
    return true;
}

// Called again and again until it returns true, which means that all segments are down and the
// debris has come to rest. A normal call breaks at most one segment; a quiet or pending collapse
// takes them all in one call without detonating them.
bool bridge::collapse(bool quiet) {
    const bool allAtOnce = quiet || collapsePending != 0;
    const bool fromFarEnd = lastRepairer != -1;
    // Broken segments are passed over, so each call finds the next standing one. A last repairer
    // other than -1 makes the collapse run from the far end: with 32 segments, 31 goes first and 0
    // last.
    for (int k = 0; k < segmentCount; ++k) {
        const int i = fromFarEnd ? segmentCount - 1 - k : k;
        if (isBrokenModel(i))
            continue;
        // Holds back the next break until the timer started by the previous one has ticked.
        if (!allAtOnce && collapseTimer.isRunning() && !collapseTimer.hasTicked())
            return false;
        const bool last = i == segmentCount - 1 && i != 0;
        const bool end = i == 0 || last;
        breakSegment(i, !allAtOnce);
        if (end && !quiet)
            applySplashDamage(nullptr, this, segmentPosition(i), kEndBlastRadius, 1.0f, 0.0f,
                              kEndBlastDamage);
        // The whole deck closes together with segment 0: at the first break when going from the
        // near end, at the last one when going from the far end.
        if (i == 0) {
            broken = 1;
            setMapAttributes(false);
        }
        if (last && !allAtOnce)
            playSfxForObject(kEndBreakSound, this, true);
        if (!last && !allAtOnce) {
            collapseTimer.clear();
            collapseTimer.start(kBreakInterval);
        }
        if (!allAtOnce)
            return false;
    }
    // Reached once nothing is left standing; dieState() keeps waiting here while fragments are
    // still moving.
    if (!debrisSettled())
        return false;
    lastHealth = 0.0f;
    return true;
}

// The result of the collapse is not waited for, so the broken mark and the last health are set
// here in any case. No splash damage and no sound.
void bridge::collapseQuietly() {
    collapse(true);
    broken = 1;
    lastHealth = 0.0f;
}

// ---- the update ------------------------------------------------------------------------------

int bridge::update() {
    if (state == GS_DIE && burn) {
        burn->putOut();
        delete burn;
        burn = nullptr;
    }
    for (int16_t& seen : perPlayer)
        seen = kSeen;
    // Done before the states run, so that repairState() finds the deck already down. The flag is
    // cleared afterwards because collapse() reads it to break everything at once.
    if (collapsePending) {
        collapse(false);
        collapsePending = 0;
    }
    const int result = buildingFrame::update(*this, kStates, kStateCount);
    lastHealth = health;
    return result;
}

int bridge::dyingState() {
    setState(GS_DIE, __FILE__, __LINE__);
    return 0;
}

int bridge::dieState() {
    // Stays in this state over many updates. Once collapsed, the bridge returns to GS_WORK with no
    // health and is not removed, so it can still be repaired.
    if (!collapse(false))
        return 0;
    health = 0.0f;
    setState(GS_WORK, __FILE__, __LINE__);
    return 0;
}

// The repairer's segment decides from which end the bridge falls. It is not taken over during a
// collapse or a repair, so the direction cannot turn round halfway.
void bridge::kill(int32_t cause) {
    die(cause);
    if (state != GS_DIE && state != GS_UNDER_BRIDGE_REPAIR)
        lastRepairer = repairer;
}

void bridge::panelOrder(int kind, int code, int arg, bool alt, int index) {
    commandObj::panelOrder(kind, code, arg, alt, index);
}

void bridge::setBridgeLink(int x, int y, int depth, int) {
    linkX = int16_t(x);
    linkY = int16_t(y);
    linkDepth = depth;
    linkPresent = true;
}

// Takes the number counted from 1 that the nodes carry: number 1 is index 0. Number 0 becomes -1,
// for which getRepairPoint() finds no segment.
void bridge::setBridgeIndex(int index) {
    bridgeIndex = index - 1;
}

void bridge::setBridgeRepairer(int32_t segment) {
    repairer = segment;
}

// ---- the repair --------------------------------------------------------------------------------

void bridge::restartRepair() {
    // Puts a new, still invisible deck in place of the broken one; fadeRepair() then brings it in
    // as the health rises.
    repairIndex = bridgeIndex;
    healthPerSegment = segmentCount > 0 ? getMaxHealth() / float(segmentCount) : 0.0f;
    // The broken ends move into the two kept records, where they fade out while the new deck
    // fades in.
    const int keptA = segmentCount, keptB = segmentCount + 1, lastIndex = segmentCount - 1;
    releaseNode(segments[keptA].node);
    releaseNode(segments[keptB].node);
    segments[keptA].node = node;
    if (lastIndex > 0) {
        segments[keptB].node = segments[lastIndex].node;
        // The node now belongs to the kept record; left here as well, it would be released twice.
        segments[lastIndex].node = nullptr;
    }
    for (int i = 0; i < segmentCount; ++i) {
        const bool end = i == 0 || i == lastIndex;
        oxCNode* old = i == 0 ? segments[keptA].node
                       : end  ? segments[keptB].node
                              : segments[i].node;
        objpos at = segmentPosition(i);
        at.y = position.y;
        oxCNode* n = makeSegmentModel(end ? kEndModel : kMiddleModel, at);
        if (n) {
            if (old) {
                n->setRotation(old->getRotation(), OX_TRANSFORM_SET);
                n->setData(old->getData(0), 0);
                n->setCollisionObjectMask(old->getCollisionObjectMask());
                n->setCollisionTargetMask(old->getCollisionTargetMask());
            }
            setSegmentNumber(n, i + 1);
            n->setOption(kPickedAndInfo | OX_NODE_BRIDGE);
            n->clearOption(kAlignAndGround | OX_NODE_HIDDEN);
            nodeUtil::setTreeOption100000(n, true);
            // Starts fully transparent.
            nodeUtil::setTreeAlpha(n, false, 0.0f);
        }
        if (i == 0) {
            setNode(n);
            segments[0].node = n;
        } else {
            // The broken ends live on in the kept records, so just the middle segments are
            // released, after their rotation and user word have been copied.
            if (!end)
                releaseNode(segments[i].node);
            segments[i].node = n;
        }
    }
}

// The health share drives both decks. At 25 of 100 the new deck has alpha 0.25, while the old ends
// have 0.75 and are scaled to 1.05. A maximum of zero counts as fully repaired.
void bridge::fadeRepair() {
    const float armour = getMaxHealth();
    const float ratio = armour > 0.0f ? std::clamp(health / armour, 0.0f, 1.0f) : 1.0f;
    for (int kept : {segmentCount, segmentCount + 1})
        if (oxCNode* n = segments[kept].node) {
            nodeUtil::setTreeAlpha(n, false, 1.0f - ratio);
            const float grow = 1.0f + 0.2f * ratio;
            n->setScale(oxCVector3d(grow, grow, grow), OX_TRANSFORM_SET);
        }
    for (int i = 0; i < segmentCount; ++i)
        if (oxCNode* n = getSegmentNode(i)) {
            nodeUtil::setTreeAlpha(n, false, ratio);
            if (i == 0 || i == segmentCount - 1)
                nodeUtil::setShadowModes(n, 0, 0);
        }
}

// Opens the deck in the map again, gives the new segments their normal alpha back and releases the
// faded ends. Leaving for GS_WORK keeps this from running a second time.
void bridge::finishRepair() {
    broken = 0;
    setMapAttributes(true);
    playSfxForObject(kRepairedSound, this, true);
    for (int i = 0; i < segmentCount; ++i)
        if (oxCNode* n = getSegmentNode(i)) {
            nodeUtil::restoreTreeAlpha(n, false);
            nodeUtil::setShadowModes(n, 0, 0);
        }
    releaseNode(segments[segmentCount].node);
    releaseNode(segments[segmentCount + 1].node);
    setState(GS_WORK, __FILE__, __LINE__);
    // Computer players may hold transport requests tied to this bridge's handle; these are dropped
    // now that the deck is open again.
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        if (p && p->isComputer())
            if (aiTransportManager* transport = findTransportManager(p))
                transport->dropRequestsWithPath(handleRecord.handle);
    }
}

int bridge::repairState() {
    // The first update with health while the deck is down brings the new deck.
    if (isBrokenModel(0)) {
        // Happens once per repair, because the new first segment no longer has a broken model.
        // With no health the bridge just waits, and the fading begins at the next update.
        if (broken && health > 0.0f)
            restartRepair();
        return 0;
    }
    if (health < getMaxHealth())
        fadeRepair();
    else
        finishRepair();
    return 0;
}

// ---- the level loader's and the post-load pass' forms -------------------------------------------

void buildBridgeSpan(commandObj* object, int32_t spanLength, bool orientation, bool extra) {
    // The flag is turned round: true lays the span along z, false along x. Objects that are no
    // bridge are ignored.
    if (auto* span = dynamic_cast<bridge*>(object))
        span->layout(spanLength, !orientation, extra);
}

// More than a query: it lays the span out again before answering. An object that is no bridge
// gives 0.
int32_t getBridgeState(commandObj* object) {
    auto* span = dynamic_cast<bridge*>(object);
    return span && span->relayoutAfterLoad() ? 1 : 0;
}

void setUpBridge(commandObj* object) {
    if (auto* span = dynamic_cast<bridge*>(object))
        span->collapseQuietly();
}
