/*
 * Keeps, for each name base, a count of names per version and the held versions merged into runs
 * of consecutive numbers. Holding a version joins neighbouring runs and releasing its last name
 * splits one, so runs never touch or overlap. The search for a free version then needs only the
 * one run at or below the start. Each release must match an earlier hold of the same name text, or
 * the counts go wrong.
 */
#include "oxnameversions.h"

#include "oxname.h"

#include <cstring>

bool oxCNameVersions::countedAs(const oxCName& name, std::string_view& base, int32_t& version) {
    if (!name.hasSuffix())
        return false;
    const char* text = name.getString();
    const int at = name.getBaseLength();
    version = name.getSuffixValue();
    // A run of digits past INT32_MAX reads as INT32_MAX: only that number's own text counts.
    if (version == INT32_MAX && std::strcmp(text + at, "2147483647") != 0)
        return false;
    // The base is a view into the name's own text, so it must not outlive or survive a change of
    // the name.
    base = std::string_view(text, size_t(at));
    return true;
}

void oxCNameVersions::hold(const oxCName& name) {
    std::string_view base;
    int32_t v = 0;
    if (!countedAs(name, base, v))
        return;
    auto b = bases.find(base);
    if (b == bases.end())
        b = bases.emplace(std::string(base), Held{}).first;
    Held& h = b->second;
    // A further name with the same version only raises the count; the runs already cover it.
    if (h.entries[v]++ > 0)
        return;
    // Joins the run ending just below and the one starting just above.
    int32_t first = v, last = v;
    // v + 1 would overflow at INT32_MAX. With runs 1-2 and 4-5, holding 3 takes out 4-5 and
    // stretches 1-2 to 1-5.
    if (v < INT32_MAX) {
        const auto above = h.runs.find(v + 1);
        if (above != h.runs.end()) {
            last = above->second;
            h.runs.erase(above);
        }
    }
    auto below = h.runs.lower_bound(v);
    if (below != h.runs.begin()) {
        --below;
        if (below->second == v - 1) {
            below->second = last;
            return;
        }
    }
    h.runs.emplace(first, last);
}

void oxCNameVersions::release(const oxCName& name) {
    std::string_view base;
    int32_t v = 0;
    if (!countedAs(name, base, v))
        return;
    const auto b = bases.find(base);
    if (b == bases.end())
        return;
    Held& h = b->second;
    const auto e = h.entries.find(v);
    if (e == h.entries.end() || --e->second > 0)
        return;
    h.entries.erase(e);
    // Splits the run around it.
    auto run = h.runs.upper_bound(v);
    --run; // a held version lies in a run
    // Copied before the erase ends the iterator. Releasing 3 from 1-5 leaves 1-2 and 4-5.
    const int32_t first = run->first, last = run->second;
    if (first == v)
        h.runs.erase(run);
    else
        run->second = v - 1;
    if (v < last)
        h.runs.emplace(v + 1, last);
    if (h.entries.empty())
        bases.erase(b);
}

int64_t oxCNameVersions::lowestFree(std::string_view base, int32_t from) const {
    const auto b = bases.find(base);
    if (b == bases.end())
        return from;
    const std::map<int32_t, int32_t>& runs = b->second.runs;
    auto run = runs.upper_bound(from);
    if (run == runs.begin())
        return from;
    --run;
    // Widened before the addition, so a run up to INT32_MAX gives 2147483648. With run 1-3, from 2
    // gives 4 and from 7 gives 7.
    return run->second >= from ? int64_t(run->second) + 1 : from;
}
