// The mission classes through archives: each class is made again by its registered name with
// what it held (and a loaded object saves the same bytes), shared variables stay shared, and
// hostile archives (records forged field by field) fail cleanly.
#include "ai/battalion.h"
#include "dString.h"
#include "eaCuewire.h"
#include "eaPlayer.h"
#include "mission/comparisons.h"
#include "mission/countdowndisplay.h"
#include "mission/eventaction.h"
#include "mission/eventdebug.h"
#include "mission/eventmessages.h"
#include "mission/factories.h"
#include "mission/objectives.h"
#include "mission/variables.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/timers.h"
#include "tests/support/capturesink.h"
#include "tests/support/gameclock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the roots (each as an object reference) into a memory archive.
Bytes save(const std::vector<poCPersistence*>& roots) {
    poCArchive out;
    out.openMemory();
    out.addFunction("createGameCondition", createGameCondition);
    out.addFunction("createGameAction", createGameAction);
    for (poCPersistence* root : roots)
        out.serialize(root, false);
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}

// Reads the roots back (claiming each); empty when the archive failed, its fault in *error.
std::vector<poCPersistence*> load(const Bytes& bytes, size_t count, std::string* error = nullptr) {
    poCArchive in;
    in.addFunction("createGameCondition", createGameCondition);
    in.addFunction("createGameAction", createGameAction);
    std::vector<poCPersistence*> roots;
    if (in.openMemory(bytes.data(), bytes.size())) {
        for (size_t i = 0; i < count; ++i) {
            poCPersistence* root = nullptr;
            in.serialize(root, true);
            roots.push_back(in.claim(root) ? root : nullptr);
        }
    }
    const bool sound = in.close();
    if (error)
        *error = in.getError();
    if (!sound) {
        for (poCPersistence* root : roots)
            delete root;
        roots.clear();
    }
    return roots;
}

template <class T> T* reload(T* object, Bytes* bytes = nullptr) {
    const Bytes written = save({object});
    if (bytes)
        *bytes = written;
    const std::vector<poCPersistence*> read = load(written, 1);
    EXPECT_EQ(read.size(), 1u);
    T* typed = read.empty() ? nullptr : dynamic_cast<T*>(read[0]);
    EXPECT_NE(typed, nullptr);
    // Read again, the object writes what it read.
    if (typed)
        EXPECT_EQ(save({typed}), written) << typeid(T).name();
    return typed;
}

TEST(missionArchive, EveryClassIsMadeAgainByItsName) {
    const struct {
        const char* name;
        const std::type_info& type;
    } classes[] = {
        {"eventaction", typeid(eventaction)}, {"eaCFlag", typeid(eaCFlag)},
        {"eaCCounter", typeid(eaCCounter)},   {"eaCCountdown", typeid(eaCCountdown)},
        {"eaCondEq", typeid(eaCondEq)},       {"eaCondGtEq", typeid(eaCondGtEq)},
        {"eaCondGt", typeid(eaCondGt)},       {"eaCondLt", typeid(eaCondLt)},
        {"eaCondLtEq", typeid(eaCondLtEq)},   {"eaCondNotEq", typeid(eaCondNotEq)},
        {"eventDebug", typeid(eventDebug)},   {"countdownDisplay", typeid(countdownDisplay)},
        {"objective", typeid(objective)},     {"objectiveList", typeid(objectiveList)},
        {"message", typeid(message)},         {"eventMessageList", typeid(eventMessageList)},
        {"eaCCuewire", typeid(eaCCuewire)},   {"eaCPlayer", typeid(eaCPlayer)},
    };
    for (const auto& c : classes) {
        poNDynCreate::poCAbstractFactory* factory = poNDynCreate::poCAbstractFactory::find(c.name);
        ASSERT_NE(factory, nullptr) << c.name;
        EXPECT_EQ(factory->getType(), c.type) << c.name;
        poCPersistence* made = poNDynCreate::poCAbstractFactory::createObject(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(typeid(*made), c.type) << c.name;
        // Made for loading, it joined no list.
        EXPECT_EQ(eaCFlag::list().count, 0) << c.name;
        EXPECT_EQ(theCountdownDisplay.getNext(), nullptr) << c.name;
        factory->destroy(made);
    }
}

TEST(missionArchive, TheDefaultConstructorsOfLoadingOnlyReportOtherwise) {
    jxtest::CaptureSink sink;
    poCArchive::poErr.addSink(&sink, false);
    delete new objective();
    delete new message();
    poCArchive::poErr.removeSink(&sink);
    ASSERT_EQ(sink.lines.size(), 2u);
    for (const std::string& l : sink.lines)
        EXPECT_NE(l.find("Default constructor only for use by serialization"), std::string::npos);
}

TEST(missionArchive, ObjectivesAndMessages) {
    objectiveList list;
    list.setObjective(0, "Find the recorder");
    list.setObjective(3, "");
    list.setObjective(7, "Bring it home");
    list.setState(7, 1);
    list.setText("Briefing\rtext");
    objectiveList* read = reload(&list);
    ASSERT_NE(read, nullptr);
    for (int32_t i = 0; i < objectiveList::kObjectives; ++i) {
        EXPECT_EQ(read->getObjective(i) == nullptr, list.getObjective(i) == nullptr) << i;
        if (list.getObjective(i))
            EXPECT_STREQ(read->getObjective(i), list.getObjective(i)) << i;
        EXPECT_EQ(read->getState(i), list.getState(i)) << i;
    }
    EXPECT_STREQ(read->getText(), "Briefing\rtext");
    delete read;

    eventMessageList messages;
    messages.addMessage("found", "You have it.");
    messages.addMessage("home", "Safe.");
    messages.addMessage("found", "Again.");
    eventMessageList* readMessages = reload(&messages);
    ASSERT_NE(readMessages, nullptr);
    ASSERT_EQ(readMessages->getCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(readMessages->getMessage(i)->getId(), messages.getMessage(i)->getId());
        EXPECT_STREQ(readMessages->getMessage(i)->getText(), messages.getMessage(i)->getText());
    }
    delete readMessages;
}

TEST(missionArchive, VariablesComeBackListedInOrderAndSharedStaysShared) {
    jxtest::setGameClock(5000, 66);
    tiCCountdownTimerEA::setTimeBase(1);
    auto* door = new eaCFlag(dCString("door"));
    auto* gate = new eaCFlag(dCString("gate"));
    auto* count = new eaCCounter(dCString("kills"));
    auto* clock = new eaCCountdown(dCString("raid"));
    gate->set(true);
    count->set(-12);
    clock->start(60);
    // Two references to one flag, as two actions naming it hold.
    const Bytes bytes = save({gate, door, gate, count, clock});
    delete door;
    delete gate;
    delete count;
    delete clock;
    ASSERT_EQ(eaCFlag::list().count, 0);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    std::vector<poCPersistence*> roots(5);
    for (poCPersistence*& r : roots)
        in.serialize(r, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(roots[0], roots[2]);
    auto* readGate = dynamic_cast<eaCFlag*>(roots[0]);
    auto* readDoor = dynamic_cast<eaCFlag*>(roots[1]);
    auto* readCount = dynamic_cast<eaCCounter*>(roots[3]);
    auto* readClock = dynamic_cast<eaCCountdown*>(roots[4]);
    ASSERT_TRUE(readGate && readDoor && readCount && readClock);
    // The list as it was: door first, then gate.
    ASSERT_EQ(eaCFlag::list().count, 2);
    EXPECT_EQ(eaCFlag::list()[0], readDoor);
    EXPECT_EQ(eaCFlag::list()[1], readGate);
    EXPECT_STREQ(readGate->getName(), "gate");
    EXPECT_TRUE(readGate->get());
    EXPECT_FALSE(readDoor->get());
    EXPECT_EQ(readCount->get(), -12);
    EXPECT_TRUE(readClock->isRunning());
    EXPECT_EQ(readClock->getRemainingSeconds(), 60);
    bool created = true;
    const dCString name("gate");
    EXPECT_EQ(eaCFlag::findOrCreate(&name, created), readGate);
    EXPECT_FALSE(created);
    delete readGate;
    delete readDoor;
    delete readCount;
    delete readClock;
}

TEST(missionArchive, TheCountdownDisplayAndItsList) {
    jxtest::setGameClock(0, 66);
    tiCCountdownTimerEA::setTimeBase(1);
    eaCCountdown raid(dCString("raid"));
    raid.start(125);
    theCountdownDisplay.show(&raid, 2);
    auto* second = new countdownDisplay(7, 8);
    const Bytes written = save({&theCountdownDisplay, &raid});
    delete second;
    // The list read is the list: the game's display leaves it.
    const std::vector<poCPersistence*> read = load(written, 2);
    ASSERT_EQ(read.size(), 2u);
    auto* display = dynamic_cast<countdownDisplay*>(read[0]);
    auto* readRaid = dynamic_cast<eaCCountdown*>(read[1]);
    ASSERT_TRUE(display && readRaid);
    EXPECT_EQ(countdownDisplay::getListHead(), display);
    ASSERT_NE(display->getNext(), nullptr);
    EXPECT_EQ(display->getNext()->getNext(), nullptr);
    EXPECT_TRUE(display->isShown());
    EXPECT_EQ(display->getCountdown(), readRaid);
    EXPECT_EQ(display->getMinutes(), 2);
    EXPECT_EQ(display->getSeconds(), 5);
    EXPECT_EQ(display->getStyle(), 0); // not kept
    delete display->getNext();
    delete display;
    delete readRaid;
    countdownDisplay::resetList();
    EXPECT_EQ(countdownDisplay::getListHead(), &theCountdownDisplay);
}

TEST(missionArchive, TheHostWithItsTablesRecordsAndSystem) {
    auto* host = new eventaction();
    const dCString word("more than");
    eventaction::parseComparison(&word);
    registerComparison(new eaCondLtEq());
    auto* kept = new battalion();
    eventaction::setBattalion(3, kept);
    host->countMissionObject(72);
    const Bytes written = save({host});
    delete host; // its comparisons go with it
    ASSERT_EQ(getComparisonCount(), 0);
    eventaction::setBattalion(3, nullptr);
    const std::vector<poCPersistence*> read = load(written, 1);
    ASSERT_EQ(read.size(), 1u);
    auto* loaded = dynamic_cast<eventaction*>(read[0]);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(getComparisonCount(), 2);
    const eaCond& first = *getComparison(0);
    const eaCond& second = *getComparison(1);
    EXPECT_EQ(typeid(first), typeid(eaCondGt));
    EXPECT_EQ(typeid(second), typeid(eaCondLtEq));
    EXPECT_NE(eventaction::getBattalion(3), nullptr); // a battalion of the archive's
    EXPECT_NE(eventaction::getBattalion(3), kept);
    EXPECT_EQ(loaded->getMissionObjectCount(72), 1);
    ASSERT_NE(loaded->getSystem(), nullptr);
    EXPECT_FALSE(loaded->getSystem()->isRead());
    EXPECT_EQ(save({loaded}), written);
    delete eventaction::getBattalion(3); // the archive's: the players would own it
    delete kept;
    delete loaded;
    EXPECT_EQ(getComparisonCount(), 0);
}

TEST(missionArchive, SmallRecordsComeBackAsTheyWere) {
    eventDebug debug(20, 40);
    debug.moveDown(10);
    eventDebug* readDebug = reload(&debug);
    ASSERT_NE(readDebug, nullptr);
    EXPECT_EQ(readDebug->getY(), 50);
    delete readDebug;
    eaCondNotEq ne;
    delete reload(&ne);
    eaCPlayer record;
    record.kind = 2;
    record.teamMask = 8;
    record.active = 1;
    eaCPlayer* readRecord = reload(&record);
    ASSERT_NE(readRecord, nullptr);
    EXPECT_EQ(readRecord->kind, 2);
    EXPECT_EQ(readRecord->teamMask, 8);
    EXPECT_EQ(readRecord->active, 1);
    delete readRecord;
}

// ---- forged records ------------------------------------------------------------------------

// A record written field by field under a stand-in class name of the real one's length, which
// the bytes then take.
class ForgedRecord : public poCPersistence {
  public:
    void serialize(poCArchive& archive, bool) override { write(archive, this); }
    // The writer gets the archive and the record itself (for references back to it).
    std::function<void(poCArchive&, poCPersistence*)> write;
};
template <int N> class Forged : public ForgedRecord {};
poNDynCreate::factory<Forged<7>> forged7("#######");
poNDynCreate::factory<Forged<11>> forged11("###########");
poNDynCreate::factory<Forged<13>> forged13("#############");
poNDynCreate::factory<Forged<16>> forged16("################");

using Writer = std::function<void(poCArchive&, poCPersistence*)>;

Bytes forge(const std::string& className, const Writer& write) {
    std::unique_ptr<ForgedRecord> record;
    switch (className.size()) {
    case 7:
        record = std::make_unique<Forged<7>>();
        break;
    case 11:
        record = std::make_unique<Forged<11>>();
        break;
    case 13:
        record = std::make_unique<Forged<13>>();
        break;
    default:
        record = std::make_unique<Forged<16>>();
        break;
    }
    record->write = write;
    poCArchive out;
    out.openMemory();
    poCPersistence* root = record.get();
    out.serialize(root, false);
    EXPECT_TRUE(out.close()) << out.getError();
    Bytes bytes = out.getBytes();
    const std::string standIn(className.size(), '#');
    auto at = std::search(bytes.begin(), bytes.end(), standIn.begin(), standIn.end());
    EXPECT_NE(at, bytes.end());
    std::copy(className.begin(), className.end(), at);
    return bytes;
}

void writeInt(poCArchive& a, int32_t v) {
    a.serialize(v, false);
}
void writeRaw(poCArchive& a, int32_t v) {
    a.serialize(&v, 4, 1, false);
}
template <class T> void writeObject(poCArchive& a, T* o) {
    a.serialize(o, false);
}
void writeString(poCArchive& a, const char* text) {
    int32_t n = text ? int32_t(std::strlen(text) + 1) : 0;
    a.serialize(n, false);
    if (n > 0)
        a.serialize(const_cast<char*>(text), 1, uint32_t(n), false);
}

TEST(missionArchive, HostileRecordsFailCleanly) {
    eaCondEq eq;
    message note("a", "b");
    objective goal("g");
    const struct {
        const char* name;
        std::string className;
        Writer write;
        const char* fault;
    } cases[] = {
        {"257 comparisons", "eventaction",
         [&](poCArchive& a, poCPersistence*) { writeRaw(a, 257); }, "257 comparisons"},
        {"a negative count of comparisons", "eventaction",
         [&](poCArchive& a, poCPersistence*) { writeRaw(a, -1); }, "-1 comparisons"},
        {"a null comparison", "eventaction",
         [&](poCArchive& a, poCPersistence*) {
             writeRaw(a, 1);
             writeObject<eaCond>(a, nullptr);
         },
         "comparison 0 is null"},
        {"a message as a comparison", "eventaction",
         [&](poCArchive& a, poCPersistence*) {
             writeRaw(a, 1);
             writeObject<poCPersistence>(a, &note);
         },
         ""},
        {"a negative list of flags", "eaCFlag",
         [&](poCArchive& a, poCPersistence*) { writeInt(a, -3); }, "a list of -3"},
        {"a null flag in the list", "eaCFlag",
         [&](poCArchive& a, poCPersistence*) {
             writeInt(a, 1);
             writeObject<poCPersistence>(a, nullptr);
         },
         "null or listed twice"},
        {"a countdown list of -1", "countdownDisplay",
         [&](poCArchive& a, poCPersistence*) {
             writeObject<countdownDisplay>(a, nullptr);
             writeInt(a, -1);
         },
         "a list of -1"},
        {"a head not the first display", "countdownDisplay",
         [&](poCArchive& a, poCPersistence* self) {
             writeObject(a, self); // the head, in a list of none
             writeInt(a, 0);
         },
         "the head is not the list's first display"},
        {"a negative message count", "eventMessageList",
         [&](poCArchive& a, poCPersistence*) { writeInt(a, -5); }, "-5 messages"},
        {"a null message", "eventMessageList",
         [&](poCArchive& a, poCPersistence*) {
             writeInt(a, 1);
             writeObject<message>(a, nullptr);
         },
         "message 0 is null"},
        {"one message twice", "eventMessageList",
         [&](poCArchive& a, poCPersistence*) {
             writeInt(a, 2);
             writeObject(a, &note);
             writeObject(a, &note);
         },
         "two owners"},
        {"one objective in two slots", "objectiveList",
         [&](poCArchive& a, poCPersistence*) {
             for (int i = 0; i < 8; ++i)
                 writeObject(a, i < 2 ? &goal : nullptr);
             writeString(a, nullptr);
         },
         "two owners"},
        {"a comparison in a slot", "objectiveList",
         [&](poCArchive& a, poCPersistence*) { writeObject<poCPersistence>(a, &eq); }, ""},
        {"a string of negative length", "objectiveList",
         [&](poCArchive& a, poCPersistence*) {
             for (int i = 0; i < 8; ++i)
                 writeObject<objective>(a, nullptr);
             writeInt(a, -7);
         },
         "string of length -7"},
    };
    for (const auto& c : cases) {
        const Bytes bytes = forge(c.className, c.write);
        std::string error;
        EXPECT_TRUE(load(bytes, 1, &error).empty()) << c.name;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(getComparisonCount(), 0) << c.name;
        EXPECT_EQ(eaCFlag::list().count, 0) << c.name;
        countdownDisplay::resetList();
    }
}

} // namespace
