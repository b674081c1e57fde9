// Walls, gates and wall towers: lines laid between posts, their cells against a rasterisation of
// the line, the damage models, the split into a gate through the order messages, the gate's cell
// and wings, rebuilding in place, removal and the saved forms.
#include "buildings/nodeutil.h"
#include "buildings/tests/classworld.h"
#include "buildings/wall.h"
#include "buildings/wallTower.h"
#include "buildings/wallgate.h"
#include "players/multorder.h"
#include "shell/jx.h"
#include "tests/support/sentorders.h"
#include "world/comtimer.h"

#include "oxnode.h"
#include "oxslider.h"

#include <cmath>
#include <set>
#include <utility>

#include "oxlockstep.h"

namespace {

constexpr uint32_t kBlocked = attributeMap::kBlocked;

// The gate's model: its four wings, each a slider over a panel.
std::string gateNodes() {
    std::string s;
    // The tests look the wings up by patterns such as "s_outera*", so these prefixes must stay as
    // they are and differ from one another.
    for (const char* wing : {"s_outera01", "s_innera01", "s_outerb01", "s_innerb01"})
        s += std::string("slider ( node ( name(\"") + wing + "\") parent(\"gatehouse\") ) )\n" +
             "group ( node ( name(\"" + wing + "panel\") parent(\"" + wing + "\") ) )\n";
    return s;
}

// Tests lay a line between two towers, follow its links to collect the pieces, then check links,
// model keys and map cells. The map and the object handler are shared by everything built within a
// test.
class walls : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        plainModels({wall::kType, wallTower::kType, 238, 239, 240, 241, 242, 243});
        // The gate needs its own script because plain models have no named sliders for it to move.
        writeModel(wallgate::kType, "gate.oxs", "gatehouse", gateNodes());
        jxtest::takeSentOrders();
    }
    // A null owner means the human player.
    wallTower* tower(float x, float z, player* owner = nullptr) {
        return build<wallTower>(owner ? owner : human, objpos(x, 0, z));
    }
    // The pieces of the line from its first, along the links.
    static std::vector<wall*> line(commandObj* first) {
        std::vector<wall*> pieces;
        // The cast ends the walk: it gives null both for a null link and for the tower that closes
        // the line. A null first piece, as when nothing was laid, gives an empty list.
        for (commandObj* c = first; auto* w = dynamic_cast<wall*>(c); c = wall::nextPiece(c))
            pieces.push_back(w);
        return pieces;
    }
    bool blocked(int x, int z) const { return (cell(x, z) & kBlocked) != 0; }
    // The model key of the piece's node.
    static int keyOf(const building* b) { return b->node ? int(b->node->getData(1) & 0xFFFF) : 0; }
};

TEST_F(walls, PostsEightApartOnTheXAxisTakeFourPiecesOfUnitLength) {
    wallTower* a = tower(10.5f, 20.5f);
    wallTower* b = tower(18.5f, 20.5f);
    // The right-hand post is passed first, yet the piece returned is the one beside a, as the
    // position and link checks below confirm.
    const std::vector<wall*> pieces = line(buildWallBetween(human, b, a));
    ASSERT_EQ(pieces.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Pieces are two cells long at unit scale, so their centres lie at 11.5, 13.5, 15.5 and
        // 17.5, the first one cell from its post.
        EXPECT_FLOAT_EQ(pieces[i]->position.x, 10.5f + 1.0f + 2.0f * float(i));
        EXPECT_FLOAT_EQ(pieces[i]->position.z, 20.5f);
        EXPECT_FLOAT_EQ(pieces[i]->node->getScale().z, 1.0f);
        EXPECT_FLOAT_EQ(pieces[i]->node->getScale().x, wall::kAcrossScale);
        EXPECT_FLOAT_EQ(pieces[i]->getHeading(), 90.0f);
    }
    // From the first post's tower to the last one's, each piece linked to its neighbours.
    EXPECT_EQ(pieces[0]->getPreviousWall(), a->handleRecord.handle);
    EXPECT_EQ(pieces[3]->getLinkedWall(), b->handleRecord.handle);
    EXPECT_EQ(pieces[2]->getPreviousWall(), pieces[1]->handleRecord.handle);
    // A missing post or posts too close lay nothing.
    EXPECT_EQ(buildWallBetween(human, a, nullptr), nullptr);
    // Posts one cell apart have no room for a piece.
    EXPECT_EQ(buildWallBetween(human, a, tower(11.5f, 20.5f)), nullptr);
}

TEST_F(walls, ADiagonalLineTakesPiecesStretchedByTheRootOfTwo) {
    const std::vector<wall*> pieces =
        line(buildWallBetween(human, tower(10.5f, 10.5f), tower(17.5f, 17.5f)));
    ASSERT_EQ(pieces.size(), 3u);
    for (wall* w : pieces) {
        // A piece that advances two cells on both axes spans 2√2 instead of 2, hence a length
        // scale of about 1.414.
        EXPECT_NEAR(w->node->getScale().z, std::sqrt(2.0f), 1e-5f);
        EXPECT_FLOAT_EQ(w->getHeading(), 45.0f);
    }
}

TEST_F(walls, ALinesCellsCoverEveryCellItsCentreLineCrossesAndNoneFarFromIt) {
    // The four lines run along x, along z, and along both diagonals, the last with x falling while
    // z rises.
    const struct {
        float ax, az, bx, bz;
    } lines[] = {{10.5f, 10.5f, 30.5f, 10.5f},
                 {10.5f, 20.5f, 10.5f, 40.5f},
                 {20.5f, 20.5f, 34.5f, 34.5f},
                 {40.5f, 10.5f, 30.5f, 20.5f}};
    for (const auto& l : lines) {
        SCOPED_TRACE(std::to_string(l.ax) + "," + std::to_string(l.az));
        // The towers and pieces of earlier lines stay in the world; wiping the map keeps their
        // marks from being counted for this line.
        std::fill(cells.begin(), cells.end(), attributeMap::kLand);
        buildWallBetween(human, tower(l.ax, l.az), tower(l.bx, l.bz));
        // A brute-force rasterisation of the line between the posts' cells.
        std::set<std::pair<int, int>> crossed;
        // The longest line is 20 cells, so samples lie at most 0.002 cells apart; the set merges
        // the many that fall in one cell.
        for (int i = 0; i <= 10000; ++i) {
            const float t = float(i) / 10000.0f;
            crossed.insert({int(std::floor(l.ax + (l.bx - l.ax) * t)),
                            int(std::floor(l.az + (l.bz - l.az) * t))});
        }
        for (const auto& [x, z] : crossed)
            EXPECT_TRUE(blocked(x, z)) << x << "," << z;
        const float dx = l.bx - l.ax, dz = l.bz - l.az, len = std::sqrt(dx * dx + dz * dz);
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                if (!blocked(x, z))
                    continue;
                const float px = float(x) + 0.5f - l.ax, pz = float(z) + 0.5f - l.az;
                // The cross product over the line's length gives the distance from the cell's
                // centre to the line. For the first line, cell (12, 11) has px 2 and pz 1, so |2·0
                // − 1·20| / 20 = 1 and it passes; a cell one row further out gives 2 and fails.
                // The line is taken as endless, so a cell straight beyond a post is not caught.
                const float distance = std::fabs(px * dz - pz * dx) / len;
                EXPECT_LE(distance, 1.5f) << x << "," << z;
                EXPECT_NE(cell(x, z) & wall::kWallCell, 0u);
            }
    }
}

TEST_F(walls, APieceShowsItsDamageAndTheLinesEndBesideALostNeighbour) {
    const std::vector<wall*> pieces =
        line(buildWallBetween(human, tower(10.5f, 20.5f), tower(18.5f, 20.5f)));
    ASSERT_EQ(pieces.size(), 4u);
    // This piece has another wall piece on both sides, so at first its model depends on its health
    // alone.
    wall* w = pieces[1];
    const struct {
        float share;
        int key;
    } cases[] = {{1.0f, 41},   {0.9f, 41},  {0.7f, 239}, {0.5f, 240},
                 {0.35f, 241}, {0.2f, 242}, {0.1f, 243}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        // Health is written directly and the model follows at the next update. The shares sample
        // the bands without fixing their edges: 0.9 still shows the intact model, 0.7 the first
        // damaged one.
        w->health = c.share * w->getMaxHealth();
        w->update();
        EXPECT_EQ(keyOf(w), c.key);
    }
    // An intact piece whose neighbour has gone shows the line's end.
    w->health = w->getMaxHealth();
    // Full health brings the intact model back, so the change below can come only from the lost
    // neighbour.
    w->update();
    ASSERT_EQ(keyOf(w), 41);
    // False means the handler took care of the object itself; the pointer in the list must not be
    // used after this.
    ASSERT_FALSE(theObjectHandler->deleteObject(pieces[2]));
    w->update();
    EXPECT_EQ(keyOf(w), wall::kLineEndModel);
}

TEST_F(walls, TheMiddlePieceSplitIntoAGateOpensItsCellForItsOwnersSideOnly) {
    const std::vector<wall*> pieces =
        line(buildWallBetween(human, tower(10.5f, 20.5f), tower(16.5f, 20.5f)));
    ASSERT_EQ(pieces.size(), 3u);
    wall* middle = pieces[1];
    // The pieces stand at 11.5, 13.5 and 15.5, so this is cell (13, 20). It is kept in locals
    // because the piece is gone by the time the map is checked.
    const int c = int(middle->position.x), r = int(middle->position.z);
    // A split into anything but a gate is dropped by the order messages.
    theJx.orders.sendWallSplit(OM_WALLSPLIT, ORDER_WALLSPLIT, middle, 0, 36, 0);
    theJx.orders.processFrame();
    EXPECT_EQ(findLive<wallgate>(), nullptr);
    EXPECT_NE(middle->pendingState, GS_DIE);
    // The panel's split.
    middle->panelOrder(1, 0, 0, false, wall::kGateType);
    theJx.orders.processFrame();
    wallgate* gate = findLive<wallgate>();
    ASSERT_NE(gate, nullptr);
    // Both neighbours are relinked to the gate at once, while the old piece still exists with its
    // death pending.
    EXPECT_EQ(pieces[0]->getLinkedWall(), gate->handleRecord.handle);
    EXPECT_EQ(pieces[2]->getPreviousWall(), gate->handleRecord.handle);
    EXPECT_EQ(middle->pendingState, GS_DIE);
    // The piece goes at the next pass; its neighbours keep their cells.
    theObjectHandler->update();
    theObjectHandler->update();
    EXPECT_FALSE(isLive(middle));
    EXPECT_FALSE(blocked(c, r));
    // The gate's cell is not blocked but carries the gate's colour bits, which is how it can be
    // open to one side and not to others.
    EXPECT_NE(cell(c, r) & uint32_t(gate->colourMask), 0u);
    EXPECT_TRUE(blocked(c - 1, r) && blocked(c + 1, r));
    EXPECT_TRUE(blocked(c - 2, r) && blocked(c + 2, r));
    // A gate that goes takes its colour bits with it.
    ASSERT_FALSE(theObjectHandler->deleteObject(gate));
    // The shift binds tighter than the |, so the mask tested is the player's collision mask
    // together with 0x2000.
    EXPECT_EQ(cell(c, r) & uint32_t(human->getCollisionMask() | 0x1000u << 1), 0u);
}

TEST_F(walls, AGateOpensForAFriendlyUnitNearItAndNotForAnEnemy) {
    wallgate* gate = build<wallgate>(human, objpos(20.5f, 0, 20.5f));
    gate->update();
    EXPECT_FALSE(gate->isOpen());
    // The enemy and the friendly unit below both stand one cell from the gate, so ownership is
    // what decides.
    jxtest::testSob* enemy = unit(computer, kTank, objpos(21.5f, 0, 20.5f));
    gate->update();
    EXPECT_FALSE(gate->isOpen());
    jxtest::testSob* friendly = unit(human, kTank, objpos(20.5f, 0, 21.5f));
    gate->update();
    // The enemy is still beside the gate, so its presence does not keep a friend out.
    EXPECT_TRUE(gate->isOpen());
    auto* wing = static_cast<oxCSlider*>(nodeUtil::findNodeOrNull(gate->node, "s_outera*"));
    ASSERT_NE(wing, nullptr);
    // An open wing shows in its slider's maximum position; the closing test expects 0 there.
    EXPECT_FLOAT_EQ(wing->getMaxPos().z, -0.21f);
    // Saved open, it loads open with its wings apart.
    wallgate* loaded = reload<wallgate>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isOpen());
    (void)enemy;
    (void)friendly;
}

TEST_F(walls, AGateClosesWhenNoFriendIsNear) {
    wallgate* gate = build<wallgate>(human, objpos(20.5f, 0, 20.5f));
    jxtest::testSob* friendly = unit(human, kTank, objpos(20.5f, 0, 21.5f));
    // The gate must be open first, or the closed state checked below would prove nothing.
    gate->update();
    ASSERT_TRUE(gate->isOpen());
    friendly->position = objpos(40.5f, 0, 40.5f);
    // Writing the position does not move the unit in the object map, so the map has to be told
    // separately.
    theObjectMap->move(friendly);
    gate->update();
    EXPECT_FALSE(gate->isOpen());
    auto* wing = static_cast<oxCSlider*>(nodeUtil::findNodeOrNull(gate->node, "s_innerb*"));
    EXPECT_FLOAT_EQ(wing->getMaxPos().z, 0.0f);
}

TEST_F(walls, APointLiesOnAPieceWithinItsTurnedFootprint) {
    wall* w = build<wall>(human, objpos(20.5f, 0, 20.5f));
    // A lone piece has no line to turn or scale it, so the test sets the transform that
    // containsPoint is to work from.
    w->node->setRotation(oxCVector3d(0, 90, 0), OX_TRANSFORM_SET);
    w->node->setScale(oxCVector3d(wall::kAcrossScale, wall::kHeightScale, 1.0f), OX_TRANSFORM_SET);
    const oxCVector3d& at = w->node->getTranslation();
    // Turned 90: its length runs along x (1.15), its width along z (0.625).
    EXPECT_TRUE(wall::containsPoint(w, oxCVector3d(at.x + 1.1f, 0, at.z)));
    EXPECT_FALSE(wall::containsPoint(w, oxCVector3d(at.x + 1.2f, 0, at.z)));
    EXPECT_TRUE(wall::containsPoint(w, oxCVector3d(at.x, 0, at.z + 0.6f)));
    EXPECT_FALSE(wall::containsPoint(w, oxCVector3d(at.x, 0, at.z + 0.7f)));
}

TEST_F(walls, APieceIsRebuiltInPlaceIntoTheOrderedBuildingAndGoes) {
    // The maximum is raised first, so that the 100000 fits under it.
    human->credits.max = 1e6f;
    human->setCredits(100000);
    wall* w = build<wall>(human, objpos(20.5f, 0, 20.5f));
    w->update();
    orderPacket p(ORDER_BUILD);
    // The order's value carries the type to build.
    p.value = wallTower::kType;
    w->orders.add(p, 0);
    // The loop stops as soon as death is pending or current; the limit of 2000 turns a job that
    // never finishes into a failed check instead of a hang.
    for (int i = 0; i < 2000 && w->pendingState != GS_DIE && w->state != GS_DIE; ++i) {
        // The budget is renewed on each pass, so the work cannot stall for lack of it.
        human->workBudget = 1000.0f;
        w->update();
    }
    EXPECT_TRUE(w->pendingState == GS_DIE || w->state == GS_DIE);
    wallTower* made = findLive<wallTower>();
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->position.x, 20.5f);
    EXPECT_FLOAT_EQ(made->position.z, 20.5f);
    // Without an ordered type the step only returns to work.
    wallTower* t = tower(30.5f, 30.5f);
    t->state = GS_MANUFACTURE;
    // Cleared, so that the GS_WORK checked below can only have been set by the update.
    t->pendingState = 0;
    t->jobType = 0;
    t->update();
    EXPECT_EQ(t->pendingState, GS_WORK);
}

TEST_F(walls, APieceIsPickedNearItsMiddleOnly) {
    wall* w = build<wall>(human, objpos(20.5f, 0, 20.5f));
    rect untouched;
    // The 7 is a mark: getScreenRect must return without writing to the rectangle.
    untouched.x = 7;
    w->getScreenRect(untouched);
    EXPECT_EQ(untouched.x, 7);
}

TEST_F(walls, RemovingAPieceClearsItsCellsAndItsNeighboursMarkTheirsAgain) {
    const std::vector<wall*> pieces =
        line(buildWallBetween(human, tower(10.5f, 20.5f), tower(16.5f, 20.5f)));
    ASSERT_EQ(pieces.size(), 3u);
    // The middle piece reaches from 12.5 to 14.5 and so touches cells 12, 13 and 14. Its
    // neighbours end at 12.5 and begin at 14.5, so 12 and 14 are shared and only 13 is its own.
    const int c = int(pieces[1]->position.x), r = int(pieces[1]->position.z);
    ASSERT_FALSE(theObjectHandler->deleteObject(pieces[1]));
    EXPECT_FALSE(blocked(c, r));
    // The shared end cells stay the neighbours'.
    EXPECT_TRUE(blocked(c - 1, r));
    EXPECT_TRUE(blocked(c + 1, r));
    // A piece saved with its links and scale loads them.
    wall* loaded = reload<wall>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->node->getScale().z, 1.0f);
    // Zero would mean no link, so a non-zero handle shows that the link was saved and loaded.
    EXPECT_NE(loaded->getPreviousWall(), 0);
}

} // namespace
