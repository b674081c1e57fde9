// wall: one piece of a wall line laid between two posts (usually wall towers). A piece blocks
// its cells of the attribute map, knows its two neighbours by handle, shows its damage by
// swapping models, can be split into a gate and be rebuilt in place into another building.
// Beside it the laying of a line (buildWallBetween) and the cell marks that pieces, gates,
// towers and footprints share.
#pragma once

#include "world/building.h"

#include <cstdint>

class oxCNode;
class oxCVector3d;

class wall : public building {
  public:
    static constexpr int32_t kType = 41;
    static constexpr int32_t kGateType = 42;
    static constexpr int32_t kTowerType = 39;
    // The attribute map's wall bit beside the structure bit.
    static constexpr uint32_t kWallCell = 0x10000000u;
    // Model keys: the intact piece, the end of a line, the damage stages up to the worst.
    static constexpr int kIntactModel = 41;
    static constexpr int kLineEndModel = 238;
    static constexpr int kWorstModel = 243;
    // A piece's and a gate's node: its width and height scale (the length is the line's).
    static constexpr float kAcrossScale = 0.375f;
    static constexpr float kHeightScale = 1.5f;

    // For the archive only.
    wall() = default;
    wall(const objpos& at, player* newOwner);
    // Not when the archive deletes it: its cells are cleared and the buildings around mark
    // theirs again.
    ~wall() override;

    // The neighbours, two words nothing sets and the node's scale after the building part.
    void serialize(poCArchive& archive, bool loading) override;
    // The node set-up again.
    void restoreAfterLoad() override;
    int update() override;
    // Picked only near its middle: the drawn rectangle's middle third.
    void getScreenRect(rect& out) override;
    // The panel's split into a gate (kind 1, type 42) goes out as an order message; anything
    // else is the command object's.
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    // Rebuilding in place: the ordered building stands where the piece stood, which goes.
    void processManufacture() override;

    int32_t getPreviousWall() const { return neighbourA; }
    int32_t getLinkedWall() const { return neighbourB; }
    void setPreviousWall(int32_t handle) { neighbourA = handle; }
    void setLinkedWall(int32_t handle) { neighbourB = handle; }

    // The model key the piece's health shows (the line's end while intact beside a lost
    // neighbour).
    int damageModelKey();

    // ---- The wall operations the level loader, the order messages and the shots use ----
    // The piece after this one along its line (its neighbour B); null at the end or for an
    // object that is no piece.
    static commandObj* nextPiece(commandObj* piece);
    // Replaces the piece by an object of the type at its place and heading, linked to the
    // piece's neighbours in its stead; the piece dies at once.
    static void convertTo(commandObj* piece, int32_t type);
    // Whether the point lies on the piece (or gate): inside its footprint rectangle turned by
    // its heading, a quarter unit wider and 0.15 longer than its node's scale.
    static bool containsPoint(commandObj* piece, const oxCVector3d& point);
    // The cells of a piece at the position with the heading (whole degrees): three along the
    // heading's line, with the four around the middle for a diagonal; set marks them structure
    // and wall cells, clear takes both marks off.
    static void markCells(bool set, const objpos& position, float heading);
    // After a piece, gate or tower at the position went: the buildings within 3 of it (but the
    // one removed) mark their cells again.
    static void remarkNeighbours(const objpos& position, commandObj* removed);
    static bool isCellFree(int column, int row);
    static bool cellHasStructure(int column, int row);

    // ---- Fields, saved in this order after the building part ----
    int32_t neighbourA = 0;
    int32_t neighbourB = 0;
    int32_t spareWords[2] = {};
    float nodeScale[3] = {kAcrossScale, kHeightScale, 1.0f};

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];

  private:
    void showDamage();
};

// Lays a wall line of the owner's pieces between two posts (from post 2 to post 1, unless post
// 2 lies at or beyond post 1 in both x and depth); the first piece, or null when a post is
// missing or the posts are too close for a piece.
commandObj* buildWallBetween(player* owner, commandObj* post1, commandObj* post2);

// Sets (set) or clears the structure bit of a cell inside the route map, every other bit kept;
// nothing outside.
void setMapCellStructureBit(int column, int row, bool set);

namespace wallRebuild {
// One step of a wall piece's or tower's rebuild in place: true once it is over (the ordered
// building stands where the old one stood, or could not be made); the caller then ends the
// old one.
bool step(building& old, const char* idleText);
} // namespace wallRebuild

// The node set-up of a piece or gate: drawn as a wall piece, collision set-up, the across and
// height scale.
void setUpWallNode(oxCNode* node);
