// The physics system: the fixed-step clock, registration of forces, deflectors and objects,
// clearing by bits, and the node-reference base object.
#include "animtestutil.h"

#include "activecontext.h"
#include "oxanimator.h"
#include "oxphysics.h"
#include "recordingcontext.h"

#include <string>
#include <vector>

using oxanimtest::AnimTest;

namespace {

// A simulated object that records what the system does to it.
class RecordingObject : public oxCPhysicsObject {
  public:
    // Both pointers are kept as given, not copied, so the journal and the label text must outlive
    // the object. A null journal turns the event log off, while step counts are still recorded.
    explicit RecordingObject(std::vector<std::string>* events = nullptr, const char* name = "")
        : journal(events), label(name) {}
    // Deletion is logged, so a test can tell objects the system deleted from objects it only let
    // go. A derived class's destructor body runs before this one, so its own entries come first.
    ~RecordingObject() override {
        if (journal)
            journal->push_back(std::string("delete ") + label);
    }

    const char* getTypeString() const override { return "particles"; }
    oxCNode* getGenerator() const override { return nullptr; }
    int getSize() const override { return 0; }
    oxCBox3d getBoundingBox() override { return boundingBox; }
    void update(int steps, oxCScene* scene) override {
        // Steps are stored per call, so a test can tell one call with 6 steps from six calls with
        // 1.
        stepCalls.push_back(steps);
        lastScene = scene;
        if (journal)
            journal->push_back(std::string("update ") + label);
    }
    void render(oxCRenderContext* ctx) override {
        if (journal)
            journal->push_back(std::string("render ") + label);
        // A null context is allowed and leaves only the journal entry.
        if (ctx)
            ctx->setColour(oxCColour(0xFF000000u)); // marks the draw in the context's log
    }
    void renderShadows(oxCMap* map, oxCLight* light) override {
        if (journal)
            journal->push_back(std::string("shadows ") + label);
        lastMap = map;
        lastLight = light;
    }
    void clear() override {}

    // Sums the steps over all update calls, for tests where rounding may shift a step from one
    // frame to the next.
    int totalSteps() const {
        int n = 0;
        for (int s : stepCalls)
            n += s;
        return n;
    }

    std::vector<int> stepCalls;
    oxCScene* lastScene = nullptr;
    oxCMap* lastMap = nullptr;
    oxCLight* lastLight = nullptr;

  private:
    // Not owned. The destructor writes to it, so tests declare the journal before the system that
    // will delete the objects.
    std::vector<std::string>* journal;
    const char* label;
};

// Forces and deflectors are only registered by address here; they are never dereferenced.
struct Handles {
    // Each byte lends its address as one distinct handle: bytes 0 to 3 for forces, 4 to 7 for
    // deflectors.
    char storage[8] = {};
    // The index must stay within 0 to 3; force(4) would have the same address as deflector(0).
    oxCForce* force(int i) { return reinterpret_cast<oxCForce*>(&storage[i]); }
    oxCDeflector* deflector(int i) { return reinterpret_cast<oxCDeflector*>(&storage[4 + i]); }
};

// Collects the forces by index, so comparing the result checks registration order as well as
// membership.
std::vector<oxCForce*> forcesOf(const oxCPhysicsObject& o) {
    std::vector<oxCForce*> v;
    for (int i = 0; i < o.getNumForces(); ++i)
        v.push_back(o.getForce(i));
    return v;
}

std::vector<oxCDeflector*> deflectorsOf(const oxCPhysicsObject& o) {
    std::vector<oxCDeflector*> v;
    for (int i = 0; i < o.getNumDeflectors(); ++i)
        v.push_back(o.getDeflector(i));
    return v;
}

using PhysicsSystem = AnimTest;

TEST_F(PhysicsSystem, FirstUpdateLatchesThenWholeStepsAreTaken) {
    oxCPhysicsSystem sys;
    // Allocated with new because the system deletes whatever is still registered when it is
    // destroyed.
    auto* obj = new RecordingObject;
    sys.addObject(obj);
    EXPECT_FALSE(sys.isLatched());

    oxCAnimator::setTime(10.0f, true);
    sys.update(nullptr);
    // The first update only stores the clock as the starting point. Stepping from 0 instead would
    // have run ten seconds of simulation at once.
    EXPECT_TRUE(obj->stepCalls.empty());
    EXPECT_EQ(sys.getLastStepTime(), 10.0f);

    auto* scene = reinterpret_cast<oxCScene*>(obj); // passed through, never used
    oxCAnimator::setTime(10.1f, false);
    sys.update(scene);
    // A step is 1/60 s, so 0.1 s gives 6 steps, handed over in a single call.
    EXPECT_EQ(obj->stepCalls, std::vector<int>{6});
    EXPECT_EQ(obj->lastScene, scene);
    EXPECT_NEAR(sys.getLastStepTime(), 10.1f, 1e-5f);

    // 0.01 s is less than one step: kept for later.
    oxCAnimator::setTime(10.11f, false);
    sys.update(scene);
    EXPECT_EQ(obj->stepCalls.size(), 1u);
    // The step time stays at 10.1 rather than moving to 10.11; otherwise the waiting 0.01 s would
    // be lost.
    EXPECT_NEAR(sys.getLastStepTime(), 10.1f, 1e-5f);
    oxCAnimator::setTime(10.12f, false);
    sys.update(scene);
    // Now 10.12 - 10.1 = 0.02 s has gathered, which is more than 1/60 s (about 0.0167), so one
    // step falls due.
    EXPECT_EQ(obj->stepCalls, (std::vector<int>{6, 1}));
}

TEST_F(PhysicsSystem, FramesOfOneHundredthTakeAtMostOneStepEach) {
    oxCPhysicsSystem sys;
    auto* obj = new RecordingObject;
    sys.addObject(obj);
    oxCAnimator::setTime(10.0f, true);
    sys.update(nullptr);
    size_t calls = 0;
    for (int frame = 1; frame <= 300; ++frame) {
        // Computed from the frame number instead of adding 0.01 each time, so rounding errors do
        // not pile up over 300 frames.
        oxCAnimator::setTime(10.0f + 0.01f * float(frame), false);
        sys.update(nullptr);
        // Frames in which no step was due add no entry, so the last entry is checked only when a
        // new one has arrived.
        if (obj->stepCalls.size() > calls) {
            EXPECT_EQ(obj->stepCalls.back(), 1) << frame;
            calls = obj->stepCalls.size();
        }
    }
    // Three seconds of clock: 180 steps, give or take the one not yet due.
    EXPECT_GE(obj->totalSteps(), 179);
    EXPECT_LE(obj->totalSteps(), 180);
}

TEST_F(PhysicsSystem, LongPauseRunsAllMissedSteps) {
    oxCPhysicsSystem sys;
    auto* obj = new RecordingObject;
    sys.addObject(obj);
    oxCAnimator::setTime(0.0f, true);
    sys.update(nullptr);
    oxCAnimator::setTime(60.0f, false);
    sys.update(nullptr);
    // The whole minute arrives as one update call and is not capped: 60 s times 60 steps is 3600.
    // The assertion stops the test before an empty vector is indexed below.
    ASSERT_EQ(obj->stepCalls.size(), 1u);
    EXPECT_GE(obj->stepCalls[0], 3599);
    EXPECT_LE(obj->stepCalls[0], 3600);
}

TEST_F(PhysicsSystem, ClockSetBackLatchesAgain) {
    // Without this the system would take no step until the clock caught up with its old time.
    oxCPhysicsSystem sys;
    auto* obj = new RecordingObject;
    sys.addObject(obj);
    oxCAnimator::setTime(500.0f, true);
    sys.update(nullptr);
    oxCAnimator::setTime(0.0f, true);
    sys.update(nullptr);
    // The update that sees the clock go from 500 back to 0 takes 0 as its new starting point and
    // runs no step.
    EXPECT_EQ(sys.getLastStepTime(), 0.0f);
    oxCAnimator::setTime(0.1f, false);
    sys.update(nullptr);
    // The 0.1 s after the new starting point gives the usual 6 steps, in the only call the object
    // has received.
    EXPECT_EQ(obj->stepCalls, std::vector<int>{6});
}

TEST_F(PhysicsSystem, TheStepClockRunsOnANegativeAnimationClock) {
    // Not being latched is a state of its own: a clock below 0 is a clock like any other.
    oxCPhysicsSystem sys;
    auto* obj = new RecordingObject;
    sys.addObject(obj);
    oxCAnimator::setTime(-10.0f, true);
    sys.update(nullptr);
    // A negative step time does not mean unlatched, so callers must ask isLatched instead of
    // testing the sign of the time.
    EXPECT_TRUE(sys.isLatched());
    EXPECT_EQ(sys.getLastStepTime(), -10.0f);
    oxCAnimator::setTime(-9.9f, false);
    sys.update(nullptr);
    EXPECT_EQ(obj->stepCalls, std::vector<int>{6});
    // Ten seconds later, across 0: 600 steps, give or take the one not yet due.
    oxCAnimator::setTime(0.1f, false);
    sys.update(nullptr);
    // The 6 steps from before count too: 6 + 600 = 606, or 605 if rounding holds the last one
    // back.
    EXPECT_GE(obj->totalSteps(), 605);
    EXPECT_LE(obj->totalSteps(), 606);
}

TEST_F(PhysicsSystem, ForcesAndDeflectorsRegisterOnceAndReachEveryObject) {
    Handles h;
    oxCPhysicsSystem sys;
    // Lives on the stack, so it must be taken out of the system before the system's destructor
    // would delete it.
    RecordingObject early;
    sys.addObject(&early);
    sys.addForce(h.force(0));
    sys.addForce(h.force(1));
    sys.addForce(h.force(0)); // registered already
    sys.addForce(h.force(2));
    sys.addDeflector(h.deflector(1));
    sys.addDeflector(h.deflector(0));
    sys.addDeflector(h.deflector(1));
    EXPECT_EQ(sys.getNumForces(), 3);
    EXPECT_EQ(sys.getNumDeflectors(), 2);
    // This object was registered before any force, so addForce must pass new forces on to existing
    // objects. The repeated force(0) does not reach it a second time.
    EXPECT_EQ(forcesOf(early), (std::vector<oxCForce*>{h.force(0), h.force(1), h.force(2)}));

    // Registered after the forces and deflectors, so addObject has to hand over the ones already
    // present, in their original order.
    RecordingObject late;
    sys.addObject(&late);
    EXPECT_EQ(forcesOf(late), (std::vector<oxCForce*>{h.force(0), h.force(1), h.force(2)}));
    EXPECT_EQ(deflectorsOf(late), (std::vector<oxCDeflector*>{h.deflector(1), h.deflector(0)}));

    // Removal reaches the registered objects as well as the system's own list, and the remaining
    // entries keep their order.
    sys.removeForce(h.force(1));
    sys.removeForce(h.force(3)); // never registered: nothing changes
    sys.removeDeflector(h.deflector(1));
    EXPECT_EQ(sys.getNumForces(), 2);
    EXPECT_EQ(forcesOf(early), (std::vector<oxCForce*>{h.force(0), h.force(2)}));
    EXPECT_EQ(forcesOf(late), (std::vector<oxCForce*>{h.force(0), h.force(2)}));
    EXPECT_EQ(deflectorsOf(early), std::vector<oxCDeflector*>{h.deflector(0)});

    // Without these two calls the system would delete objects that were not created with new.
    sys.removeObject(&early);
    sys.removeObject(&late);
}

TEST_F(PhysicsSystem, RemovedObjectIsNotDeletedClearDeletesTheRest) {
    std::vector<std::string> journal;
    // Declared outside the inner block so that it outlives the system. Its own deletion is logged
    // only after the last check.
    RecordingObject kept(&journal, "kept");
    {
        oxCPhysicsSystem sys;
        sys.addObject(new RecordingObject(&journal, "a"));
        sys.addObject(&kept);
        // Registered a second time on purpose: if the removal below left an entry behind, clear
        // would delete an object on the stack.
        sys.addObject(&kept);
        sys.addObject(new RecordingObject(&journal, "b"));
        sys.removeObject(&kept); // every occurrence
        EXPECT_EQ(sys.getNumObjects(), 2);
        // An empty journal shows that removal gives the object back to the caller without deleting
        // it.
        EXPECT_TRUE(journal.empty());
        sys.clear(oxCPhysicsSystem::kClearObjects);
        // Objects are deleted in the order they were added.
        EXPECT_EQ(journal, (std::vector<std::string>{"delete a", "delete b"}));
        EXPECT_EQ(sys.getNumObjects(), 0);
        // Left registered so that the end of the block exercises the destructor.
        sys.addObject(new RecordingObject(&journal, "c"));
    }
    // The destructor deleted what was still registered.
    EXPECT_EQ(journal.back(), "delete c");
    // The three entries are a, b and c; a deletion of the kept object would have made a fourth.
    EXPECT_EQ(journal.size(), 3u);
}

// One clear call: the bits passed in, and which of the three lists should survive it.
struct ClearCase {
    uint32_t bits;
    bool forcesLeft;
    bool deflectorsLeft;
    bool objectsLeft;
};

TEST_F(PhysicsSystem, ClearByBitsAlwaysUnlatches) {
    // Bit 1 clears forces, 2 deflectors and 4 objects, and they combine: 3 clears the first two
    // lists and leaves the objects, 7 empties all three.
    const ClearCase cases[] = {
        {0, true, true, true},   {1, false, true, true}, {2, true, false, true},
        {3, false, false, true}, {4, true, true, false}, {7, false, false, false},
    };
    for (const ClearCase& c : cases) {
        Handles h;
        // Declared before the system, which may still delete the object, and so write to the
        // journal, at the end of the pass.
        std::vector<std::string> journal;
        oxCPhysicsSystem sys;
        auto* obj = new RecordingObject(&journal, "obj");
        sys.addObject(obj);
        sys.addForce(h.force(0));
        sys.addDeflector(h.deflector(0));
        oxCAnimator::setTime(3.0f, true);
        sys.update(nullptr);
        ASSERT_EQ(sys.getLastStepTime(), 3.0f);

        sys.clear(c.bits);
        // Holds for bits 0 as well, where nothing is removed and only the step clock is reset.
        EXPECT_FALSE(sys.isLatched()) << c.bits;
        EXPECT_EQ(sys.getNumForces(), c.forcesLeft ? 1 : 0) << c.bits;
        EXPECT_EQ(sys.getNumDeflectors(), c.deflectorsLeft ? 1 : 0) << c.bits;
        EXPECT_EQ(sys.getNumObjects(), c.objectsLeft ? 1 : 0) << c.bits;
        EXPECT_EQ(journal.empty(), c.objectsLeft) << c.bits;
        // Once objects were cleared, obj points to deleted memory, so it may be read only in this
        // branch. A surviving object must also have lost the cleared forces and deflectors, or it
        // would keep stale pointers.
        if (c.objectsLeft) {
            EXPECT_EQ(obj->getNumForces(), c.forcesLeft ? 1 : 0) << c.bits;
            EXPECT_EQ(obj->getNumDeflectors(), c.deflectorsLeft ? 1 : 0) << c.bits;
        }
        // The next update latches again instead of replaying the time since 3.0.
        oxCAnimator::setTime(8.0f, false);
        sys.update(nullptr);
        EXPECT_EQ(sys.getLastStepTime(), 8.0f) << c.bits;
        // Replaying from 3.0 to 8.0 would have given about 300 steps; here the object gets no call
        // at all.
        if (c.objectsLeft) {
            EXPECT_TRUE(obj->stepCalls.empty()) << c.bits;
        }
    }
}

TEST_F(PhysicsSystem, ObjectThatRemovesItselfWhenDeletedFindsItselfGoneAlready) {
    // Calls back into the system from its destructor, which would disturb the object list if clear
    // were still walking through it.
    struct SelfRemoving : RecordingObject {
        SelfRemoving(oxCPhysicsSystem* s, std::vector<std::string>* journal, const char* name)
            : RecordingObject(journal, name), sys(s), log(journal) {}
        ~SelfRemoving() override {
            // The system has taken every object out of its list before deleting any.
            log->push_back("left " + std::to_string(sys->getNumObjects()));
            // Runs while clear is deleting; the object is no longer listed, so the call must find
            // nothing and do nothing.
            sys->removeObject(this);
        }
        oxCPhysicsSystem* sys;
        // A second copy of the journal pointer, because the one in the base class is private.
        std::vector<std::string>* log;
    };
    std::vector<std::string> journal;
    oxCPhysicsSystem sys;
    sys.addObject(new SelfRemoving(&sys, &journal, "a"));
    sys.addObject(new SelfRemoving(&sys, &journal, "b"));
    sys.clear(oxCPhysicsSystem::kClearAll);
    // Both entries say 0. Had clear unlisted the objects one at a time, the first destructor would
    // have seen the second object still there and logged 1.
    EXPECT_EQ(journal, (std::vector<std::string>{"left 0", "delete a", "left 0", "delete b"}));
    EXPECT_EQ(sys.getNumObjects(), 0);
}

TEST_F(PhysicsSystem, ShadowsAndUpdatesGoToEveryObjectInOrder) {
    std::vector<std::string> journal;
    oxCPhysicsSystem sys;
    sys.addObject(new RecordingObject(&journal, "first"));
    sys.addObject(new RecordingObject(&journal, "second"));
    // Borrowed addresses that serve only as recognisable values; the recording object stores them
    // and does not dereference them.
    auto* map = reinterpret_cast<oxCMap*>(&journal);
    auto* light = reinterpret_cast<oxCLight*>(&sys);
    sys.renderShadows(map, light);
    oxCAnimator::setTime(1.0f, true);
    sys.update(nullptr);
    // The update at 1.0 only latched, so this one brings the first steps: half a second, delivered
    // as one call per object.
    oxCAnimator::setTime(1.5f, false);
    sys.update(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"shadows first", "shadows second", "update first",
                                                 "update second"}));
    auto* first = static_cast<RecordingObject*>(sys.getObject(0));
    EXPECT_EQ(first->lastMap, map);
    EXPECT_EQ(first->lastLight, light);
    // An index past the end or below 0 yields null instead of reading outside the list.
    EXPECT_EQ(sys.getObject(2), nullptr);
    EXPECT_EQ(sys.getObject(-1), nullptr);
}

TEST_F(PhysicsSystem, RenderDrawsEveryObjectInItsOwnSavedStateAfterOneMaterial) {
    oxtest::ActiveContext active;
    oxtest::RecordingContext* rc = active.get();
    ASSERT_NE(rc, nullptr);
    std::vector<std::string> journal;
    oxCPhysicsSystem sys;
    sys.addObject(new RecordingObject(&journal, "first"));
    sys.addObject(new RecordingObject(&journal, "second"));
    // Drops whatever was logged before, so that only the calls made by render are compared.
    rc->log().clear();
    sys.render(rc);
    EXPECT_EQ(journal, (std::vector<std::string>{"render first", "render second"}));
    // Other context calls are filtered out. The argument is kept for pushState alone, since that
    // is the only one the test pins down.
    std::vector<std::string> ops;
    for (const auto& c : rc->log().calls())
        if (c.op == "pushState" || c.op == "popState" || c.op == "setColour" ||
            c.op == "selectMaterial")
            ops.push_back(c.op == "pushState" ? c.op + "(" + c.args + ")" : c.op);
    // The material is selected once, ahead of all objects. Each setColour falls between its own
    // push and pop, so one object's state changes cannot leak into the next.
    EXPECT_EQ(ops, (std::vector<std::string>{"selectMaterial", "pushState(3)", "setColour",
                                             "popState", "pushState(3)", "setColour", "popState"}));
    EXPECT_EQ(rc->stateDepth(), 0);
}

TEST_F(PhysicsSystem, NodeReferenceBase) {
    // A small concrete class over the base. setBox is there because the test cannot write the
    // bounding box from outside.
    struct NodeRef : oxCPhysicsNodeRef {
        explicit NodeRef(oxCNode* n) : oxCPhysicsNodeRef(n) {}
        oxCNode* getGenerator() const override { return getNode(); }
        int getSize() const override { return 1; }
        void clear() override {}
        void setBox(const oxCBox3d& b) { boundingBox = b; }
    };
    // The fixture's address serves as a node pointer that the test only compares.
    auto* node = reinterpret_cast<oxCNode*>(this);
    NodeRef ref(node);
    EXPECT_STREQ(ref.getTypeString(), "node_ref");
    EXPECT_EQ(ref.getGenerator(), node);
    // A new reference starts with an empty box that is also reported as not valid.
    EXPECT_TRUE(ref.getBoundingBox().isEmpty());
    EXPECT_FALSE(ref.isBoundingBoxValid());
    ref.setBox(oxCBox3d(-1, 0, 3, 1, 2, 5));
    EXPECT_FALSE(ref.getBoundingBox().isEmpty());
    // The constructor takes the minimum corner first, then the maximum: x runs from -1 to 1 and z
    // from 3 to 5.
    EXPECT_EQ(ref.getBoundingBox().getMaxZ(), 5.0f);
    EXPECT_EQ(ref.getBoundingBox().getMinX(), -1.0f);
    // Updating and drawing shadows change nothing of it.
    ref.update(3, nullptr);
    ref.renderShadows(nullptr, nullptr);
    EXPECT_EQ(ref.getBoundingBox().getMinX(), -1.0f);
    EXPECT_EQ(ref.getBoundingBox().getMaxZ(), 5.0f);
    EXPECT_EQ(ref.getNode(), node);
    EXPECT_EQ(ref.getSize(), 1);
}

} // namespace
