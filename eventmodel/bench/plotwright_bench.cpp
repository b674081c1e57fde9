// The front object's work, absolute: init on a generated grammar of about 2,000 entries
// (250 parameter types of seven entries each, 250 templates), and loading an event list of 255
// events of ten conditions with three values each, from a text and from a binary script.
#include "eaPlotwright.h"
#include "oxscript.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Static storage keeps the pointer handed out by userlistItem valid for the whole run, however
// long a grammar keeps it.
char g_item[] = "item";
unsigned int userlistLength(unsigned int) {
    return 4;
}
char* userlistItem(unsigned int, unsigned int) {
    return g_item;
}

// A four-character identifier of a number: a letter for the kind, three of the number.
std::string ident(char kind, int i) {
    // Base 26 in three digits: 27 gives 0, 1, 1, so ident('T', 27) is "TABB". Numbers below 17,576
    // stay distinct for one kind; beyond that they repeat.
    return std::string(1, kind) + char('A' + i / 676 % 26) + char('A' + i / 26 % 26) +
           char('A' + i % 26);
}

std::string generateGrammar(int& entries) {
    std::string text = "// generated grammar\n";
    char line[256];
    entries = 0;
    for (int t = 0; t < 250; ++t) {
        // Templates further down build the same identifiers from the same numbers, so the two
        // loops must keep using ident('T', ...) alike.
        const std::string id = ident('T', t);
        // The nine lines of one type come to a little over 200 characters and must fit in line:
        // snprintf would cut a longer text silently, while entries would still count it as
        // complete.
        std::snprintf(line, sizeof line,
                      "type(%s,\"Type %d\",\"1\",0)\n"
                      "range(%s,1,100,1,0,1000,\"\",\"\",0)\n"
                      "range(%s,0,60,5,0,3600,\"\",\" s\",0)\n"
                      "string(%s,\"North\",0)\nstring(%s,\"South\",0)\n"
                      "string(%s,\"East\",0)\nstring(%s,\"West\",0)\n"
                      "userlist(%s,LIST,0)\n",
                      id.c_str(), t, id.c_str(), id.c_str(), id.c_str(), id.c_str(), id.c_str(),
                      id.c_str(), id.c_str());
        text += line;
        // The type line counts as well as its seven entries, so this loop adds 250 * 8 = 2000 and
        // the next one 250, which makes 2250.
        entries += 8;
    }
    const char* kinds[] = {"event", "owner", "condition", "action"};
    for (int i = 0; i < 250; ++i) {
        const char* kind = kinds[i % 4];
        // Clearing bit 0x20 turns the lower-case ASCII first letter into its capital: 'o' becomes
        // 'O', so template 1 is "OAAB". The four kinds start with different letters, which keeps
        // their identifiers apart.
        const std::string id = ident(kind[0] & ~0x20, i);
        // Events take no parameters. The other kinds name three neighbouring types, wrapping at
        // the end: template 249 uses types 249, 0 and 1, so each reference meets a declared type.
        if (i % 4 == 0)
            std::snprintf(line, sizeof line, "event(%s,\"Event %d\",0)\n", id.c_str(), i);
        else
            std::snprintf(line, sizeof line,
                          "%s(%s,\"Template %d\",\"when $%s$ and $%s$ then $%s$\",0)\n", kind,
                          id.c_str(), i, ident('T', i % 250).c_str(),
                          ident('T', (i + 1) % 250).c_str(), ident('T', (i + 2) % 250).c_str());
        text += line;
        ++entries;
    }
    return text;
}

std::string writeTemp(const std::string& name, const std::string& bytes) {
    // The process number keeps two benchmark runs at the same time from writing over each other's
    // files.
    const std::string path = "/tmp/plotwright_bench_" + std::to_string(getpid()) + "_" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The path is returned even when the file could not be opened; the failure then shows when the
    // caller tries to load it.
    return path;
}

void BM_InitGeneratedGrammar(benchmark::State& state) {
    int entries = 0;
    // Generating and writing happen before the timed loop, so only the front object's work is
    // measured.
    const std::string grammar = writeTemp("grammar.txt", generateGrammar(entries));
    for (auto _ : state) {
        // A new front object for each iteration makes init start from nothing; its construction
        // and destruction are part of the measured time.
        eaCPlotwright front;
        // init answers true on failure.
        if (front.init(grammar.c_str(), userlistLength, userlistItem))
            state.SkipWithError("the generated grammar did not load");
        benchmark::DoNotOptimize(front.params.getNumItems());
    }
    std::remove(grammar.c_str());
    state.counters["entries"] = entries;
}
BENCHMARK(BM_InitGeneratedGrammar)->Unit(benchmark::kMillisecond);

// 255 events of ten conditions of three values, written by the library itself.
void BM_LoadEventList(benchmark::State& state) {
    const bool binary = state.range(0) != 0;
    std::string grammar = "event(EVNT,\"Event\",0)\ntype(NUMB,\"Number\",\"1\",0)\n"
                          "range(NUMB,1,100,1,0,1000,\"\",\"\",0)\n";
    for (int c = 0; c < 10; ++c)
        grammar +=
            "condition(" + ident('C', c) + ",\"Condition\",\"$NUMB$ and $NUMB$ of $NUMB$\",0)\n";
    const std::string grammarFile = writeTemp("events.txt", grammar);
    eaCPlotwright front;
    if (front.init(grammarFile.c_str(), userlistLength, userlistItem)) {
        state.SkipWithError("the grammar did not load");
        return;
    }
    for (int e = 0; e < 255; ++e) {
        eaCEvent* event = new eaCEvent(front.eventTemplates.getItem(0));
        event->setName(("Event " + std::to_string(e)).c_str());
        for (unsigned int c = 0; c < 10; ++c) {
            eaCCondition* condition = new eaCCondition(
                static_cast<eaCConditionTemplate*>(front.conditionTemplates.getItem(c)));
            // Each value in the list is a different number: event 2, condition 3, value 1 gives 60
            // + 9 + 1 = 70, and the last one is 7649.
            for (unsigned int v = 0; v < 3; ++v)
                condition->set(new dCString(std::to_string(e * 30 + c * 3 + v).c_str()), v);
            event->getConditions()->append(condition);
        }
        front.eventList.append(event);
    }
    const std::string symbols = std::string(JX_SOURCE_DIR) + "/" + PLOTWRIGHT_SYMBOLS;
    const std::string script = writeTemp(binary ? "events.oxb" : "events.oxs", "");
    {
        // The inner block ends the life of the writing script before the loop opens the same file
        // for reading. Note the mixed senses: loadSymbols and openWrite answer true on success,
        // save answers true on failure.
        oxCScript out;
        if (!oxCScript::loadSymbols(symbols.c_str(), "qeID_", 21) ||
            !out.openWrite(script.c_str(), binary) || front.save(&out)) {
            state.SkipWithError("the event list was not written");
            return;
        }
    }
    // The events just written must go first, or the first load would add to them and the count of
    // 255 would not hold.
    front.eventList.clear();
    for (auto _ : state) {
        oxCScript in;
        // The list's own symbol is read here because the event list's loadScript expects the "("
        // as its next token. Loading the symbols and opening the file are timed too.
        if (!oxCScript::loadSymbols(symbols.c_str(), "qeID_", 21) ||
            !in.openRead(script.c_str(), true) || in.readTokenType() != oxTOKEN_SYMBOL ||
            front.load(&in) || front.eventList.getNumItems() != 255)
            state.SkipWithError("the event list did not load");
        // Destroying the loaded events is kept out of the time, yet has to happen in each
        // iteration so that the next load starts empty.
        state.PauseTiming();
        front.eventList.clear();
        state.ResumeTiming();
    }
    std::remove(script.c_str());
    std::remove(grammarFile.c_str());
    state.SetLabel(binary ? "binary" : "text");
}
BENCHMARK(BM_LoadEventList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
