// Test support of the event system: a world of test-only conditions, actions and blocks that
// log what the system asks of them, their factories, the grammar they are written in, level
// scripts built from a short description of events, and a persistent root that owns a system
// with its conditions and actions for archives.
#pragma once

#include "dString.h"
#include "eaActionQueue.h"
#include "eaCuewire.h"
#include "eaGameAction.h"
#include "eaGameCondition.h"
#include "eaLogicKinds.h"
#include "eaLogicTemplate.h"
#include "eaPlayer.h"
#include "oxfile.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "syspath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cwtest {

// What the test-only classes read and where they log.
struct World {
    // Per condition key: the slots for which its test passes.
    std::map<std::string, std::set<unsigned>> passing;
    // Block keys (key and player, "k@2") that report finished.
    std::set<std::string> released;
    // The live team of each slot (0: none): allies share one, enemies differ, neither for 0.
    int team[10] = {};
    std::vector<std::string> log;
    // The event being made at each factory call, in call order ("-" for none).
    std::vector<std::string> madeFor;
};

inline World& world() {
    static World w;
    return w;
}

inline void note(const std::string& line) {
    world().log.push_back(line);
}

inline bool allied(unsigned a, unsigned b) {
    return a < 10 && b < 10 && world().team[a] && world().team[a] == world().team[b];
}
inline bool enemies(unsigned a, unsigned b) {
    return a < 10 && b < 10 && world().team[a] && world().team[b] &&
           world().team[a] != world().team[b];
}

inline void serializeKey(poCArchive& archive, std::string& key, bool loading) {
    char* text = loading ? nullptr : key.data();
    archive.serialize(text, loading);
    if (loading) {
        key = text ? text : "";
        delete[] text;
    }
}

// "TEST" (group, key) and "SOLO" (key, no group): passes for the slots of its key.
class TestCondition : public eaCGameCondition {
  public:
    TestCondition() = default;
    explicit TestCondition(std::string k) : key(std::move(k)) {}
    bool test(unsigned player) override {
        note("test " + key + " " + std::to_string(player));
        return world().passing[key].count(player) > 0;
    }
    bool isAlly(unsigned a, unsigned b) override { return allied(a, b); }
    bool isEnemy(unsigned a, unsigned b) override { return enemies(a, b); }
    void serialize(poCArchive& archive, bool loading) override {
        if (archive.serializeBase(*this, loading))
            eaCGameCondition::serialize(archive, loading);
        serializeKey(archive, key, loading);
    }
    std::string key;
};

// "SUMS" (group, inner group, key): walks an inner condition over the inner group with its own
// current player, as a summing condition does; holds when the inner walk found a member.
class GroupSumCondition : public TestCondition {
  public:
    GroupSumCondition() = default;
    GroupSumCondition(std::string k, const char* innerGroup) : TestCondition(k), inner(k + "'") {
        const dCString text(innerGroup);
        inner.setGroup(text);
    }
    bool test(unsigned player) override {
        note("sum " + key + " " + std::to_string(player) + " as " +
             std::to_string(getConditionCurrentPlayer()));
        const bool found =
            inner.testGroup(getConditionCurrentSystem(), getConditionCurrentPlayer());
        note("inner current " + std::to_string(inner.getConditionCurrentPlayer()));
        return found;
    }
    void serialize(poCArchive& archive, bool loading) override {
        TestCondition::serialize(archive, loading);
        archive.serialize(inner, loading);
    }
    TestCondition inner;
};

// "DOIT" (group, key) logs; "HOLD" (group, key) logs and blocks its queue until its key and
// player are released; "PAIR" hands two blocks, the second's key marked with a "'".
class TestAction : public eaCGameAction {
  public:
    TestAction() = default;
    TestAction(std::string k, int32_t blocks) : key(std::move(k)), holds(blocks) {}
    bool perform(eaCActionQueue* queue, unsigned player) override;
    bool isAlly(unsigned a, unsigned b) override { return allied(a, b); }
    bool isEnemy(unsigned a, unsigned b) override { return enemies(a, b); }
    void serialize(poCArchive& archive, bool loading) override {
        if (archive.serializeBase(*this, loading))
            eaCGameAction::serialize(archive, loading);
        serializeKey(archive, key, loading);
        archive.serialize(holds, loading);
    }
    std::string key;
    int32_t holds = 0;
};

class TestBlock : public eaCActionBlock {
  public:
    TestBlock() = default;
    explicit TestBlock(std::string k) : key(std::move(k)) {}
    ~TestBlock() override { note("end " + key); }
    bool isFinished() override {
        note("poll " + key);
        return world().released.count(key) > 0;
    }
    void serialize(poCArchive& archive, bool loading) override {
        if (archive.serializeBase(*this, loading))
            eaCActionBlock::serialize(archive, loading);
        serializeKey(archive, key, loading);
    }
    std::string key;
};

inline bool TestAction::perform(eaCActionQueue* queue, unsigned player) {
    note("do " + key + " " + std::to_string(player));
    // A read count can be anything: one past the queue's limit still shows the drop, and a block's
    // key grows with its index, so more would only cost memory.
    const int32_t made = std::min<int32_t>(holds, int32_t(eaCActionQueue::kMaxBlocks) + 1);
    for (int32_t i = 0; i < made; ++i)
        queue->blockActions(
            new TestBlock(key + "@" + std::to_string(player) + std::string(size_t(i), '\'')));
    return false;
}

inline poNDynCreate::factory<TestCondition> testConditionFactory("cwTestCondition");
inline poNDynCreate::factory<GroupSumCondition> groupSumFactory("cwGroupSumCondition");
inline poNDynCreate::factory<TestAction> testActionFactory("cwTestAction");
inline poNDynCreate::factory<TestBlock> testBlockFactory("cwTestBlock");

// Every condition and action the factories made, in the order made (the host's lists).
struct Made {
    std::vector<eaCGameCondition*> conditions;
    std::vector<eaCGameAction*> actions;
};
inline Made& made() {
    static Made m;
    return m;
}

inline std::vector<std::string> values(eaCLogic* logic) {
    std::vector<std::string> out;
    for (dCString* v = logic->getFirstValue(); v; v = logic->getNextValue())
        out.push_back(v->get());
    return out;
}

inline std::string identOf(eaCLogic* logic) {
    return logic->getLogicType()->getIdent().getIdentString();
}

inline void noteEventBeingMade() {
    const char* event = eaCCuewire::eventBeingMade();
    world().madeFor.push_back(event ? event : "-");
}

inline eaCGameCondition* makeCondition(eaCCondition* item) {
    noteEventBeingMade();
    const std::string ident = identOf(item);
    const std::vector<std::string> v = values(item);
    eaCGameCondition* made = nullptr;
    if (ident == "TEST" && v.size() == 2)
        made = new TestCondition(v[1]);
    else if (ident == "SOLO" && v.size() == 1)
        made = new TestCondition(v[0]);
    else if (ident == "SUMS" && v.size() == 3)
        made = new GroupSumCondition(v[2], v[1].c_str());
    // An empty group text stands for no group in the fixtures.
    if (made && ident != "SOLO" && !v[0].empty())
        made->setGroup(dCString(v[0].c_str()));
    if (made) {
        note("make " + ident + " " + v.back());
        cwtest::made().conditions.push_back(made);
    }
    return made;
}

inline eaCGameAction* makeAction(eaCAction* item) {
    noteEventBeingMade();
    const std::string ident = identOf(item);
    const std::vector<std::string> v = values(item);
    const int32_t holds = ident == "DOIT" ? 0 : ident == "HOLD" ? 1 : ident == "PAIR" ? 2 : -1;
    if (holds < 0 || v.size() != 2)
        return nullptr;
    note("make " + ident + " " + v[1]);
    TestAction* made = new TestAction(v[1], holds);
    if (!v[0].empty())
        made->setGroup(dCString(v[0].c_str()));
    cwtest::made().actions.push_back(made);
    return made;
}

// The grammar the fixtures are written in; "NOPE" is known to the grammar but not to the
// factories.
inline const char* const kGrammar = R"(event(EVNT,"Event",0)
owner(OWNR,"Owner","$GRUP$",0)
type(GRUP,"Group","players",0)
arbitrary(GRUP)
type(NAME,"Name","a",0)
arbitrary(NAME)
condition(TEST,"Test","$GRUP$ pass $NAME$",0)
condition(SOLO,"Solo","$NAME$ passes",0)
condition(SUMS,"Sum","$GRUP$ sum $GRUP$ $NAME$",0)
condition(NOPE,"Nope","$NAME$",0)
action(DOIT,"Do","$GRUP$ do $NAME$",0)
action(HOLD,"Hold","$GRUP$ hold $NAME$",0)
action(PAIR,"Pair","$GRUP$ pair $NAME$",0)
action(NOPE,"Nope","$NAME$",0)
)";

// One event of a fixture level: owners' group texts; conditions and actions as ident and values.
struct Ev {
    std::string name;
    std::vector<std::string> owners;
    std::vector<std::vector<std::string>> conditions;
    std::vector<std::vector<std::string>> actions;
    bool ored = false;
    bool oneShot = true;
};

inline std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A level script whose level block holds a few blocks and the events (none: no event list).
inline std::string levelText(const std::vector<Ev>& events, bool withList = true) {
    std::string s = "(\n level (\n  title ( \"Fixture\" )\n  mapsize ( 64 64 )\n";
    if (withList) {
        s += "  eventlist (\n";
        for (const Ev& e : events) {
            s += "   event ( eventtype ( \"EVNT\" )";
            if (!e.name.empty())
                s += " eventname ( " + quoted(e.name) + " )";
            s += " orconditions ( " + std::string(e.ored ? "1" : "0") + " )";
            s += " oneshot ( " + std::string(e.oneShot ? "1" : "0") + " )\n";
            if (!e.owners.empty()) {
                s += "    ownerlist (";
                for (const std::string& o : e.owners)
                    s += " owner ( ownertype ( \"OWNR\" ) ownerparameter ( " + quoted(o) + " ) )";
                s += " )\n";
            }
            auto items = [&s](const char* list, const char* item, const char* type,
                              const char* parameter,
                              const std::vector<std::vector<std::string>>& all) {
                if (all.empty())
                    return;
                s += std::string("    ") + list + " (";
                for (const std::vector<std::string>& i : all) {
                    s += std::string(" ") + item + " ( " + type + " ( " + quoted(i[0]) + " )";
                    for (size_t k = 1; k < i.size(); ++k)
                        s += std::string(" ") + parameter + " ( " + quoted(i[k]) + " )";
                    s += " )";
                }
                s += " )\n";
            };
            items("conditionlist", "condition", "conditiontype", "conditionparameter",
                  e.conditions);
            items("actionlist", "action", "actiontype", "actionparameter", e.actions);
            s += "   )\n";
        }
        s += "  )\n";
    }
    s += "  credits ( 100 )\n )\n)\n";
    return s;
}

inline std::string userPath(const std::string& name) {
    return (std::filesystem::path(sys::userFolder()) / name).string();
}

inline void writeFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(sys::userFolder());
    std::ofstream(userPath(name), std::ios::binary) << text;
}

// The grammar and the symbol header are found through the engine's search paths: the test's
// user folder (where it writes "jx.grm"; each test has its own) and the shipped symbol folder.
inline void addSearchPaths() {
    std::filesystem::create_directories(sys::userFolder());
    for (const std::string& folder :
         {sys::userFolder(), std::string(JX_SOURCE_DIR) + "/data/Symbols"}) {
        bool known = false;
        for (int i = 0; i < oxCFile::getPathCount(); ++i)
            known = known || folder == oxCFile::getPath(i);
        if (!known)
            oxCFile::addPath(folder.c_str());
    }
}

// Records for slots 1..8: the active ones with their kinds (1 human, 2 computer); the team
// masks are the records' own (the system reads relations from the conditions and actions).
inline void fillRecords(eaCPlayer* records, const std::vector<int>& kinds) {
    for (int i = 0; i < eaCCuewire::kMaxPlayers; ++i) {
        records[i] = eaCPlayer();
        if (i < int(kinds.size()) && kinds[i] > 0) {
            records[i].kind = kinds[i];
            records[i].active = 1;
            records[i].teamMask = 1;
        }
    }
}

inline void deleteMade() {
    for (eaCGameCondition* c : made().conditions)
        delete c;
    for (eaCGameAction* a : made().actions)
        delete a;
    made().conditions.clear();
    made().actions.clear();
}

// A system with its records and the conditions and actions it made, as a host keeps them; an
// archive writes and reads it whole (the system first, then the host's lists).
class TestRoot : public poCPersistence {
  public:
    TestRoot() = default;
    ~TestRoot() override {
        delete system;
        for (eaCGameCondition* c : conditions)
            delete c;
        for (eaCGameAction* a : actions)
            delete a;
    }
    void serialize(poCArchive& archive, bool loading) override {
        for (eaCPlayer& r : records)
            archive.serialize(r, loading);
        archive.addFunction("makeCondition", makeCondition);
        archive.addFunction("makeAction", makeAction);
        archive.serialize(system, loading);
        if (loading && !archive.claim(system))
            system = nullptr;
        uint32_t n = uint32_t(conditions.size());
        archive.serialize(n, loading);
        if (loading && !archive.checkCount(n, 4, "conditions"))
            return;
        if (loading)
            conditions.assign(n, nullptr);
        for (eaCGameCondition*& c : conditions) {
            archive.serialize(c, loading);
            if (loading && !archive.claim(c))
                c = nullptr;
        }
        n = uint32_t(actions.size());
        archive.serialize(n, loading);
        if (loading && !archive.checkCount(n, 4, "actions"))
            return;
        if (loading)
            actions.assign(n, nullptr);
        for (eaCGameAction*& a : actions) {
            archive.serialize(a, loading);
            if (loading && !archive.claim(a))
                a = nullptr;
        }
        if (loading && system)
            system->setPlayerTable(records, eaCCuewire::kMaxPlayers);
    }
    eaCPlayer records[eaCCuewire::kMaxPlayers];
    eaCCuewire* system = nullptr;
    std::vector<eaCGameCondition*> conditions;
    std::vector<eaCGameAction*> actions;
};

inline poNDynCreate::factory<TestRoot> testRootFactory("cwTestRoot");

} // namespace cwtest
