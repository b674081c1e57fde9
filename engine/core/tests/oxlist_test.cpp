// oxCList: growth, removal, search, reservation and copies.
#include "oxlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Only the first count elements are copied, so spare capacity never takes part in a comparison.
std::vector<int> contents(const oxCList<int>& l) {
    return std::vector<int>(l.items, l.items + l.count);
}
} // namespace

TEST(oxCList, GrowsByDoublingFromOne) {
    oxCList<int> l;
    EXPECT_EQ(l.items, nullptr);
    EXPECT_EQ(l.capacity, 0);
    // Storage doubles only when full: the fifth add finds 4 of 4 slots taken and moves to 8, the
    // ninth moves to 16. The answer of add is the new count, hence i + 1.
    const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(l.add(i * 10), i + 1);
        EXPECT_EQ(l.capacity, expected[i]) << "after add " << i + 1;
    }
    EXPECT_EQ(contents(l), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST(oxCList, RemoveAtKeepsOrderAndCapacityAndIgnoresBadIndices) {
    oxCList<int> l;
    for (int v : {1, 2, 3, 4})
        l.add(v);
    // Index 4 equals the count and so lies one past the last element; like -1 it must leave the
    // list untouched.
    l.removeAt(-1);
    l.removeAt(4);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 2, 3, 4}));
    l.removeAt(1);
    EXPECT_EQ(contents(l), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(l.capacity, 4);
    l.count = 0; // clearing keeps the storage
    EXPECT_EQ(l.capacity, 4);
    EXPECT_EQ(l.find(1), -1);
}

TEST(oxCList, RemoveAllTakesEveryCopyOfAPointer) {
    int a, b, c;
    oxCList<int*> l;
    for (int* p : {&a, &b, &a, &c, &a})
        l.add(p);
    // The answer is the number of elements left, not the number taken: three of the five pointers
    // are &a, so 2 remain.
    EXPECT_EQ(l.removeAll(&a), 2);
    ASSERT_EQ(l.count, 2);
    EXPECT_EQ(l[0], &b);
    EXPECT_EQ(l[1], &c);
    EXPECT_EQ(l.find(&c), 1);
    EXPECT_EQ(l.find(&a), -1);
}

TEST(oxCList, FindOnEmptyList) {
    oxCList<int> l;
    EXPECT_EQ(l.find(0), -1);
    EXPECT_EQ(l.removeAll(0), 0);
}

TEST(oxCList, ReserveOnlyGrowsAndKeepsElements) {
    oxCList<int> l;
    for (int v : {5, 6, 7})
        l.add(v);
    ASSERT_EQ(l.capacity, 4);
    // Requests of 2, 0 and -3 lie below the capacity of 4 and must not shrink it.
    l.reserve(l.count - 1);
    l.reserve(0);
    l.reserve(-3);
    EXPECT_EQ(l.capacity, 4);
    // A reservation is exact: 4 + 10 gives 14, not the next power of two.
    l.reserve(l.capacity + 10);
    EXPECT_EQ(l.capacity, 14);
    EXPECT_EQ(contents(l), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(l.add(8), 4);
    EXPECT_EQ(l.capacity, 14);
}

TEST(oxCList, CopiesOwnTheirStorage) {
    oxCList<int> a;
    for (int v : {1, 2, 3})
        a.add(v);
    oxCList<int> b(a);
    EXPECT_NE(b.items, a.items);
    b[0] = 99;
    EXPECT_EQ(a[0], 1);
    oxCList<int> c;
    c.add(42);
    c = a;
    EXPECT_EQ(contents(c), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c.capacity, a.capacity);
    // Self-assignment must not free the storage before reading from it.
    const auto& same = c; // through a reference: the compiler would flag c = c
    c = same;
    EXPECT_EQ(contents(c), (std::vector<int>{1, 2, 3}));
}
