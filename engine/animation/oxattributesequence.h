// oxCAttributeStep and oxCAttributeSequence: how a particle's look (colour, trail colour,
// opacity, size, angle and the frame of a tiled texture) changes over its life. A sequence is a
// list of timed steps, interpolated toward the next step and sampled 30 times per second of
// life into lookup tables built on first use, so that the per-particle lookup is one index.
#pragma once

#include "oxcolour.h"
#include "oxlist.h"
#include "oxscript.h"

#include <cstdint>
#include <vector>

enum oxFrameMode : int32_t {
    OX_FRAME_FIXED = 0, // always firstFrame
    OX_FRAME_ONCE = 1,  // through the frames once over the step
    OX_FRAME_LOOP = 2   // looping at frameRate, across steps
};

class oxCAttributeStep : public oxCScriptedObject {
  public:
    oxCAttributeStep() = default;
    oxCAttributeStep(const oxCAttributeStep&) = default;
    oxCAttributeStep& operator=(const oxCAttributeStep&) = default;
    virtual ~oxCAttributeStep() = default;

    // The step block after its keyword; entries left out keep their values.
    bool readScript(oxCScript* script) override;
    // "step" and its block.
    bool writeScript(oxCScript* script) override;

    float duration = 1.0f;
    oxCColour colour = oxCColour(255, 255, 255, 255);
    oxCColour trailColour = oxCColour(255, 0, 0, 255);
    float opacity = 1.0f;
    float size = 1.0f;
    float angle = 0.0f;
    int32_t frame = 0; // output of a lookup: the tile frame of the sample
    int32_t frameMode = OX_FRAME_FIXED;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    float frameRate = 0.0f;
};

class oxCAttributeSequence : public oxCScriptedObject {
  public:
    // Samples per second of particle life.
    static constexpr int kSamplesPerSecond = 30;
    // The tables' length is bounded, so that no lifetime read from a script can ask for more
    // memory than a particle could use (about nine hours of life).
    static constexpr int kMaxSamples = 1 << 20;

    oxCAttributeSequence() = default;
    // A deep copy of the steps; the tables are rebuilt on first use.
    oxCAttributeSequence(const oxCAttributeSequence& other);
    oxCAttributeSequence& operator=(const oxCAttributeSequence& other);
    virtual ~oxCAttributeSequence();

    // The sequence block after its keyword; the steps read are appended.
    bool readScript(oxCScript* script) override;
    // "attributes", a step block per step, the close.
    bool writeScript(oxCScript* script) override;

    int getNumSteps() const { return steps.count; }
    // Null outside 0..count-1.
    oxCAttributeStep* getStep(int i);
    const oxCAttributeStep* getStep(int i) const;
    // A new default step (or a copy) inserted before index i; an index below 0 or past the
    // count appends. Null only when it cannot be allocated.
    oxCAttributeStep* insertStep(int i);
    oxCAttributeStep* insertStep(int i, const oxCAttributeStep& step);
    // An invalid index changes nothing.
    void deleteStep(int i);
    // Deletes every step.
    void reset();
    // Frees the tables; the next lookup builds them again.
    void invalidateGradients();
    // The sample of the age (tables built for the lifetime when none exist) into out's colour,
    // trail colour, opacity, size, angle and frame; the defaults while no table can exist.
    void getInterpolatedStep(float age, float lifetime, oxCAttributeStep& out);
    // The number of samples in the tables; 0 while none are built.
    int getSampleCount() const { return sampleCount; }

  private:
    void makeGradients(float lifetime);
    void deleteSteps();

    oxCList<oxCAttributeStep*> steps;
    int32_t sampleCount = 0;
    std::vector<oxCColour> colourTable;
    std::vector<oxCColour> trailColourTable;
    std::vector<float> opacityTable;
    std::vector<float> sizeTable;
    std::vector<float> angleTable;
    std::vector<int32_t> frameTable;
};
