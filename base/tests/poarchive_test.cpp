// Archives: every kind of value written and read back, object identity through shared
// references and cycles, class-wide data once per archive, function pointers by name, and the
// clean failure of cut, forged and mismatched archives.
#include "capturesink.h"
#include "dString.h"
#include "oxpath.h"
#include "oxvector.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A small persistent leaf: a number and a name.
class Leaf : public poCPersistence {
  public:
    Leaf() = default;
    explicit Leaf(int v) : value(v) {}
    void serialize(poCArchive& ar, bool loading) override {
        ar.serialize(value, loading);
        ar.serialize(name, loading);
    }
    int32_t value = 0;
    dCString name;
};

// A node that references other nodes (shared, not owned) and owns (and claims) one leaf; it
// counts how often its class-wide part was written or read.
class Node : public poCPersistence {
  public:
    Node() = default;
    explicit Node(int v) : id(v) {}
    ~Node() override {
        if (!dyn)
            delete leaf;
    }
    void serialize(poCArchive& ar, bool loading) override {
        if (ar._isFirstSerialize("Node")) {
            ++classParts;
            ar.serialize(classWide, loading);
        }
        ar.serialize(id, loading);
        ar.serialize(next, loading);
        ar.serialize(other, loading);
        Leaf* read = loading ? nullptr : leaf;
        ar.serialize(read, loading);
        if (loading)
            leaf = ar.claim(read) ? read : nullptr;
        ar.serialize(inner, loading);
    }
    static int classParts;
    static int32_t classWide;
    int32_t id = 0;
    Node* next = nullptr;
    Node* other = nullptr;
    Leaf* leaf = nullptr;
    Leaf inner;
};
int Node::classParts = 0;
int32_t Node::classWide = 0;

// A derived class that asks the base-class gate first.
class Tagged : public Leaf {
  public:
    void serialize(poCArchive& ar, bool loading) override {
        if (ar.serializeBase(*this, loading))
            Leaf::serialize(ar, loading);
        ar.serialize(tag, loading);
    }
    short version() const override { return version_; }
    int16_t tag = 0;
    static short version_;
};
short Tagged::version_ = 3;

// A link of a chain: one reference and nothing else, so that deep nesting costs few bytes.
class Chain : public poCPersistence {
  public:
    Chain() { ++alive; }
    ~Chain() override { --alive; }
    void serialize(poCArchive& ar, bool loading) override { ar.serialize(next, loading); }
    Chain* next = nullptr;
    static int alive;
};
int Chain::alive = 0;

poNDynCreate::factory<Leaf> g_leafFactory("TestLeaf");
poNDynCreate::factory<Chain> g_chainFactory("TestChain");
poNDynCreate::factory<Node> g_nodeFactory("TestNode");
poNDynCreate::factory<Tagged> g_taggedFactory("TestTagged");

int twice(int x) {
    return 2 * x;
}
int thrice(int x) {
    return 3 * x;
}
float half(float x) {
    return x / 2;
}

std::vector<unsigned char> write(const std::function<void(poCArchive&)>& body) {
    poCArchive ar;
    ar.openMemory();
    body(ar);
    EXPECT_TRUE(ar.close()) << ar.getError();
    return ar.getBytes();
}

// Reads the bytes; returns the archive's error text ("" when sound and fully read).
std::string read(const std::vector<unsigned char>& bytes,
                 const std::function<void(poCArchive&)>& body) {
    poCArchive ar;
    if (ar.openMemory(bytes.data(), bytes.size()))
        body(ar);
    ar.close();
    return ar.getError();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every kind of value once; compared field by field after a round trip.
struct AllKinds {
    bool b = false;
    unsigned char u8 = 0;
    signed char i8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    float f = 0;
    char* text = nullptr;
    char* none = nullptr;
    int32_t raw[4] = {};
    Leaf embedded;
    Leaf* pointer = nullptr;
    Leaf* array[3] = {};
    int (*fn)(int) = nullptr;
    oxCVector3d v{0, 0, 0};
    oxCPath path;

    ~AllKinds() {
        delete[] text;
        delete[] none;
        std::set<Leaf*> owned{pointer, array[0], array[1], array[2]};
        for (Leaf* l : owned)
            delete l;
    }
    void serialize(poCArchive& ar, bool loading) {
        ar.addFunction("twice", twice);
        ar.serialize(b, loading);
        ar.serialize(u8, loading);
        ar.serialize(i8, loading);
        ar.serialize(i16, loading);
        ar.serialize(u16, loading);
        ar.serialize(i32, loading);
        ar.serialize(u32, loading);
        ar.serialize(i64, loading);
        ar.serialize(f, loading);
        ar.serialize(text, loading);
        ar.serialize(none, loading);
        ar.serialize(raw, sizeof raw[0], 4, loading);
        ar.serialize(embedded, loading);
        ar.serialize(pointer, loading);
        ar.serialize(array, 3, loading);
        ar.serialize(fn, loading);
        ar.serialize(v, loading);
        ar.serialize(path, loading);
        // The leaves it deletes are its own: claimed once each, as read so far.
        if (loading)
            for (Leaf* l : std::set<Leaf*>{pointer, array[0], array[1], array[2]})
                ar.claim(l);
    }
};

// A path with every field away from its default.
void fillPath(oxCPath& path) {
    const oxCVector3d points[3] = {{1, 2, 3}, {-4, 5.5f, 6}, {7, 8, -9}};
    const float times[3] = {0.0f, 0.25f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        path.insertWaypoint(i);
        path.setWaypointPosition(i, points[i]);
        path.setWaypointRelativeTime(i, times[i]);
    }
    path.setBankAmount(0.75f);
    path.setFlag(OX_PATH_ORIENT | OX_PATH_SPLINE | OX_PATH_KEEP_HEIGHT);
    path.setUpdateMode(oxANIMATOR_PERIODIC);
    path.setFrameStep(3);
    path.setFrameRate(25);
    path.setDuration(12.5f);
    path.setPhase(0.125f);
    path.setVariableDuration(true, 10.0f, 20.0f, 5.0f);
    path.setMode(oxANIMATOR_PINGPONG);
}

// A filled path of a fixed ten-second run from its start, as the run-state tests play it.
void fillTenSecondRun(oxCPath& path) {
    fillPath(path);
    path.setVariableDuration(false, 0.0f, 0.0f, 0.0f);
    path.setPhase(0.0f);
    path.setDuration(10.0f);
}

void fill(AllKinds& k) {
    k.b = true;
    k.u8 = 200;
    k.i8 = -100;
    k.i16 = -30000;
    k.u16 = 60000;
    k.i32 = -2000000000;
    k.u32 = 4000000000u;
    k.i64 = -9000000000000000000LL;
    k.f = 3.25f;
    k.text = new char[6];
    std::memcpy(k.text, "hello", 6);
    k.raw[0] = 1, k.raw[1] = -2, k.raw[2] = 3, k.raw[3] = 0x7FFFFFFF;
    k.embedded.value = 11;
    k.embedded.name = "inner";
    k.pointer = new Leaf(22);
    k.array[0] = k.pointer; // shared with the pointer field
    k.array[2] = new Leaf(33);
    k.fn = twice;
    k.v = oxCVector3d(1.5f, -2.5f, 1e30f);
    fillPath(k.path);
}

} // namespace

TEST(poCArchive, EveryKindOfValueRoundTrips) {
    AllKinds out;
    fill(out);
    const auto bytes = write([&](poCArchive& ar) { out.serialize(ar, false); });
    AllKinds in;
    EXPECT_EQ(read(bytes, [&](poCArchive& ar) { in.serialize(ar, true); }), "");
    EXPECT_EQ(in.b, out.b);
    EXPECT_EQ(in.u8, out.u8);
    EXPECT_EQ(in.i8, out.i8);
    EXPECT_EQ(in.i16, out.i16);
    EXPECT_EQ(in.u16, out.u16);
    EXPECT_EQ(in.i32, out.i32);
    EXPECT_EQ(in.u32, out.u32);
    EXPECT_EQ(in.i64, out.i64);
    EXPECT_EQ(in.f, out.f);
    EXPECT_STREQ(in.text, "hello");
    EXPECT_EQ(in.none, nullptr);
    EXPECT_EQ(std::memcmp(in.raw, out.raw, sizeof in.raw), 0);
    EXPECT_EQ(in.embedded.value, 11);
    EXPECT_STREQ(in.embedded.name.get(), "inner");
    ASSERT_NE(in.pointer, nullptr);
    EXPECT_EQ(in.pointer->value, 22);
    EXPECT_EQ(in.array[0], in.pointer);
    EXPECT_EQ(in.array[1], nullptr);
    ASSERT_NE(in.array[2], nullptr);
    EXPECT_EQ(in.array[2]->value, 33);
    EXPECT_EQ(in.fn, &twice);
    EXPECT_EQ(in.v.x, 1.5f);
    EXPECT_EQ(in.v.y, -2.5f);
    EXPECT_EQ(in.v.z, 1e30f);
    EXPECT_EQ(in.path.getNumWaypoints(), 3);
}

TEST(poCArchive, APathNodeKeepsItsRouteFlagsAndAnimator) {
    oxCPath out;
    fillPath(out);
    const auto bytes = write([&](poCArchive& ar) { ar.serialize(out, false); });
    oxCPath in;
    in.insertWaypoint(0); // replaced by what is read
    in.setFlag(OX_PATH_HIDE_LINES);
    in.setDelay(0.0f);
    EXPECT_EQ(read(bytes, [&](poCArchive& ar) { ar.serialize(in, true); }), "");
    ASSERT_EQ(in.getNumWaypoints(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(in.getWaypointPosition(i), out.getWaypointPosition(i)) << i;
        EXPECT_EQ(in.getWaypointRelativeTime(i), out.getWaypointRelativeTime(i)) << i;
    }
    EXPECT_EQ(in.getBankAmount(), 0.75f);
    EXPECT_EQ(in.getFlags(), out.getFlags());
    EXPECT_EQ(in.getMode(), oxANIMATOR_PINGPONG);
    EXPECT_EQ(in.getUpdateMode(), oxANIMATOR_PERIODIC);
    EXPECT_EQ(in.getFrameStep(), 3);
    EXPECT_EQ(in.getFrameRate(), 25);
    EXPECT_EQ(in.getPhase(), 0.125f);
    bool active = false;
    float start = 0, end = 0, change = 0;
    in.getVariableDuration(active, start, end, change);
    EXPECT_TRUE(active);
    EXPECT_EQ(start, 10.0f);
    EXPECT_EQ(end, 20.0f);
    EXPECT_EQ(change, 5.0f);
    EXPECT_EQ(in.getDuration(), 10.0f) << "a duration change starts from its start";
    // The positions along the route are the same.
    EXPECT_EQ(in.getInterpolatedPosition(0.6f), out.getInterpolatedPosition(0.6f));

    // A path with no waypoints empties the one it is read into.
    oxCPath empty;
    empty.setDelay(2.0f);
    const auto emptyBytes = write([&](poCArchive& ar) { ar.serialize(empty, false); });
    EXPECT_EQ(read(emptyBytes, [&](poCArchive& ar) { ar.serialize(in, true); }), "");
    EXPECT_EQ(in.getNumWaypoints(), 0);
    EXPECT_EQ(in.getFlags(), 0u);
    EXPECT_EQ(in.getDelay(), 2.0f);
    EXPECT_EQ(in.getMode(), oxANIMATOR_OFF);
}

// A unit half way along its route when the game was saved goes on from there: the run's start
// on the clock comes back, not the clock of the moment the archive is read (a loaded game reads
// its objects before its clock).
TEST(poCArchive, ARunningPathGoesOnFromWhereItWasAfterARead) {
    const struct {
        const char* what;
        oxAnimatorMode mode;
    } cases[] = {{"played once", oxANIMATOR_PLAYONCE}, {"looped", oxANIMATOR_LOOPFORWARD}};
    for (const auto& c : cases) {
        oxCAnimator::setTime(5.0f, true);
        oxCPath out;
        fillTenSecondRun(out);
        out.setMode(c.mode);
        oxCAnimator::setTime(7.0f, false);
        const auto bytes = write([&](poCArchive& ar) { ar.serialize(out, false); });
        // The loading game's clock, before its own saved time is back.
        oxCAnimator::setTime(0.5f, true);
        oxCPath in;
        EXPECT_EQ(read(bytes, [&](poCArchive& ar) { ar.serialize(in, true); }), "") << c.what;
        oxCAnimator::setTime(7.5f, false);
        EXPECT_FLOAT_EQ(in.getInterpolatedTime(), 0.25f) << c.what;
        EXPECT_FLOAT_EQ(in.getInterpolatedTime(), out.getInterpolatedTime()) << c.what;
    }
    oxCAnimator::setTime(0.0f, true);
}

// A path saved paused, waiting for its delayed start, in the middle of a duration change or at
// the end of its single run is read while the clock stands elsewhere: from the saved time on it
// stands where the unbroken path does at every later clock time, each of them moving it.
TEST(poCArchive, APathsPauseDelayedStartAndChangingDurationComeBackAfterARead) {
    const struct {
        const char* what;
        void (*start)(oxCPath&);  // at the clock time 5, with a duration of 10 and no phase
        void (*atSave)(oxCPath&); // at the clock time 7, before the save
        void (*later)(oxCPath&);  // at the clock time 9, on both paths
    } cases[] = {
        {"paused at 6", [](oxCPath& p) { p.setMode(oxANIMATOR_LOOPFORWARD); },
         [](oxCPath& p) {
             oxCAnimator::setTime(6.0f, false);
             p.pause();
             oxCAnimator::setTime(7.0f, false);
         },
         [](oxCPath& p) { p.unpause(); }},
        {"waiting to start at 8",
         [](oxCPath& p) {
             p.setDelay(3.0f);
             p.setMode(oxANIMATOR_PLAYONCE);
         },
         [](oxCPath&) {}, [](oxCPath&) {}},
        {"its duration going from 4 to 20 over 8 seconds",
         [](oxCPath& p) {
             p.setVariableDuration(true, 4.0f, 20.0f, 8.0f);
             p.setMode(oxANIMATOR_LOOPFORWARD);
         },
         [](oxCPath& p) { p.getInterpolatedTime(); }, [](oxCPath&) {}},
        {"its single run ended at 6",
         [](oxCPath& p) {
             p.setDuration(0.5f);
             p.setMode(oxANIMATOR_PLAYONCE);
         },
         [](oxCPath& p) { p.getInterpolatedTime(); }, [](oxCPath&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oxCAnimator::setTime(5.0f, true);
        oxCPath out;
        fillTenSecondRun(out);
        c.start(out);
        oxCAnimator::setTime(7.0f, false);
        c.atSave(out);
        const auto bytes = write([&](poCArchive& ar) { ar.serialize(out, false); });
        // The loading game's clock, before its own saved time is back.
        oxCAnimator::setTime(0.5f, true);
        oxCPath in;
        ASSERT_EQ(read(bytes, [&](poCArchive& ar) { ar.serialize(in, true); }), "");
        EXPECT_EQ(in.isFinished(), out.isFinished());
        EXPECT_EQ(in.isPaused(), out.isPaused());
        EXPECT_EQ(in.isDelayActive(), out.isDelayActive());
        oxCAnimator::setTime(7.0f, true);
        bool moved = false;
        float before = out.getInterpolatedTime();
        EXPECT_FLOAT_EQ(in.getInterpolatedTime(), before);
        for (const float now : {7.5f, 8.5f, 9.0f, 10.0f, 12.0f}) {
            oxCAnimator::setTime(now, false);
            if (now == 9.0f) {
                c.later(out);
                c.later(in);
            }
            const float expected = out.getInterpolatedTime();
            EXPECT_FLOAT_EQ(in.getInterpolatedTime(), expected) << now;
            EXPECT_FLOAT_EQ(in.getDuration(), out.getDuration()) << now;
            EXPECT_EQ(in.getMode(), out.getMode()) << now;
            moved = moved || expected != before;
            before = expected;
        }
        // The case's path is not one that stands still, whose every clock time is alike.
        EXPECT_TRUE(moved || out.isFinished());
    }
    oxCAnimator::setTime(0.0f, true);
}

TEST(poCArchive, AForgedPathRecordFailsAndLeavesTheNodeAlone) {
    oxCPath out;
    fillPath(out);
    const auto bytes = write([&](poCArchive& ar) { ar.serialize(out, false); });
    // Header 8 bytes, tag, count, 3 waypoints of 16 bytes, then the settings: bank, flags, mode.
    const size_t count = 8 + 1;
    const size_t mode = count + 4 + 3 * 16 + 8;
    // After the 52 bytes of settings: the run's start, change end, pause time and flags.
    const size_t runFlags = mode - 8 + 52 + 12;
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        const char* expected;
    } cases[] = {
        {"count beyond the data", count, 0x10000000u, "path waypoints of 268435456 entries"},
        {"count one too many", count, 4u, "archive cut short in path"},
        {"mode out of range", mode, 7u, "out of range"},
        {"negative update mode", mode + 4, 0xFFFFFFFFu, "out of range"},
        {"an unknown run flag", runFlags, 8u, "out of range"},
        {"another kind", 8, 16u, "path expected, vector found"},
    };
    for (const auto& c : cases) {
        auto forged = bytes;
        if (c.at == 8)
            forged[8] = uint8_t(c.value);
        else
            std::memcpy(forged.data() + c.at, &c.value, 4);
        oxCPath in;
        in.insertWaypoint(0);
        in.setWaypointPosition(0, oxCVector3d(5, 5, 5));
        in.setBankAmount(2.0f);
        const std::string error =
            read(forged, [&](poCArchive& ar) { EXPECT_FALSE(ar.serialize(in, true)); });
        EXPECT_TRUE(contains(error, c.expected)) << c.what << ": " << error;
        ASSERT_EQ(in.getNumWaypoints(), 1) << c.what;
        EXPECT_EQ(in.getWaypointPosition(0), oxCVector3d(5, 5, 5)) << c.what;
        EXPECT_EQ(in.getBankAmount(), 2.0f) << c.what;
    }
}

TEST(poCArchive, ACutArchiveFailsAtEveryLengthWithoutCrashing) {
    AllKinds out;
    fill(out);
    const auto bytes = write([&](poCArchive& ar) { out.serialize(ar, false); });
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(n));
        AllKinds in;
        const std::string error = read(cut, [&](poCArchive& ar) { in.serialize(ar, true); });
        EXPECT_FALSE(error.empty()) << "cut at " << n;
    }
}

TEST(poCArchive, SharedReferencesAndCyclesKeepTheirIdentity) {
    // a -> b -> c -> a, every node's `other` is b, and one leaf is owned by a.
    Node a(1), b(2), c(3);
    a.next = &b;
    b.next = &c;
    c.next = &a;
    a.other = b.other = c.other = &b;
    a.leaf = new Leaf(7);
    Node* root = &a;
    Node::classParts = 0;
    Node::classWide = 42;
    const auto bytes = write([&](poCArchive& ar) { ar.serialize(root, false); });
    EXPECT_EQ(Node::classParts, 1);

    Node::classParts = 0;
    Node::classWide = 0;
    Node* back = nullptr;
    size_t objects = 0;
    EXPECT_EQ(read(bytes,
                   [&](poCArchive& ar) {
                       ar.serialize(back, true);
                       objects = ar.getNumObjects();
                   }),
              "");
    EXPECT_EQ(Node::classParts, 1);
    EXPECT_EQ(Node::classWide, 42);
    ASSERT_NE(back, nullptr);
    Node* b2 = back->next;
    Node* c2 = b2->next;
    EXPECT_EQ(c2->next, back);
    EXPECT_EQ(back->other, b2);
    EXPECT_EQ(b2->other, b2);
    EXPECT_EQ(c2->other, b2);
    EXPECT_EQ(back->id * 100 + b2->id * 10 + c2->id, 123);
    ASSERT_NE(back->leaf, nullptr);
    EXPECT_EQ(back->leaf->value, 7);
    // Three nodes, their three embedded leaves, the one owned leaf, and the four leaves'
    // embedded names.
    EXPECT_EQ(objects, 11u);
    delete c2;
    delete b2;
    delete back;
}

TEST(poCArchive, AReferenceToAnEmbeddedObjectResolvesToIt) {
    Node n(5);
    Leaf* toInner = &n.inner;
    const auto bytes = write([&](poCArchive& ar) {
        ar.serialize(n, false);
        ar.serialize(toInner, false);
    });
    Node back;
    Leaf* ref = nullptr;
    EXPECT_EQ(read(bytes,
                   [&](poCArchive& ar) {
                       ar.serialize(back, true);
                       ar.serialize(ref, true);
                   }),
              "");
    EXPECT_EQ(ref, &back.inner);
}

TEST(poCArchive, TheBaseClassGateAnswersTrueUntilTheArchiveFails) {
    Tagged t;
    t.value = 9;
    t.tag = -4;
    Tagged* p = &t;
    const auto bytes = write([&](poCArchive& ar) { ar.serialize(p, false); });
    Tagged* back = nullptr;
    EXPECT_EQ(read(bytes, [&](poCArchive& ar) { ar.serialize(back, true); }), "");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 9);
    EXPECT_EQ(back->tag, -4);
    delete back;

    poCArchive ar;
    ar.openMemory();
    EXPECT_TRUE(ar.serializeBase(t, false));
    EXPECT_FALSE(ar.serializeBase(t, true)); // the wrong direction fails the archive
    EXPECT_FALSE(ar.serializeBase(t, false));
    EXPECT_TRUE(ar.isFailed());
}

TEST(poCArchive, FunctionPointersTravelByTheirName) {
    int (*fn)(int) = thrice;
    {
        // Not made known: writing fails.
        poCArchive ar;
        ar.openMemory();
        EXPECT_FALSE(ar.serialize(fn, false));
        EXPECT_TRUE(contains(ar.getError(), "not made known"));
    }
    const auto bytes = write([&](poCArchive& ar) {
        ar.addFunction("thrice", thrice);
        ar.addFunction("thrice", thrice); // again: no change
        ar.serialize(fn, false);
    });
    int (*back)(int) = nullptr;
    EXPECT_EQ(read(bytes,
                   [&](poCArchive& ar) {
                       ar.addFunction("thrice", thrice);
                       ar.serialize(back, true);
                   }),
              "");
    EXPECT_EQ(back, &thrice);
    EXPECT_EQ(back(2), 6);
}

TEST(poCArchive, FaultyArchivesFailCleanlyWithAClearText) {
    // Each case writes something, may forge the bytes, and reads it back expecting a failure
    // whose text contains the given part.
    struct Case {
        const char* name;
        std::function<void(poCArchive&)> writer;
        std::function<void(std::vector<unsigned char>&)> forge;
        std::function<void(poCArchive&)> reader;
        const char* expected;
    };
    auto replace = [](std::vector<unsigned char>& b, const std::string& from,
                      const std::string& to) {
        std::string s(b.begin(), b.end());
        const size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos);
        std::memcpy(b.data() + at, to.data(), to.size());
    };
    // The uint32 that follows the first occurrence of a tag byte.
    auto setU32After = [](std::vector<unsigned char>& b, unsigned char tag, uint32_t v) {
        for (size_t i = 8; i < b.size(); ++i)
            if (b[i] == tag) {
                std::memcpy(b.data() + i + 1, &v, 4);
                return;
            }
        FAIL() << "tag not found";
    };
    Leaf leafObj(1);
    Node nodeObj(2);
    const auto keep = [](auto&) {};
    const Case cases[] = {
        {"unknown class name",
         [&](poCArchive& ar) {
             Leaf* p = &leafObj;
             ar.serialize(p, false);
         },
         [&](std::vector<unsigned char>& b) { replace(b, "TestLeaf", "TestLeaX"); },
         [](poCArchive& ar) {
             Leaf* p = nullptr;
             ar.serialize(p, true);
             EXPECT_EQ(p, nullptr);
         },
         "unknown class name \"TestLeaX\""},
        {"reference of the wrong class",
         [&](poCArchive& ar) {
             Leaf* p = &leafObj;
             ar.serialize(p, false);
         },
         keep,
         [](poCArchive& ar) {
             Node* p = nullptr;
             ar.serialize(p, true);
             EXPECT_EQ(p, nullptr);
         },
         "a TestLeaf where a TestNode is expected"},
        {"known object of the wrong class",
         [&](poCArchive& ar) {
             Leaf* p = &leafObj;
             ar.serialize(p, false);
             ar.serialize(p, false);
         },
         keep,
         [](poCArchive& ar) {
             Leaf* p = nullptr;
             Node* q = nullptr;
             ar.serialize(p, true);
             ar.serialize(q, true);
             EXPECT_EQ(q, nullptr);
             ar.claim(p); // the reader's, which deletes it
             delete p;
         },
         "object 1 is a TestLeaf where a TestNode is expected"},
        {"reference beyond the objects read",
         [&](poCArchive& ar) {
             Leaf* p = nullptr;
             ar.serialize(p, false);
         },
         [&](std::vector<unsigned char>& b) { setU32After(b, 13, 5); },
         [](poCArchive& ar) {
             Leaf* p = nullptr;
             ar.serialize(p, true);
         },
         "reference to object 5 of 0"},
        {"raw block count beyond the data",
         [&](poCArchive& ar) {
             int32_t raw[2] = {1, 2};
             ar.serialize(raw, 4, 2, false);
         },
         [&](std::vector<unsigned char>& b) {
             const uint32_t huge = 0x40000000u;
             std::memcpy(b.data() + 8 + 1 + 4, &huge, 4);
         },
         [](poCArchive& ar) {
             int32_t raw[2] = {7, 7};
             ar.serialize(raw, 4, 2, true);
             EXPECT_EQ(raw[0], 0);
         },
         "raw block of 1073741824 x 4 bytes where 2 x 4 are expected"},
        {"string longer than the data",
         [&](poCArchive& ar) {
             char* s = const_cast<char*>("abc");
             ar.serialize(s, false);
         },
         [&](std::vector<unsigned char>& b) { setU32After(b, 10, 0x7FFFFFF0u); },
         [](poCArchive& ar) {
             char* s = nullptr;
             ar.serialize(s, true);
             EXPECT_EQ(s, nullptr);
         },
         "longer than the archive"},
        {"object array count beyond the data",
         [&](poCArchive& ar) {
             Leaf* items[2] = {};
             ar.serialize(items, 2, false);
         },
         [&](std::vector<unsigned char>& b) { setU32After(b, 14, 0x10000000u); },
         [](poCArchive& ar) {
             Leaf* items[2] = {};
             ar.serialize(items, 2, true);
         },
         "object array of 268435456 where 2 are expected"},
        {"value of another kind",
         [&](poCArchive& ar) {
             int16_t v = 1;
             ar.serialize(v, false);
         },
         keep,
         [](poCArchive& ar) {
             int32_t v = 5;
             ar.serialize(v, true);
             EXPECT_EQ(v, 0);
         },
         "int32 expected, int16 found"},
        {"unknown function",
         [&](poCArchive& ar) {
             int (*fn)(int) = twice;
             ar.addFunction("twice", twice);
             ar.serialize(fn, false);
         },
         keep,
         [](poCArchive& ar) {
             int (*fn)(int) = twice;
             ar.addFunction("thrice", thrice);
             ar.serialize(fn, true);
             EXPECT_EQ(fn, nullptr);
         },
         "unknown function \"twice\""},
        {"function of another type",
         [&](poCArchive& ar) {
             float (*fn)(float) = half;
             ar.addFunction("f", half);
             ar.serialize(fn, false);
         },
         keep,
         [](poCArchive& ar) {
             int (*fn)(int) = nullptr;
             ar.addFunction("f", half);
             ar.serialize(fn, true);
         },
         "function \"f\" is of another type"},
        {"class of another version",
         [&](poCArchive& ar) {
             Tagged t;
             Tagged* p = &t;
             ar.serialize(p, false);
             Tagged::version_ = 4;
         },
         keep,
         [](poCArchive& ar) {
             Tagged* p = nullptr;
             ar.serialize(p, true);
             Tagged::version_ = 3;
             ar.claim(p);
             delete p;
         },
         "TestTagged of version 3, version 4 expected"},
        {"bytes left unread",
         [&](poCArchive& ar) {
             int32_t a = 1, b = 2;
             ar.serialize(a, false);
             ar.serialize(b, false);
         },
         keep,
         [](poCArchive& ar) {
             int32_t a = 0;
             ar.serialize(a, true);
         },
         "5 bytes left unread"},
        {"not an archive", [&](poCArchive&) {}, [&](std::vector<unsigned char>& b) { b[0] = 'X'; },
         [](poCArchive&) {}, "not an archive"},
        {"another format version", [&](poCArchive&) {},
         [&](std::vector<unsigned char>& b) { b[4] = 9; }, [](poCArchive&) {},
         "format version 9, 1 expected"},
    };
    CaptureSink sink(poCArchive::poErr);
    for (const Case& c : cases) {
        sink.clear();
        auto bytes = write(c.writer);
        c.forge(bytes);
        const std::string error = read(bytes, c.reader);
        EXPECT_TRUE(contains(error, c.expected)) << c.name << ": " << error;
        // The first fault alone is reported, through the archive's error object.
        ASSERT_EQ(sink.reports.size(), 1u) << c.name;
        EXPECT_EQ(sink.reports[0].message, error) << c.name;
        EXPECT_EQ(sink.reports[0].level, 5);
    }
}

TEST(poCArchive, AFailedArchiveReadsZerosAndGatesEveryClass) {
    const auto bytes = write([](poCArchive& ar) {
        int32_t v = 1;
        ar.serialize(v, false);
    });
    poCArchive ar;
    ASSERT_TRUE(ar.openMemory(bytes.data(), bytes.size()));
    float wrong = 1;
    EXPECT_FALSE(ar.serialize(wrong, true));
    int32_t after = 99;
    char* text = reinterpret_cast<char*>(1);
    Leaf* leaf = reinterpret_cast<Leaf*>(1);
    oxCVector3d v(1, 2, 3);
    EXPECT_FALSE(ar.serialize(after, true));
    EXPECT_FALSE(ar.serialize(text, true));
    EXPECT_FALSE(ar.serialize(leaf, true));
    EXPECT_FALSE(ar.serialize(v, true));
    Leaf gate;
    EXPECT_FALSE(ar.serializeBase(gate, true));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(leaf, nullptr);
    EXPECT_EQ(v.x + v.y + v.z, 0.0f);
}

TEST(poCArchive, NestingDeeperThanTheLimitFailsInsteadOfTheStack) {
    std::vector<Node> chain(poCArchive::kMaxDepth + 10);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i].next = &chain[i + 1];
    Node* root = &chain[0];
    poCArchive ar;
    ar.openMemory();
    CaptureSink sink(poCArchive::poErr);
    EXPECT_FALSE(ar.serialize(root, false));
    EXPECT_TRUE(contains(ar.getError(), "nested deeper than"));
}

TEST(poCArchive, AForgedArchiveNestedTooDeeplyFailsOnReading) {
    // Each link: a reference to a new object of a known class, its version, then the next link.
    auto u32 = [](std::vector<unsigned char>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back((v >> (8 * i)) & 0xFF);
    };
    std::vector<unsigned char> bytes = {'J', 'X', 'A', 'R'};
    u32(bytes, poCArchive::kFormatVersion);
    const int links = poCArchive::kMaxDepth + 50;
    for (int i = 0; i < links; ++i) {
        bytes.push_back(13); // object reference
        if (i == 0) {
            u32(bytes, 0xFFFFFFFFu);
            u32(bytes, 9);
            for (char c : std::string("TestChain"))
                bytes.push_back(static_cast<unsigned char>(c));
        } else {
            u32(bytes, 0xFFFFFFFEu);
            u32(bytes, 0);
        }
        bytes.push_back(4); // int16 version 0
        bytes.push_back(0);
        bytes.push_back(0);
    }
    CaptureSink sink(poCArchive::poErr);
    poCArchive ar;
    ASSERT_TRUE(ar.openMemory(bytes.data(), bytes.size()));
    Chain* root = nullptr;
    const int before = Chain::alive;
    ar.serialize(root, true);
    EXPECT_EQ(Chain::alive - before, poCArchive::kMaxDepth + 1);
    EXPECT_FALSE(ar.close());
    EXPECT_TRUE(contains(ar.getError(), "nested deeper than 1000")) << ar.getError();
    // Nobody owns a chain link: the archive deletes all the links it made.
    EXPECT_EQ(Chain::alive, before);
    EXPECT_EQ(ar.getNumObjects(), 0u);
}

TEST(poCArchive, AFailedReadDeletesWhatItMadeThatNobodyClaimed) {
    // Two roots, each a node with its leaf; the archive is cut inside the second root.
    Node a(1), b(2);
    a.leaf = new Leaf(10);
    b.leaf = new Leaf(20);
    a.next = &b;
    Node* pa = &a;
    Node* pb = &b;
    const auto bytes = write([&](poCArchive& ar) {
        ar.serialize(pa, false);
        ar.serialize(pb, false);
    });
    for (bool claimFirst : {false, true}) {
        SCOPED_TRACE(claimFirst ? "the first root claimed" : "nothing claimed");
        CaptureSink sink(poCArchive::poErr);
        std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 3);
        poCArchive ar;
        ASSERT_TRUE(ar.openMemory(cut.data(), cut.size()));
        Node* first = nullptr;
        ar.serialize(first, true);
        ASSERT_NE(first, nullptr);
        if (claimFirst) {
            EXPECT_TRUE(ar.claim(first));
        }
        Node* second = nullptr;
        ar.serialize(second, true);
        EXPECT_FALSE(ar.close());
        // The leak check sees what stays undeleted; a claimed root stays its owner's, with its
        // own leaf and nothing the archive deleted.
        if (claimFirst) {
            ASSERT_NE(first->leaf, nullptr);
            EXPECT_EQ(first->leaf->value, 10);
            first->next = nullptr; // the second node (made, not claimed) is gone
            delete first;
        }
    }
    // A failed read that is never closed frees the same at the archive's end (the leak check
    // sees it otherwise).
    CaptureSink sink(poCArchive::poErr);
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 3);
    poCArchive ar;
    ASSERT_TRUE(ar.openMemory(cut.data(), cut.size()));
    Node* first = nullptr;
    Node* second = nullptr;
    ar.serialize(first, true);
    ar.serialize(second, true);
    EXPECT_TRUE(ar.isFailed());
}

TEST(poCArchive, AFileArchiveReplacesTheOldFileOnlyWhenComplete) {
    const std::filesystem::path file = std::filesystem::path(sys::userFolder()) / "archive.sav";
    Leaf a(1);
    Leaf* p = &a;
    {
        poCArchive ar;
        ASSERT_TRUE(ar.open("c:\\archive.sav", false));
        ar.serialize(p, false);
        EXPECT_TRUE(ar.close());
    }
    const auto size = std::filesystem::file_size(file);
    {
        // A failed write leaves the complete old archive.
        CaptureSink sink(poCArchive::poErr);
        poCArchive ar;
        ASSERT_TRUE(ar.open("c:\\archive.sav", false));
        int (*fn)(int) = twice;
        ar.serialize(fn, false);
        EXPECT_FALSE(ar.close());
    }
    EXPECT_EQ(std::filesystem::file_size(file), size);
    Leaf* back = nullptr;
    poCArchive ar;
    ASSERT_TRUE(ar.open("c:\\archive.sav", true));
    ar.serialize(back, true);
    EXPECT_TRUE(ar.close()) << ar.getError();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 1);
    delete back;
    CaptureSink sink(poCArchive::poErr);
    EXPECT_FALSE(ar.open("c:\\missing.sav", true));
    EXPECT_TRUE(contains(ar.getError(), "cannot open the file"));
}

TEST(poCArchive, AnObjectHasOneOwner) {
    Leaf a(1);
    Leaf* p = &a;
    Node n;
    const auto bytes = write([&](poCArchive& ar) {
        ar.serialize(p, false);
        ar.serialize(n, false);
        Leaf* inner = &n.inner;
        ar.serialize(inner, false);
    });
    CaptureSink sink(poCArchive::poErr);
    poCArchive ar;
    ASSERT_TRUE(ar.openMemory(bytes.data(), bytes.size()));
    EXPECT_TRUE(ar.claim(nullptr));
    Leaf* back = nullptr;
    Node embedded;
    Leaf* toInner = nullptr;
    ar.serialize(back, true);
    ar.serialize(embedded, true);
    ar.serialize(toInner, true);
    EXPECT_FALSE(ar.isClaimed(back));
    EXPECT_TRUE(ar.claim(back));
    EXPECT_TRUE(ar.isClaimed(back));
    // An embedded object belongs to its enclosing object.
    EXPECT_EQ(toInner, &embedded.inner);
    EXPECT_FALSE(ar.claim(toInner));
    EXPECT_TRUE(contains(ar.getError(), "has two owners"));
    delete back;
}

TEST(poCArchive, AKnownObjectIsNamedByNumberAndReadBackAsTheReadersOwn) {
    // A record written alone points at a live node and at itself through the live node's
    // neighbour: the live node is known on both sides and stays out of the bytes.
    Node live(1);
    Node record(2);
    record.next = &live;
    record.other = &record;
    live.next = &record;
    Node* root = &record;
    const auto bytes = write([&](poCArchive& ar) {
        ar.addKnownObject(&live);
        ar.serialize(root, false);
    });
    const auto fullBytes = write([&](poCArchive& ar) { ar.serialize(root, false); });
    EXPECT_LT(bytes.size(), fullBytes.size());

    // The reader's own live node (another object, of another id) is what the record names.
    Node readersLive(7);
    Node* back = nullptr;
    CaptureSink sink(poCArchive::poErr);
    poCArchive ar;
    ASSERT_TRUE(ar.openMemory(bytes.data(), bytes.size()));
    ar.addKnownObject(&readersLive);
    ar.serialize(back, true);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(ar.claim(back));
    EXPECT_EQ(back->id, 2);
    EXPECT_EQ(back->next, &readersLive);
    EXPECT_EQ(back->other, back);
    EXPECT_EQ(readersLive.id, 7);
    EXPECT_EQ(readersLive.next, nullptr);
    // The known object is its holder's: nobody read may claim it.
    EXPECT_FALSE(ar.claim(&readersLive));
    EXPECT_TRUE(contains(ar.getError(), "object 1 has two owners"));
    ar.close();
    delete back;
}

TEST(poCArchive, ARecordNamingAKnownObjectFailsWhereTheReaderKnowsNoneOrAnotherClass) {
    Node live(1);
    Node record(2);
    record.next = &live;
    Node* root = &record;
    const auto bytes = write([&](poCArchive& ar) {
        ar.addKnownObject(&live);
        ar.serialize(root, false);
    });
    struct Case {
        const char* what;
        bool known;
        const char* expected;
    };
    Leaf aLeaf(3);
    for (const Case& c : {Case{"nothing known", false, "known object found"},
                          Case{"a leaf known where a node is named", true, "is expected"}}) {
        SCOPED_TRACE(c.what);
        Node* back = nullptr;
        const std::string error = read(bytes, [&](poCArchive& ar) {
            if (c.known)
                ar.addKnownObject(&aLeaf);
            ar.serialize(back, true);
        });
        EXPECT_TRUE(contains(error, c.expected)) << error;
        EXPECT_EQ(aLeaf.value, 3);
    }
}
