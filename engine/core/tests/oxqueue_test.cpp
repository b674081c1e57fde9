// The pointer queue: first in, first out, removal of a given item, and reuse after emptying.
#include "oxqueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Queue, ItemsLeaveInOrderAndAGivenItemCanBeTakenOut) {
    int a = 0, b = 0, c = 0;
    const struct {
        std::string steps;   // add the item (A, B, C), remove it (a, b, c), or '-' remove the head
        std::string heads;   // the item each '-' gave ('0' for none)
        std::string removed; // what each taking out answered
        unsigned size;
    } cases[] = {
        {"ABCb---", "AC0", "1", 0}, // the example: B taken out, then A, C, nothing
        {"Aa-A-", "0A", "1", 0},    // the only item taken out; the queue is then reused
        {"ABc-", "A", "0", 1},      // an item not in the queue changes nothing
        {"ABCc-A-", "AB", "1", 1},  // the tail taken out: the next add goes after B
        {"ABa-", "B", "1", 0},      // the head taken out
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.steps);
        oxCQueue q;
        std::string heads, removed;
        auto item = [&](char ch) -> void* {
            return ch == 'A' || ch == 'a' ? &a : ch == 'B' || ch == 'b' ? &b : &c;
        };
        auto name = [&](void* p) { return p == &a ? 'A' : p == &b ? 'B' : p == &c ? 'C' : '0'; };
        for (char ch : t.steps) {
            if (ch == '-')
                heads += name(q.removeItem());
            else if (ch >= 'A' && ch <= 'Z')
                ASSERT_TRUE(q.addItem(item(ch)));
            else
                removed += q.removeItem(item(ch)) ? '1' : '0';
        }
        EXPECT_EQ(heads, t.heads);
        EXPECT_EQ(removed, t.removed);
        EXPECT_EQ(q.getSize(), t.size);
    }
}

TEST(Queue, AnEmptyQueueAnswersNothing) {
    oxCQueue q;
    int a = 0;
    EXPECT_EQ(q.removeItem(), nullptr);
    EXPECT_FALSE(q.removeItem(&a));
    ASSERT_TRUE(q.addItem(&a));
    ASSERT_TRUE(q.addItem(&a));
    q.clear();
    EXPECT_EQ(q.getSize(), 0u);
    EXPECT_EQ(q.removeItem(), nullptr);
    ASSERT_TRUE(q.addItem(&a));
    EXPECT_EQ(q.removeItem(), &a);
}

} // namespace
