// Boxes and rectangles: the empty flag, growing, union and intersection rules, tests.
#include "geomtest.h"

#include <climits>

namespace {

// A shared operand for the tests below. It touches the origin, where a default box keeps its
// limits, so the flag and the limits can give different answers about the two.
const oxCBox3d unitBox(0, 0, 0, 1, 1, 1);

// The flag is checked as well as the limits, because an empty box also returns usable limits: its
// minimum reads as the origin.
void expectBox(const oxCBox3d& b, const oxCVector3d& min, const oxCVector3d& max) {
    EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(b.getMin(), min);
    EXPECT_EQ(b.getMax(), max);
}

} // namespace

TEST(Box3d, EmptyStateAndGrowing) {
    // A default box has its minimum at the origin but does not contain the origin, since the flag
    // decides before the limits do.
    oxCBox3d b;
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.getMin(), oxCVector3d());
    EXPECT_FALSE(b.contains(oxCVector3d()));
    // The first point replaces the limits instead of extending them. Growing from the origin would
    // have left the minimum at (0, 0, 0).
    b += oxCVector3d(1, 2, 3);
    expectBox(b, oxCVector3d(1, 2, 3), oxCVector3d(1, 2, 3));
    b += oxCVector3d(-1, 5, 3);
    expectBox(b, oxCVector3d(-1, 2, 3), oxCVector3d(1, 5, 3));

    oxCBox3d e1, e2;
    // Adding an empty box must not clear the flag; only real content does that.
    e1 += e2;
    EXPECT_TRUE(e1.isEmpty());
    e1 += unitBox;
    expectBox(e1, oxCVector3d(0, 0, 0), oxCVector3d(1, 1, 1));
    e1 += oxCBox3d();
    expectBox(e1, oxCVector3d(0, 0, 0), oxCVector3d(1, 1, 1));
    // Each axis grows on its own: x gains a lower minimum (-1), y a higher maximum (3), and z,
    // already covering 0 to 0.5, stays as it was.
    e1 += oxCBox3d(-1, 0.5f, 0, 0.5f, 3, 0.5f);
    expectBox(e1, oxCVector3d(-1, 0, 0), oxCVector3d(1, 3, 1));
    e1.reset();
    EXPECT_TRUE(e1.isEmpty());
}

TEST(Box3d, LimitsAreSorted) {
    expectBox(oxCBox3d(5, 0, 0, 1, 1, 1), oxCVector3d(1, 0, 0), oxCVector3d(5, 1, 1));
    oxCBox3d b = unitBox;
    // The new minimum x = 2 lies beyond the maximum x = 1, so the two swap and the box spans 1 to
    // 2.
    b.setMin(2, 0, 0);
    expectBox(b, oxCVector3d(1, 0, 0), oxCVector3d(2, 1, 1));
    oxCBox3d s;
    s.setSize(-2, 1, 1); // max = min + size, then sorted; clears the empty flag
    expectBox(s, oxCVector3d(-2, 0, 0), oxCVector3d(0, 1, 1));
    b = unitBox;
    // Each minimum moves to 0 + 2 = 2 and each maximum to 1 - 2 = -1. After sorting, the box runs
    // from -1 to 2, so shrinking by more than half the size yields a larger box.
    b.enlarge(-2.0f); // the limits cross and are sorted again
    expectBox(b, oxCVector3d(-1, -1, -1), oxCVector3d(2, 2, 2));
    b = unitBox;
    b.addOffset(oxCVector3d(1, 2, 3));
    expectBox(b, oxCVector3d(1, 2, 3), oxCVector3d(2, 3, 4));
    oxCBox3d e;
    // Moving an empty box keeps it empty, unlike setSize, which turns it into a real one.
    e.addOffset(oxCVector3d(1, 1, 1));
    EXPECT_TRUE(e.isEmpty());
}

// The overlap and the emptiness of the intersection are separate fields because they can disagree:
// a box may overlap an empty one and still have an empty intersection with it. The expected
// intersection is read only when it is not empty.
struct BoxPairCase {
    const char* name;
    oxCBox3d a, b;
    bool overlaps;
    bool intersectionEmpty;
    oxCBox3d intersection, unionBox;
};

TEST(Box3d, UnionIntersectionAndOverlap) {
    const oxCBox3d empty;
    const BoxPairCase cases[] = {
        {"touching", unitBox, oxCBox3d(1, 0, 0, 2, 1, 1), true, false, oxCBox3d(1, 0, 0, 1, 1, 1),
         oxCBox3d(0, 0, 0, 2, 1, 1)},
        {"overlapping", oxCBox3d(0, 0, 0, 2, 2, 2), oxCBox3d(1, 1, 1, 3, 3, 3), true, false,
         oxCBox3d(1, 1, 1, 2, 2, 2), oxCBox3d(0, 0, 0, 3, 3, 3)},
        {"apart", unitBox, oxCBox3d(2, 0, 0, 3, 1, 1), false, true, empty,
         oxCBox3d(0, 0, 0, 3, 1, 1)},
        {"apart on z only", unitBox, oxCBox3d(0, 0, 1.5f, 1, 1, 2), false, true, empty,
         oxCBox3d(0, 0, 0, 1, 1, 2)},
        {"inside", oxCBox3d(0, 0, 0, 4, 4, 4), unitBox, true, false, unitBox,
         oxCBox3d(0, 0, 0, 4, 4, 4)},
        // overlaps does not look at the other box's flag: an empty box sits at the origin,
        // which touches the unit box.
        {"with an empty box", unitBox, empty, true, true, empty, unitBox},
        {"empty with a box", empty, unitBox, false, true, empty, unitBox},
    };
    for (const BoxPairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of the operands matters here, since the last two cases swap the same pair and
        // expect opposite answers.
        EXPECT_EQ(c.a.overlaps(c.b), c.overlaps);
        const oxCBox3d i = c.a & c.b;
        EXPECT_EQ(i.isEmpty(), c.intersectionEmpty);
        // An empty intersection must also have its minimum back at the origin, not at leftover
        // limits such as x = 2 from the "apart" case.
        if (!c.intersectionEmpty)
            expectBox(i, c.intersection.getMin(), c.intersection.getMax());
        else
            EXPECT_EQ(i.getMin(), oxCVector3d());
        // This helper demands a non-empty box, so the union of two empty boxes cannot be a table
        // row and is checked after the loop.
        expectBox(c.a | c.b, c.unionBox.getMin(), c.unionBox.getMax());
    }
    EXPECT_TRUE((empty | empty).isEmpty());
    EXPECT_TRUE(empty.overlaps(empty));
    EXPECT_TRUE(empty.contains(empty));
    EXPECT_FALSE(empty.contains(unitBox));
}

TEST(Box3d, ContainmentIsInclusive) {
    EXPECT_TRUE(unitBox.contains(oxCVector3d(1, 1, 1)));
    EXPECT_TRUE(unitBox.contains(oxCVector3d(0, 0, 0)));
    // Exceeding the limit on one axis is enough to be outside, and an excess of 0.0001 is not
    // forgiven.
    EXPECT_FALSE(unitBox.contains(oxCVector3d(1, 1, 1.0001f)));
    EXPECT_TRUE(unitBox.contains(unitBox));
    EXPECT_TRUE(unitBox.contains(oxCBox3d(0.5f, 0.5f, 0.5f, 1, 1, 1)));
    EXPECT_FALSE(unitBox.contains(oxCBox3d(0.5f, 0.5f, 0.5f, 1, 1.5f, 1)));
}

TEST(Box3d, Measures) {
    const oxCBox3d b(-1, -2, -3, 4, 0.5f, 2);
    EXPECT_EQ(b.getCentre(), oxCVector3d(1.5f, -0.75f, -0.5f));
    EXPECT_EQ(b.getSize(), oxCVector3d(5, 2.5f, 5));
    EXPECT_FLOAT_EQ(b.getVolume(), 62.5f);
    // The radius is measured from the origin, not from the centre: the larger magnitudes per axis
    // are 4, 2 and 3, giving sqrt(29), about 5.39. Half the diagonal would be 3.75.
    EXPECT_FLOAT_EQ(b.getRadius(), std::sqrt(16.0f + 4.0f + 9.0f));
    // Minimums round down and maximums round up, so the integer box encloses the real one: -0.5
    // becomes -1 and 0.5 becomes 1, where truncation would give 0 for both.
    const oxCBox3d r(-0.5f, -2.0f, 0.0f, 0.5f, 2.0f, 2.0f);
    EXPECT_EQ(r.getIntMinX(), -1);
    EXPECT_EQ(r.getIntMaxX(), 1);
    EXPECT_EQ(r.getIntMinY(), -2);
    EXPECT_EQ(r.getIntMaxY(), 2);
    EXPECT_EQ(r.getIntMinZ(), 0);
    EXPECT_EQ(r.getIntMaxZ(), 2);
    const oxCBox3d whole(2, 2, 2, 2, 2, 2);
    EXPECT_EQ(whole.getIntMinX(), 2);
    EXPECT_EQ(whole.getIntMaxX(), 2);
    // Values outside the int range are clamped to its ends; a plain conversion of them would be
    // undefined behaviour.
    EXPECT_EQ(oxCBox3d(-1e30f, 0, 0, 1e30f, 0, 0).getIntMinX(), INT_MIN);
    EXPECT_EQ(oxCBox3d(-1e30f, 0, 0, 1e30f, 0, 0).getIntMaxX(), INT_MAX);
}

TEST(Box3d, TextForms) {
    EXPECT_EQ(textOf(oxCBox3d()), "EMPTY");
    EXPECT_EQ(textOf(oxCBox3d(0, 0, 0, 1, 2, 3)), "(0,0,0)-(1,2,3)");
    std::istringstream is("1 2 3 4 5 6");
    oxCBox3d b;
    is >> b;
    EXPECT_TRUE(b.isEmpty()); // the flag is not changed by reading
    EXPECT_EQ(b.getMax(), oxCVector3d(4, 5, 6));
}

TEST(Box2d, NoEmptyState) {
    oxCBox2d r;
    EXPECT_EQ(r.getMin(), oxCVector2d());
    EXPECT_TRUE(r.isEmpty());
    r += oxCVector2d(2, 3);
    EXPECT_EQ(r.getMin(), oxCVector2d(0, 0)); // the origin stays inside
    EXPECT_EQ(r.getMax(), oxCVector2d(2, 3));
    r += oxCBox2d(-1, 1, 1, 5);
    EXPECT_EQ(r.getMin(), oxCVector2d(-1, 0));
    EXPECT_EQ(r.getMax(), oxCVector2d(2, 5));
    // Zero width alone does not make a rectangle empty while it has a height of 5.
    EXPECT_FALSE(oxCBox2d(0, 0, 0, 5).isEmpty());
    EXPECT_EQ(oxCBox2d(0, 0, 4, 2).getCentre(), oxCVector2d(2, 1));
    EXPECT_EQ(oxCBox2d(3, 4, 1, 2).getMin(), oxCVector2d(1, 2));
    oxCBox2d s(1, 1, 2, 2);
    // The maximum becomes (1 - 3, 1 + 1) = (-2, 2), and sorting x then gives -2 to 1. The size
    // reads back as 3, not -3.
    s.setSize(-3, 1);
    EXPECT_EQ(s.getMin(), oxCVector2d(-2, 1));
    EXPECT_EQ(s.getMax(), oxCVector2d(1, 2));
    EXPECT_EQ(s.getSize(), oxCVector2d(3, 1));
    s.setMax(-5, 0);
    EXPECT_EQ(s.getMin(), oxCVector2d(-5, 0));
    EXPECT_EQ(s.getMax(), oxCVector2d(-2, 1));
}

TEST(Box2d, ContainsAndContainsNGE) {
    const oxCBox2d r(0, 0, 2, 2);
    EXPECT_TRUE(r.contains(oxCVector2d(2, 1)));
    // This variant leaves out the maximum edges but keeps the minimum ones, so a point on the edge
    // shared by two adjoining rectangles belongs to just one of them.
    EXPECT_FALSE(r.containsNGE(oxCVector2d(2, 1)));
    EXPECT_FALSE(r.containsNGE(oxCVector2d(1, 2)));
    EXPECT_TRUE(r.containsNGE(oxCVector2d(0, 0)));
    EXPECT_FALSE(r.contains(oxCVector2d(-0.1f, 1)));
}

struct RectCase {
    oxCBox2d a, b, expected;
};

// Unlike Box3d, where touching boxes share a flat, non-empty box, rectangles that only share an
// edge give the zero rectangle at the origin.
TEST(Box2d, IntersectHasNoTouchingOverlap) {
    const oxCBox2d zero(0, 0, 0, 0);
    const RectCase cases[] = {
        {oxCBox2d(0, 0, 2, 2), oxCBox2d(1, 1, 3, 3), oxCBox2d(1, 1, 2, 2)},
        {oxCBox2d(0, 0, 1, 1), oxCBox2d(2, 2, 3, 3), zero},
        {oxCBox2d(0, 0, 1, 1), oxCBox2d(1, 0, 2, 1), zero},
        {oxCBox2d(-5, -5, 5, 5), oxCBox2d(-1, 2, 1, 9), oxCBox2d(-1, 2, 1, 5)},
    };
    for (const RectCase& c : cases) {
        const oxCBox2d i = c.a.intersect(c.b);
        EXPECT_EQ(i.getMin(), c.expected.getMin()) << c.a << " & " << c.b;
        EXPECT_EQ(i.getMax(), c.expected.getMax()) << c.a << " & " << c.b;
    }
    EXPECT_EQ(textOf(oxCBox2d(0, 0, 1, 2)), "(0,0)-(1,2)");
}
