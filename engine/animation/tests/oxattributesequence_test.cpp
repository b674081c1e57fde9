// Attribute steps and sequences: the sampled tables (interpolation toward the next step,
// repetition after the last, defaults without steps), frame modes, lookups by age, when the
// tables are rebuilt, and the step and sequence blocks.
#include "animtestutil.h"
#include "effecttestutil.h"
#include "oxattributesequence.h"

#include <string>

using oxanimtest::AnimTest;

namespace {

// The lookup builds the tables when it needs them, using the lifetime passed in, so a test can
// change steps and sample straight away without a separate build call.
oxCAttributeStep sampleAt(oxCAttributeSequence& seq, float age, float lifetime) {
    oxCAttributeStep out;
    seq.getInterpolatedStep(age, lifetime, out);
    return out;
}

using Sequences = AnimTest;

TEST_F(Sequences, WithoutStepsEverySampleIsTheDefault) {
    oxCAttributeSequence seq;
    oxCAttributeStep out;
    // Values other than the defaults go in first, so the checks prove that the lookup writes these
    // fields rather than leaving them alone.
    out.size = 9.0f;
    out.colour = oxCColour(1, 2, 3, 255);
    seq.getInterpolatedStep(4.9f, 5.0f, out);
    // Tables hold 30 samples per second of life: 5 s gives 150.
    EXPECT_EQ(seq.getSampleCount(), 150);
    EXPECT_EQ(out.colour, oxCColour(255, 255, 255, 255));
    EXPECT_EQ(out.trailColour, oxCColour(255, 0, 0, 255));
    EXPECT_EQ(out.opacity, 1.0f);
    EXPECT_EQ(out.size, 1.0f);
    EXPECT_EQ(out.angle, 0.0f);
    EXPECT_EQ(out.frame, 0);
    // A lifetime too short for one sample builds no table and still answers the defaults.
    oxCAttributeSequence brief;
    brief.insertStep(0)->size = 5.0f;
    out.size = 9.0f;
    // At 30 samples per second, 0.02 s is 0.6 of a sample, which counts as none. The step's size
    // of 5 is therefore never used.
    brief.getInterpolatedStep(0.0f, 0.02f, out);
    EXPECT_EQ(brief.getSampleCount(), 0);
    EXPECT_EQ(out.size, 1.0f);
    // Steps shorter than a sample contribute nothing.
    oxCAttributeSequence shortSteps;
    // 0.01 s is 0.3 of a sample, so the step fills no entry and the size is the default 1, not 5.
    shortSteps.insertStep(0)->duration = 0.01f;
    shortSteps.getStep(0)->size = 5.0f;
    EXPECT_EQ(sampleAt(shortSteps, 1.0f, 2.0f).size, 1.0f);
}

TEST_F(Sequences, StepsInterpolateTowardTheNextAndTheLastIsRepeated) {
    oxCAttributeSequence seq;
    // Index -1 appends, so a comes first and b last. Both keep the default duration, which covers
    // 30 samples each in this table of 60.
    oxCAttributeStep* a = seq.insertStep(-1);
    a->size = 1.0f;
    a->colour = oxCColour(0, 100, 255, 255);
    a->opacity = 1.0f;
    oxCAttributeStep* b = seq.insertStep(-1);
    b->size = 3.0f;
    b->colour = oxCColour(30, 100, 0, 255);
    b->opacity = 0.0f;
    // At age 0.5 the sample is 15 of 30, half way: red goes from 0 to 15, and blue from 255 to
    // 127.5, expected as 128. From sample 30 on, b has no successor and keeps its own values.
    const struct {
        float age;
        float size;
        oxCColour colour;
        float opacity;
    } cases[] = {
        {0.0f, 1.0f, oxCColour(0, 100, 255, 255), 1.0f},
        {0.5f, 2.0f, oxCColour(15, 100, 128, 255), 0.5f}, // sample 15: 1 + 15 * 2 / 30
        {-3.0f, 1.0f, oxCColour(0, 100, 255, 255), 1.0f}, // before birth: sample 0
        {1.5f, 3.0f, oxCColour(30, 100, 0, 255), 0.0f},   // the last step toward itself
        {9.0f, 3.0f, oxCColour(30, 100, 0, 255), 0.0f},   // past the end: the last sample
    };
    for (const auto& c : cases) {
        const oxCAttributeStep s = sampleAt(seq, c.age, 2.0f);
        EXPECT_NEAR(s.size, c.size, 1e-5f) << c.age;
        EXPECT_EQ(s.colour, c.colour) << c.age;
        EXPECT_NEAR(s.opacity, c.opacity, 1e-5f) << c.age;
    }
    // One step of 2 s in a life of 3 s: constant, then sample 59 repeated.
    oxCAttributeSequence red;
    oxCAttributeStep* r = red.insertStep(0);
    r->duration = 2.0f;
    r->colour = oxCColour(255, 0, 0, 255);
    r->angle = 45.0f;
    // The step fills samples 0 to 59. Age 2.9 falls near sample 87, beyond the step but inside the
    // life, so it must show the repeated entry and not the defaults.
    EXPECT_EQ(sampleAt(red, 2.9f, 3.0f).colour, oxCColour(255, 0, 0, 255));
    EXPECT_EQ(sampleAt(red, 2.9f, 3.0f).angle, 45.0f);
    EXPECT_EQ(red.getSampleCount(), 90);
}

TEST_F(Sequences, FrameModesRunOnceOverAStepOrLoopAcrossTheSequence) {
    oxCAttributeSequence once;
    oxCAttributeStep* s = once.insertStep(0);
    s->frameMode = OX_FRAME_ONCE;
    s->firstFrame = 0;
    s->lastFrame = 3;
    // Four frames are spread over the 30 samples of the step as i * 4 / 30 rounded down: sample 7
    // gives 0, sample 8 gives 1, sample 15 gives 2 and sample 23 gives 3. The runs are therefore
    // 8, 7, 8 and 7 long.
    const int expectedOnce[30] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1,
                                  2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
    // The half added to i puts the age in the middle of a sample, so float rounding at a boundary
    // cannot select its neighbour.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(sampleAt(once, (float(i) + 0.5f) / 30.0f, 1.0f).frame, expectedOnce[i]) << i;

    oxCAttributeSequence loop;
    for (int k = 0; k < 2; ++k) {
        oxCAttributeStep* l = loop.insertStep(-1);
        l->frameMode = OX_FRAME_LOOP;
        l->firstFrame = 4;
        l->lastFrame = 7;
        l->frameRate = 10.0f;
    }
    // Ten frames per second against 30 samples per second holds each frame for 3 samples. Sample
    // 30, the first of the second step, expects 4 + 10 % 4 = 6: the loop carries on across the
    // steps instead of starting again at 4.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(sampleAt(loop, (float(i) + 0.5f) / 30.0f, 2.0f).frame, 4 + (i / 3) % 4) << i;

    oxCAttributeSequence fixed;
    fixed.insertStep(0)->firstFrame = 6;
    EXPECT_EQ(sampleAt(fixed, 0.7f, 1.0f).frame, 6);

    // An empty frame range loops nowhere: the first frame.
    oxCAttributeSequence empty;
    // The range holds 4 - 5 + 1 = 0 frames, so a loop that divided by its length would divide by
    // zero.
    oxCAttributeStep* e = empty.insertStep(0);
    e->frameMode = OX_FRAME_LOOP;
    e->firstFrame = 5;
    e->lastFrame = 4;
    e->frameRate = 10.0f;
    EXPECT_EQ(sampleAt(empty, 0.5f, 1.0f).frame, 5);
}

TEST_F(Sequences, ChangesOfTheStepListRebuildTheTablesAndCopiesAreDeep) {
    oxCAttributeSequence seq;
    seq.insertStep(0)->size = 2.0f;
    EXPECT_EQ(sampleAt(seq, 0.0f, 1.0f).size, 2.0f);
    // The cases build on each other and must stay in this order: the sizes go from 2 to 5, 2; then
    // 2 after the delete; still 2 after the invalid index; and the default 1 once reset has
    // emptied the list.
    const struct {
        const char* what;
        void (*change)(oxCAttributeSequence&);
        float size;
    } cases[] = {
        {"insert before",
         [](oxCAttributeSequence& s) {
             oxCAttributeStep step;
             step.size = 5.0f;
             step.duration = 2.0f;
             s.insertStep(0, step);
         },
         5.0f},
        {"delete the first", [](oxCAttributeSequence& s) { s.deleteStep(0); }, 2.0f},
        {"an invalid delete", [](oxCAttributeSequence& s) { s.deleteStep(7); }, 2.0f},
        {"reset", [](oxCAttributeSequence& s) { s.reset(); }, 1.0f},
    };
    for (const auto& c : cases) {
        c.change(seq);
        EXPECT_EQ(sampleAt(seq, 0.0f, 1.0f).size, c.size) << c.what;
    }
    // A field changed through the pointer does not: the old tables stay until invalidated.
    seq.insertStep(0)->size = 4.0f;
    EXPECT_EQ(sampleAt(seq, 0.0f, 1.0f).size, 4.0f);
    seq.getStep(0)->size = 8.0f;
    EXPECT_EQ(sampleAt(seq, 0.0f, 1.0f).size, 4.0f);
    seq.invalidateGradients();
    EXPECT_EQ(sampleAt(seq, 0.0f, 1.0f).size, 8.0f);

    oxCAttributeSequence copy(seq);
    copy.getStep(0)->size = 16.0f;
    EXPECT_EQ(seq.getStep(0)->size, 8.0f);
    // No invalidation is needed here although a field was changed through the pointer: the copy
    // does not answer from tables already built for the source.
    EXPECT_EQ(sampleAt(copy, 0.0f, 1.0f).size, 16.0f);
    // Index -1 means append only when inserting; a lookup treats it as out of range. The sequence
    // holds one step here, so index 1 is out of range too.
    EXPECT_EQ(seq.getStep(-1), nullptr);
    EXPECT_EQ(seq.getStep(1), nullptr);
    // Inserting at an index past the end appends.
    seq.insertStep(9)->size = 32.0f;
    EXPECT_EQ(seq.getStep(1)->size, 32.0f);
}

TEST_F(Sequences, AStepBlockStartsFromThePreviousStepReadAndBlocksRoundTrip) {
    oxCAttributeSequence seq;
    // The second step names only its size, so everything else checked on it must come from the
    // first. The keyword range is read as OX_FRAME_ONCE, and finished sets the last frame.
    ASSERT_TRUE(oxanimtest::readBlockText(seq, oxID_ATTRIBUTES,
                                          "attributes (\n"
                                          " step ( rate ( 2.0 ) colour ( 10 20 30 ) opacity ( 0.5 )"
                                          " mode ( range ) origin ( 1 ) finished ( 4 )"
                                          " framerate ( 3.0 ) tileframe ( 9 ) )\n"
                                          " step ( size ( 6.0 ) )\n"
                                          ")",
                                          nullptr));
    ASSERT_EQ(seq.getNumSteps(), 2);
    const oxCAttributeStep* second = seq.getStep(1);
    EXPECT_EQ(second->size, 6.0f);
    EXPECT_EQ(second->duration, 2.0f);
    EXPECT_EQ(second->colour, oxCColour(10, 20, 30, 255));
    EXPECT_EQ(second->opacity, 0.5f);
    EXPECT_EQ(second->frameMode, OX_FRAME_ONCE);
    EXPECT_EQ(second->lastFrame, 4);
    // Inheritance runs forward only: the first step names no size and keeps the default 1,
    // untouched by the 6 that follows.
    EXPECT_EQ(seq.getStep(0)->size, 1.0f);

    ASSERT_TRUE(oxanimtest::writeBlock(seq, "seq.oxs", false));
    EXPECT_EQ(oxanimtest::textThroughBinary(seq, oxID_ATTRIBUTES), oxanimtest::fileText("seq.oxs"));
    // Reading appends to the steps already there.
    ASSERT_TRUE(oxanimtest::readBlock(seq, oxID_ATTRIBUTES, "seq.oxs", nullptr));
    EXPECT_EQ(seq.getNumSteps(), 4);

    // One case per error kind: a mode name that does not exist, a step entry placed directly in
    // the sequence block, and a block whose last closing parenthesis is missing.
    const struct {
        const char* text;
        oxScriptError error;
    } bad[] = {
        {"attributes ( step ( mode ( sine ) ) )", oxSCRIPTERROR_VALUE},
        {"attributes ( size ( 2.0 ) )", oxSCRIPTERROR_KEYWORD},
        {"attributes ( step ( size ( 2.0 ) )", oxSCRIPTERROR_TOKEN},
    };
    for (const auto& c : bad) {
        // Reading appends, so each case gets a new sequence.
        oxCAttributeSequence s;
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_FALSE(oxanimtest::readBlockText(s, oxID_ATTRIBUTES, c.text, nullptr, &error))
            << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
