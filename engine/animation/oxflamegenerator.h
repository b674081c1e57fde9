// oxCFlameGenerator: a flickering jet of flame along the node's z axis (flame throwers, burning
// wrecks): a chain of points whose cross-section breathes with a wave running along the jet,
// drawn as four textured fins per segment with a scrolling texture, reaching exactly to the
// target node when there is one. A plain node that reads the animation clock directly.
#pragma once

#include "oxcolour.h"
#include "oxnode.h"
#include "oxrandom.h"

#include <cstdint>

class oxCTexture;

enum oxFlameFlag : uint32_t { OX_FLAME_INVISIBLE = 0x1 };

// One point of the jet: half-widths of the fins toward -x, +x and +y, the depth of the lower fin,
// the texture coordinate along the jet, the height of the centre line, colour and opacity 0..255.
struct oxFlamePoint {
    float left = 0.0f;
    float right = 0.0f;
    float up = 0.0f;
    float down = 0.0f;
    float v = 0.0f;
    float lift = 0.0f;
    oxCColour colour;
    float opacity = 0.0f;
};

class oxCFlameGenerator : public oxCNode {
  public:
    // More points than any jet needs; a script asking for more is refused.
    static constexpr int kMaxSegments = 4096;

    oxCFlameGenerator();
    // The settings and a fresh point array of the same size.
    oxCFlameGenerator(const oxCFlameGenerator& other);
    // Nodes are never assigned (see oxCNode).
    oxCFlameGenerator& operator=(const oxCFlameGenerator&) = delete;
    ~oxCFlameGenerator() override;

    // The flame block after its keyword; the node and flame entries.
    bool readScript(oxCScript* script) override;
    // "flamegen", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_FLAMEGEN; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "flamegen"; }
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // The points of this clock time, then the children; nothing while hidden.
    void update() override;
    bool usesTexture(oxCTexture* texture, bool recurse) override;

    void setTexture(oxCTexture* t) { texture = t; }
    oxCTexture* getTexture() const { return texture; }
    void setRadius(float v) { radius = v; }
    float getRadius() const { return radius; }
    void setRate(float v) { rate = v; }
    float getRate() const { return rate; }
    void setSpread(float v) { spread = v; }
    float getSpread() const { return spread; }
    void setTiling(float v) { tiling = v; }
    float getTiling() const { return tiling; }
    void setNoise(float v) { noise = v; }
    float getNoise() const { return noise; }
    void setBias(float v) { bias = v; }
    float getBias() const { return bias; }
    void setArc(float v) { arc = v; }
    float getArc() const { return arc; }
    void setScrollRate(float v) { scroll_rate = v; }
    float getScrollRate() const { return scroll_rate; }
    void setStartOpacity(float v) { start_opacity = v; }
    float getStartOpacity() const { return start_opacity; }
    void setEndOpacity(float v) { end_opacity = v; }
    float getEndOpacity() const { return end_opacity; }
    void setDrip(float v) { drip = v; }
    float getDrip() const { return drip; }
    int getSegments() const { return segments; }
    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }

    // A new array of n points (a count below 0 gives none).
    void setSegments(int n);
    // No points and no segments until setSegments or a script gives new ones.
    void reset();
    // The points as the last update computed them; null without points.
    const oxFlamePoint* getPoints() const { return points; }

    // The jet, drawn in the node's frame (called by render).
    void renderFlames(oxCRenderContext* ctx);

  private:
    void createPoints(int n);
    void destroyPoints();
    void calcPoints();
    // The jet's quads, once the frame and clip test are in place.
    void drawJet(oxCRenderContext* ctx);
    // The field a single-float entry of the block sets; null for other keywords.
    float* floatField(int keyword);
    // amplitude x |sin((frac(T) x rate x 360 + phase) degrees)|, T the animation clock.
    float wave(float waveRate, float amplitude, float phase) const;

    uint32_t flags = 0;
    oxCTexture* texture = nullptr;
    float rate = 1.0f;
    float scroll_rate = 1.0f;
    float radius = 10.0f;
    float spread = 1.0f;
    float tiling = 3.0f;
    float noise = 0.5f;
    float bias = 0.5f;
    float arc = 0.5f;
    float start_opacity = 1.0f;
    float end_opacity = 1.0f;
    float drip = 0.0f;
    oxFlamePoint* points = nullptr;
    int32_t segments = 0;
    oxCRandom random;
};
