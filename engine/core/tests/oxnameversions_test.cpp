// oxCNameVersions: the lowest free version of a name base, against a search through the names
// themselves, while names of many bases come and go.
#include "oxname.h"
#include "oxnameversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

namespace {

// The upward search over the texts held: base1, base2, ... from `from`.
int64_t searchUpward(const std::multiset<std::string>& held, const std::string& base,
                     int64_t from) {
    while (from <= INT32_MAX && held.count(base + std::to_string(from)) > 0)
        ++from;
    return from;
}

} // namespace

TEST(oxCNameVersions, RunsOfHeldVersionsAndTheNamesThatDoNotCount) {
    oxCNameVersions v;
    for (const char* n : {"tank1", "tank2", "tank3", "tank5", "tank2", "tank", "tank007",
                          "x2147483647", "y99999999999", "2"})
        v.hold(oxCName(n));
    struct Case {
        const char* base;
        int32_t from;
        int64_t expected;
    };
    const Case cases[] = {
        {"tank", 1, 4},  {"tank", 3, 4},
        {"tank", 4, 4},  {"tank", 5, 6},
        {"tank", 6, 6},  {"tank00", 7, 8},
        {"tank0", 7, 7}, {"x", INT32_MAX, int64_t(INT32_MAX) + 1},
        {"x", 5, 5},     {"y", INT32_MAX, INT32_MAX}, // digits past INT32_MAX are no version
        {"", 1, 1},      {"", 2, 3},
        {"jeep", 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v.lowestFree(c.base, c.from), c.expected) << c.base << " " << c.from;
    // tank2 is held twice: one release leaves it held, the second frees it and splits the run.
    v.release(oxCName("tank2"));
    EXPECT_EQ(v.lowestFree("tank", 1), 4);
    v.release(oxCName("tank2"));
    EXPECT_EQ(v.lowestFree("tank", 1), 2);
    EXPECT_EQ(v.lowestFree("tank", 3), 4);
    // Releasing what was never held changes nothing; the gap joins the runs again when held.
    v.release(oxCName("tank9"));
    v.release(oxCName("jeep1"));
    v.hold(oxCName("tank4"));
    v.hold(oxCName("tank2"));
    EXPECT_EQ(v.lowestFree("tank", 1), 6);
    v.clear();
    EXPECT_EQ(v.lowestFree("tank", 1), 1);
}

TEST(oxCNameVersions, AnswerAsTheSearchThroughTheHeldNames) {
    const char* const bases[] = {"", "dust", "tank0", "a"};
    std::mt19937 draw(115);
    oxCNameVersions v;
    std::multiset<std::string> held;
    std::vector<std::string> names;
    for (int step = 0; step < 40000; ++step) {
        const int what = int(draw() % 10);
        const std::string base = bases[draw() % std::size(bases)];
        // Mostly a few dozen versions, so that long runs form; now and then the top ones.
        const int64_t version =
            draw() % 50 == 0 ? int64_t(INT32_MAX) - int64_t(draw() % 3) : int64_t(draw() % 80) + 1;
        if (what < 5) {
            const std::string text = base + std::to_string(version);
            v.hold(oxCName(text.c_str()));
            held.insert(text);
            names.push_back(text);
        } else if (what < 9 && !names.empty()) {
            const size_t i = draw() % names.size();
            v.release(oxCName(names[i].c_str()));
            held.erase(held.find(names[i]));
            names.erase(names.begin() + std::ptrdiff_t(i));
        } else {
            const int32_t from = int32_t(version);
            ASSERT_EQ(v.lowestFree(base, from), searchUpward(held, base, from))
                << "step " << step << " base " << base << " from " << from;
        }
        if (draw() % 20000 == 0) {
            v.clear();
            held.clear();
            names.clear();
        }
    }
}
