// oxCTrailGenerator: the scene node that leaves a trail behind the node it hangs under (track
// prints, wakes, vapour trails): while it moves it drops a sample, a small quad around its
// world position, at most sampleRate times a second, keeps at most numSamples of them for
// lifetime seconds, and has the scene's trail pass draw them as separate prints or joined into
// a ribbon, laid freely, on the terrain, on the water or on the higher of the two. It runs on
// the absolute animation time.
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "oxnode.h"
#include "oxvector.h"

#include <cstdint>

class oxCMaterial;
class oxCTexture;

enum oxTrailPlacementMode : int32_t {
    OX_TRAIL_FREE = 0,
    OX_TRAIL_TERRAIN = 1,
    OX_TRAIL_WATER = 2,
    OX_TRAIL_TERRAIN_OR_WATER = 3 // whichever is higher
};

enum oxTrailGeneratorFlag : uint32_t {
    OX_TRAIL_FADE = 0x1,
    OX_TRAIL_RIBBON = 0x2,
    OX_TRAIL_ADDITIVE = 0x4, // texturing mode 3 instead of 2
    OX_TRAIL_STRETCH = 0x8   // the texture once along the whole ribbon
};

// One dropped sample: its corners as laid and as drawn now (after taper).
struct oxTrailSample {
    virtual ~oxTrailSample() = default;
    oxCVector3d centre;
    oxCVector3d laid[4];    // A, B, C, D
    oxCVector3d current[4]; // A, B, C, D
    float birth_time = 0.0f;
    float alpha = 0.0f; // 0..255
};

class oxCTrailGenerator : public oxCNode {
  public:
    oxCTrailGenerator();
    // The settings, not the samples; the copy starts reset.
    oxCTrailGenerator(const oxCTrailGenerator& other);
    // Nodes are never assigned (see oxCNode).
    oxCTrailGenerator& operator=(const oxCTrailGenerator&) = delete;
    // Deletes the samples and the children and leaves the trail pass of its scene.
    ~oxCTrailGenerator() override;

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    // A generator leaving its scene leaves the scene's trail pass with it.
    void onUnlinked() override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_TRAILGEN; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "trailgen"; }
    // Always an empty box at the origin: the samples lie in the world, not under the node.
    const oxCBox3d& getOwnBoundingBox() override;
    // Only the children: the samples are drawn by the scene's trail pass.
    void render(oxCRenderContext* ctx) override;
    // Ages, drops and takes samples; records the generator for this frame's trail pass while
    // it holds samples. Nothing at all while hidden.
    void update() override;
    bool usesTexture(oxCTexture* texture, bool subtree) override;

    // The trail pass: the samples drawn with the texture (nothing without one).
    void renderTrails(oxCRenderContext* ctx);

    // Deletes the samples; the next update starts afresh.
    void reset();

    // Each of these stores the value, then resets.
    void setNumSamples(int n);
    void setSampleRate(float perSecond);
    void setPlacementMode(oxTrailPlacementMode mode);
    void setLifetime(float seconds);
    // These only store.
    void setTexture(oxCTexture* t) { texture = t; }
    void setOpacity(float o) { opacity = o; }
    void setTaper(float t) { taper = t; }
    void setTiling(float t) { tiling = t; }

    int getNumSamples() const { return num_samples; }
    float getSampleRate() const { return sample_rate; }
    oxTrailPlacementMode getPlacementMode() const { return placement_mode; }
    float getLifetime() const { return lifetime; }
    oxCTexture* getTexture() const { return texture; }
    float getOpacity() const { return opacity; }
    float getTaper() const { return taper; }
    float getTiling() const { return tiling; }

    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flag & bits) != 0; }
    void setFlag(uint32_t bits) { flag |= bits; }
    void clearFlag(uint32_t bits) { flag &= ~bits; }
    uint32_t getFlags() const { return flag; }

    // The number of samples held, and sample i from the oldest (null outside).
    int getActiveTrails() const { return samples.count; }
    const oxTrailSample* getSample(int i) const {
        return (i >= 0 && i < samples.count) ? samples[i] : nullptr;
    }
    float getNextSampleTime() const { return next_sample_time; }

    // The box of the drawn corners of every sample, recomputed when samples changed.
    const oxCBox3d& getTrailBoundingBox();
    void invalidateTrailBoundingBox() { trail_box_valid = false; }

  private:
    void deleteSamples();
    // Drops a sample at the node's world position; now is the animation time.
    void takeSample(float now, bool onBridge);
    // The four corners of a sample laid at the node's present place, before placement.
    void sampleCorners(oxCVector3d corners[4]);
    // Lays the corners on the terrain, the water or the higher of the two.
    void placeCorners(oxCVector3d corners[4], bool onBridge);
    void age(float now);
    // The next sample time moves on in whole steps of 1 / rate until it lies beyond now.
    void advanceSampleTime(float now);
    void drawQuad(oxCRenderContext* ctx, const oxCVector3d& a, const oxCVector3d& b,
                  const oxCVector3d& c, const oxCVector3d& d, float alpha, float v0, float v1);
    // The shared material, made with the first generator and deleted with the last.
    static oxCMaterial* acquireMaterial();
    static void releaseMaterial();

    int32_t num_samples = 8;
    float sample_rate = 1.0f;
    oxCTexture* texture = nullptr;
    oxTrailPlacementMode placement_mode = OX_TRAIL_FREE;
    float lifetime = 1.0f;
    oxCList<oxTrailSample*> samples;
    uint32_t flag = 0;
    bool first_update = true;
    oxCVector3d last_position;
    float next_sample_time = 0.0f;
    oxCBox3d trail_box;
    bool trail_box_valid = false;
    float opacity = 0.5f;
    float taper = 1.0f;
    float tiling = 1.0f;

    static oxCMaterial* shared_material;
    static int live_generators;
};
