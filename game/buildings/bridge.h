// bridge: a straight chain of deck segments across water that units drive over. It writes its
// deck into the level attribute map for the route search, files its far end in the object map
// as a second entry, joins the map zones at its two ends, and is seen by every player. Killed,
// it does not go: its segments collapse one after another and the deck leaves the map; any
// player's construction robot can repair it, the segments fading back in as health returns.
#pragma once

#include "shell/timers.h"
#include "world/building.h"
#include "world/objectmap.h"

#include <cstdint>

class oxCNode;

class bridge : public building {
  public:
    static constexpr int32_t kType = 43;
    // Segment records: the segments of the longest bridge and two kept during a repair.
    static constexpr int kRecords = 34;
    static constexpr int kMaxSegments = 32;
    // Lengths in map cells a bridge is laid out with (a longer one would not fit the records).
    static constexpr int32_t kMinLength = 6;
    static constexpr int32_t kMaxLength = 66;
    // Model keys: the end segment (the bridge's own), a middle segment, their broken forms and
    // the debris exploder a breaking segment hangs under.
    static constexpr int kEndModel = 43;
    static constexpr int kMiddleModel = 244;
    static constexpr int kBrokenMiddleModel = 245;
    static constexpr int kBrokenEndModel = 246;
    static constexpr int kDebrisModel = 170;
    // Attribute-map bits of the deck.
    static constexpr uint32_t kDeckCell = 0x10;
    static constexpr uint32_t kMiddleDeck = 0x04;
    static constexpr uint32_t kEndDeck = 0x08;

    struct segmentRecord {
        oxCNode* node = nullptr;
        float position[3] = {1.0f, 1.0f, 1.0f};
        // The last segment's own entry in the object map (tag: its index).
        ObjectMapEntry entry;
    };

    // For the archive only.
    bridge() = default;
    bridge(const objpos& at, player* newOwner);
    // Not when the archive deletes it: the deck leaves the map and the segments' nodes go back.
    ~bridge() override;

    // The fields after the building part; the segments are laid out again after loading.
    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    // The kill of a bridge with a segment recorded as hit collapses from the far end.
    void kill(int32_t cause) override;
    // The command object's panel: no building orders.
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    // Where the pointer rests on the bridge's picture (not saved).
    void setBridgeLink(int x, int y, int depth, int segment) override;
    // The segment the pointer picked (a segment number, 1 for the first): the repair point.
    void setBridgeIndex(int index) override;
    // The segment number a shot or blast hit.
    void setBridgeRepairer(int32_t segment) override;

    // Builds the chain for a length in map cells along x or the depth axis; a broken bridge
    // starts under repair with no health and collapses at its first update. The length is
    // clamped into 6..66; the length used is returned.
    int32_t layout(int32_t length, bool alongX, bool broken);
    // After loading: back at the placement point and laid out again with the saved length,
    // broken when the health is exactly 0. True when it must collapse quietly once the
    // terrain has its decks again (a collapse pending, or under repair).
    bool relayoutAfterLoad();
    // Every segment breaks at once without effects; the bridge is broken.
    void collapseQuietly();
    // Writes the deck into the attribute map: passable (deck bits, blocked sides at the ends)
    // or not (the deck bits only).
    void setMapAttributes(bool passable);

    oxCNode* getSegmentNode(int32_t index) const;
    int32_t getSegmentCount() const { return segmentCount; }
    int32_t getEndZoneA() const { return endZones[0]; }
    int32_t getEndZoneB() const { return endZones[1]; }
    bool isBroken() const { return broken != 0; }

    // ---- The callers' forms ----
    // The node of the bridge's segment of the index; null for no bridge or no such segment.
    static oxCNode* getSegmentNode(commandObj* object, int32_t index);
    // The position of the bridge's segment of the index; false when there is none.
    static bool getSegmentPosition(const game_object* object, int32_t index, objpos& out);
    // The segment the pointer picked as the repair point: its index (-1 for none) and its
    // position in out.
    static int32_t getRepairPoint(commandObj* object, objpos& out);

    // GS_DIE: one step of the collapse; once done the bridge works again, broken.
    int dieState();
    // GS_DYING: a bridge's death is its collapse.
    int dyingState();
    // GS_UNDER_BRIDGE_REPAIR: fresh segments fade in as health returns.
    int repairState();
    // One step of the collapse; true once every segment is broken and the debris has settled.
    bool collapse(bool quiet);

    // ---- Fields, saved in this order ----
    int32_t segmentCount = 0;
    uint8_t alongX = 0;
    objpos firstEnd;
    objpos secondEnd;
    // The repair point (a segment index, -1 for none) and its copy taken when a repair starts.
    int32_t bridgeIndex = -1;
    int32_t repairIndex = -1;
    float lastHealth = 0.0f;
    float healthPerSegment = 0.0f;
    // The segment number last hit (-1 none) and the one recorded when the bridge was killed.
    int32_t repairer = -1;
    int32_t lastRepairer = -1;
    uint8_t collapsePending = 0;
    uint8_t broken = 0;
    tiCPeriodicTimer collapseTimer;
    int32_t length = 0;
    objpos placement;

    // ---- Not saved ----
    segmentRecord segments[kRecords];
    int32_t endZones[2] = {};
    int16_t linkX = 0;
    int16_t linkY = 0;
    int32_t linkDepth = 0;
    bool linkPresent = false;

    static constexpr int kStateCount = 3;
    static const stateHandler kStates[kStateCount];

  private:
    // The record's node, made of the model key at the record's position (or none).
    oxCNode* makeSegmentModel(int key, const objpos& at);
    void releaseNode(oxCNode*& node);
    // A broken segment's model under its debris exploder.
    void breakSegment(int index, bool detonate);
    bool isBrokenModel(int index) const;
    bool debrisSettled() const;
    void readEndZones();
    void markTerrainUnder(oxCNode* node);
    void restartRepair();
    void fadeRepair();
    void finishRepair();
    objpos segmentPosition(int index) const;
    oxCNode* debrisOf(int index) const;
};

// ---- The level loader's and the post-load pass' forms ----
// A Bridge object lays out its span (length in cells, orientation: along the depth axis when
// set; broken).
void buildBridgeSpan(commandObj* bridge, int32_t length, bool orientation, bool extra);
// A loaded Bridge laid out again: 1 when it waits to collapse quietly once the terrain has its
// decks again, else 0.
int32_t getBridgeState(commandObj* bridge);
// The quiet collapse of a Bridge that getBridgeState answered 1 for.
void setUpBridge(commandObj* bridge);

// Whether the cell lies in the route map (0 <= column, row < the route map's side).
bool isInsideRouteMap(int column, int row);
// The cell (column or row) of a world coordinate, its whole part; a coordinate far off every map
// (or not a number) gives a cell off the map, never an overflow.
int mapCell(float coordinate);
