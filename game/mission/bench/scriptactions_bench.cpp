// The level start's part of the mission scripts: the staged grammar read, and every action
// ident of the grammar made by the action factory from its template's defaults (106 actions,
// decoded and listed), as a level's event list is read. Absolute figures.
#include "eaLogicKinds.h"
#include "eaPlotwright.h"
#include "eaTemplateKinds.h"
#include "mission/factories.h"
#include "mission/gamelists.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The path is built on the first call and kept for the whole run, so the c_str() handed to init
// stays valid and later calls in the timed loop cost no string building.
const std::string& grammarFile() {
    static const std::string file = std::string(JX_STAGE_DIR) + "/grammar/jx.grm";
    return file;
}

// The four-character idents of the action templates, from the grammar file's own lines.
std::vector<std::string> actionIdents() {
    // The list is compiled in and not read from the grammar at run time: an action template added
    // to the grammar is measured only once its ident stands here too.
    static const char* const kIdents[] = {
        "CFLG", "DCTR", "DECT", "HCDW", "ICDW", "ICTR", "INCT", "PCDW", "RCDW", "SCDW", "SCTR",
        "SFLG", "VCDW", "WAIT", "WMIL", "XFLG", "CSAL", "DDIB", "DLMS", "DTXT", "MOBJ", "MVCM",
        "MVRT", "PING", "PINU", "PLAY", "PNOF", "POFF", "SCOM", "SOBJ", "CAFG", "CEAS", "LOSE",
        "MCRD", "MTIP", "RCRD", "SALL", "SCLM", "SSPS", "STCI", "STCL", "STLV", "TPRI", "UGCC",
        "UGFG", "WINS", "BORG", "BSBP", "BSFR", "BSNP", "BSRA", "BSRD", "BSRF", "BSRM", "BSRP",
        "BTAU", "BTDB", "BTDF", "CBAT", "DBAT", "HBAT", "RBAT", "UBAT", "AORD", "BOOM", "CHNO",
        "CHTP", "CUAL", "DMIN", "DNOB", "EJCT", "GIVE", "KPUL", "OMEG", "ONAN", "ONGN", "SUOW",
        "TELP", "ACBM", "ADSM", "AION", "AIRS", "AISS", "AOAM", "ASKM", "ATAM", "ATDM", "ATNO",
        "ATPM", "ATRM", "AUGM", "BOAL", "CONS", "CUAF", "ESCR", "MVTP", "PTGO", "PTJN", "PTSP",
        "SKPR", "XSCR", "ALIG", "BOAR", "LAND", "TOFF", "WARP"};
    return std::vector<std::string>(std::begin(kIdents), std::end(kIdents));
}

void BM_ReadTheGrammar(benchmark::State& state) {
    for (auto _ : state) {
        // Made anew in each pass, so construction, reading and destruction all fall within the
        // time.
        eaCPlotwright grammar;
        // init returns true on failure, not on success.
        const bool failed = grammar.init(grammarFile().c_str(), nullptr, nullptr);
        benchmark::DoNotOptimize(failed);
        if (failed)
            state.SkipWithError("the staged grammar did not load");
    }
}
BENCHMARK(BM_ReadTheGrammar)->Unit(benchmark::kMillisecond);

void BM_MakeEveryAction(benchmark::State& state) {
    eaCPlotwright grammar;
    if (grammar.init(grammarFile().c_str(), nullptr, nullptr)) {
        state.SkipWithError("the staged grammar did not load");
        return;
    }
    // The items are made once, before the timed loop, so looking up the templates and building the
    // items stay out of the figure. An ident the grammar lacks is passed over, which lowers the
    // item count.
    std::vector<eaCAction*> items;
    for (const std::string& ident : actionIdents())
        if (auto* type = static_cast<eaCActionTemplate*>(
                grammar.actionTemplates.searchByIdent(eaCIdent(ident.c_str()))))
            items.push_back(new eaCAction(type));
    for (auto _ : state) {
        for (eaCAction* item : items)
            benchmark::DoNotOptimize(createGameAction(item));
        // The clock stands still while the made actions are deleted, so the figure is of making
        // alone and each pass begins after a deletion.
        state.PauseTiming();
        deleteAllGameActions();
        state.ResumeTiming();
    }
    // Counts single actions, not passes: with all 106 idents found, 10 passes are 1,060 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items.size()));
    for (eaCAction* item : items)
        delete item;
}
BENCHMARK(BM_MakeEveryAction)->Unit(benchmark::kMicrosecond);

} // namespace
