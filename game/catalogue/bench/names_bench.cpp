// The object type name look-up over every name of the table and every legacy alias (the alias
// names that the table also holds are found there), as level scripts, tuning scripts and the
// weather file ask it. Run by hand from build/; the figure is CPU time for one pass of all names.
#include "catalogue/objinfo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char* const legacyNames[] = {
    "Grunt",        "Anti Air",      "Guntower",    "Supergun",     "Converter1",
    "Heliport",     "Awacs",         "submarine",   "Store1",       "Manufacture Facility",
    "Man Fac Pipe", "man fac store", "Man Fac Sea", "Man Fac Tank", "Man Fac Tank B",
};

void nameLookUp(benchmark::State& state) {
    std::vector<const char*> names(objTypeNames, objTypeNames + kObjectTypes);
    names.insert(names.end(), std::begin(legacyNames), std::end(legacyNames));
    for (auto _ : state) {
        OBJ_TYPE sum = 0;
        for (const char* name : names)
            sum += objectInfo::getObjectTypeByName(name);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

BENCHMARK(nameLookUp)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
