// Resource accounts: spending under the limits, moving between accounts, the saved form.
#include "players/rescrc.h"
#include "poArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Both the starting state and the expected state of an account. The tables fill it by position, so
// {300, 1000, 0, false, 300, 5, 7} means amount 300, max 1000, cap 0, not infinite, peak 300,
// gained 5, spent 7. Reordering the members would change the meaning of those rows.
struct Fields {
    float amount, max, cap;
    bool infinite;
    float peak, gained, spent;
};

// The constructor takes only the amount and max, so the other five fields are assigned directly.
// This also allows states such as amount 10 with peak 1, which show whether a call touched the
// peak at all.
rescrc make(const Fields& f) {
    rescrc a(f.amount, f.max);
    a.cap = f.cap;
    a.infinite = f.infinite;
    a.peak = f.peak;
    a.gained = f.gained;
    a.spent = f.spent;
    return a;
}

// Uses EXPECT rather than ASSERT, so one mismatch doesn't hide the remaining fields. A NaN that
// leaked into a field fails here too, because it compares equal to nothing.
void expectFields(const rescrc& a, const Fields& f) {
    EXPECT_FLOAT_EQ(a.amount, f.amount);
    EXPECT_FLOAT_EQ(a.max, f.max);
    EXPECT_FLOAT_EQ(a.cap, f.cap);
    EXPECT_EQ(a.infinite, f.infinite);
    EXPECT_FLOAT_EQ(a.peak, f.peak);
    EXPECT_FLOAT_EQ(a.gained, f.gained);
    EXPECT_FLOAT_EQ(a.spent, f.spent);
}

TEST(rescrc, ConstructorsStartFromZero) {
    expectFields(rescrc(), {0, 0, 0, false, 0, 0, 0});
    // The opening amount of 250 does not count as a peak or as a gain.
    expectFields(rescrc(250.0f, 1000.0f), {250, 1000, 0, false, 0, 0, 0});
}

// The rows fix the order of the steps. With amount 900 and cost -250, 1150 is cut to max 1000
// before the peak is taken, so the peak is 1000. With amount 400, cap 500 and cost -300, the peak
// records 700 before the cap cuts the amount to 500. The totals count the net change, here 100
// gained, not 300.
TEST(rescrc, SpendKeepsTheLimitsPeakAndTotals) {
    // Ordered comparisons with NaN are false, and minus infinity is below any amount, so a plain
    // "cost > amount" refusal would let both through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Fields before;
        float cost;
        bool paid;
        Fields after;
    } cases[] = {
        {"an ordinary cost",
         {300, 1000, 0, false, 300, 0, 0},
         100,
         true,
         {200, 1000, 0, false, 300, 0, 100}},
        {"the whole amount",
         {300, 1000, 0, false, 300, 0, 0},
         300,
         true,
         {0, 1000, 0, false, 300, 0, 300}},
        {"more than the amount",
         {300, 1000, 0, false, 300, 5, 7},
         300.5f,
         false,
         {300, 1000, 0, false, 300, 5, 7}},
        {"infinite accepts anything",
         {10, 20, 0, true, 1, 2, 3},
         1e9f,
         true,
         {10, 20, 0, true, 1, 2, 3}},
        {"a negative cost rises to the ceiling",
         {900, 1000, 0, false, 900, 0, 0},
         -250,
         true,
         {1000, 1000, 0, false, 1000, 100, 0}},
        {"cap 0 is no cap",
         {800, 1000, 0, false, 800, 0, 0},
         -100,
         true,
         {900, 1000, 0, false, 900, 100, 0}},
        {"a cap brings the amount down, counted as spent",
         {900, 1000, 500, false, 900, 0, 0},
         100,
         true,
         {500, 1000, 500, false, 900, 0, 400}},
        {"the peak is taken before the cap",
         {400, 1000, 500, false, 400, 0, 0},
         -300,
         true,
         {500, 1000, 500, false, 700, 100, 0}},
        {"a cost that is no number",
         {300, 1000, 0, false, 300, 0, 0},
         nan,
         false,
         {300, 1000, 0, false, 300, 0, 0}},
        {"an infinite cost",
         {300, 1000, 0, false, 300, 0, 0},
         inf,
         false,
         {300, 1000, 0, false, 300, 0, 0}},
        {"a cost of minus infinity",
         {300, 1000, 0, false, 300, 0, 0},
         -inf,
         false,
         {300, 1000, 0, false, 300, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rescrc a = make(c.before);
        EXPECT_EQ(a.spend(c.cost), c.paid);
        expectFields(a, c.after);
    }
}

// Only what was really there counts as spent: 50 - 80 stops at 0 and adds 50, not 80. The later 30
// goes to gained without reducing spent.
TEST(rescrc, AddFloorsAtZeroAndCountsTheDropAsSpent) {
    rescrc a(50.0f, 100.0f);
    a.add(-80.0f);
    expectFields(a, {0, 100, 0, false, 0, 0, 50});
    a.add(30.0f);
    expectFields(a, {30, 100, 0, false, 30, 30, 50});
}

// The receiver makes the call and gets back the signed quantity that really moved. Asking for 400
// when the target holds 450 of 500 moves 50, and the source keeps 250.
TEST(rescrc, TransferMovesWhatTheSourceHasAndWhatFits) {
    struct Case {
        const char* what;
        float quantity;
        float to, toMax;
        float from, fromMax;
        float moved, toAfter, fromAfter;
    } cases[] = {
        {"all asked", 40, 100, 500, 300, 500, 40, 140, 260},
        {"no more than the source holds", 400, 100, 500, 300, 500, 300, 400, 0},
        {"no more than fits under the ceiling", 400, 450, 500, 300, 500, 50, 500, 250},
        {"nothing", 0, 100, 500, 300, 500, 0, 100, 300},
        {"a negative quantity moves back", -30, 100, 500, 300, 500, -30, 70, 330},
        {"a quantity that is no number moves nothing", std::numeric_limits<float>::quiet_NaN(), 100,
         500, 300, 500, 0, 100, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rescrc to(c.to, c.toMax), from(c.from, c.fromMax);
        EXPECT_FLOAT_EQ(to.transfer(c.quantity, from), c.moved);
        EXPECT_FLOAT_EQ(to.amount, c.toAfter);
        EXPECT_FLOAT_EQ(from.amount, c.fromAfter);
        // Each side's change is counted on its own totals.
        EXPECT_FLOAT_EQ(to.gained - to.spent, c.toAfter - c.to);
        EXPECT_FLOAT_EQ(from.gained - from.spent, c.fromAfter - c.from);
    }
}

// The seven fields in order, as the archive writes them one by one.
std::vector<unsigned char> plainFields(const Fields& f) {
    poCArchive out;
    out.openMemory();
    float v[] = {f.amount, f.max, f.cap};
    for (float& x : v)
        out.serialize(x, false);
    // The flag goes out as one unsigned char between the two groups of floats, so this sequence
    // must follow the account's own saved order.
    unsigned char raw = f.infinite ? 1 : 0;
    out.serialize(raw, false);
    float w[] = {f.peak, f.gained, f.spent};
    for (float& x : w)
        out.serialize(x, false);
    // ASSERT_TRUE can't be used here, since it needs a function returning void.
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

// Saves through a base pointer and loads through a rescrc pointer, so the concrete type has to
// come from the archive itself; the dynamic_cast checks that it did.
template <class T> void roundTrip() {
    const Fields f{123.5f, 4000, 2500, true, 3000.25f, 77, 66};
    T a;
    // Assigns only the rescrc part, so the object remains a T.
    static_cast<rescrc&>(a) = make(f);
    poCArchive out;
    out.openMemory();
    poCPersistence* p = &a;
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    rescrc* read = nullptr;
    in.serialize(read, true);
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<rescrc> owned(read);
    ASSERT_NE(dynamic_cast<T*>(read), nullptr);
    expectFields(*read, f);
    // The record ends with the seven fields' bytes.
    const auto plain = plainFields(f);
    const size_t header = 8;
    const auto& bytes = out.getBytes();
    // Keeps the iterator arithmetic below inside the buffer, as it steps back from the end by the
    // length of the fields.
    ASSERT_GT(bytes.size(), plain.size());
    EXPECT_TRUE(
        std::equal(plain.begin() + header, plain.end(), bytes.end() - long(plain.size() - header)));
}

TEST(rescrc, EachKindComesBackFromAnArchiveWithItsFieldsInOrder) {
    roundTrip<rescrc>();
    roundTrip<rscEnergy>();
    roundTrip<rescrcDump>();
}

TEST(rescrc, ASavedValueThatIsNoNumberFailsTheLoad) {
    rescrc a(10.0f, 100.0f);
    // The NaN sits in a running total rather than the amount, and saving it still succeeds; it is
    // the load that must refuse it.
    a.gained = std::numeric_limits<float>::quiet_NaN();
    poCArchive out;
    out.openMemory();
    out.serialize(a, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    rescrc b;
    EXPECT_FALSE(in.serialize(b, true));
    // The failure persists after the read: close reports it as well, and the error text has to
    // name the class.
    EXPECT_FALSE(in.close());
    EXPECT_NE(std::strstr(in.getError(), "rescrc"), nullptr) << in.getError();
}

} // namespace
