// oxCMorph: the scene node of a keyframed mesh. Each frame its keyframe list blends the vertex
// positions of the mesh for the current sequence at the animator's position; up to three levels
// of detail, each a mesh with its own list, are chosen by hand or by the distance to the scene's
// camera. The meshes, material, lists and shadow texture belong to the scene's registries.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

#include <cstdint>

enum oxMorphFlag : uint32_t {
    OX_MORPH_AUTO_LOD = 0x1, // level of detail by camera distance
    OX_MORPH_HIGHLIGHT = 0x2 // draw the highlight pulse
};

class oxCMorph : public oxCNode, public oxCAnimator {
  public:
    static constexpr int kLevels = 3;

    oxCMorph();
    // Node and animator parts and every field; the resources are shared, not copied.
    oxCMorph(const oxCMorph& other);
    oxCMorph& operator=(const oxCMorph&) = delete;
    // Deletes the children; the referenced resources stay.
    ~oxCMorph() override;

    // The morph block after its keyword.
    bool readScript(oxCScript* script) override;
    // "morph", its block, then the children.
    bool writeScript(oxCScript* script) override;
    void destroyShadow() override {}
    oxCTexture* getShadowTexture(oxCRenderContext*) override { return custom_shadow; }
    void setShadowMode(oxShadowMode mode) override { shadow_mode = mode; }
    oxShadowMode getShadowMode() override { return shadow_mode; }
    oxCShadow* getShadow() override { return nullptr; }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_MORPH; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "morph"; }
    // The boxes of the present keyframe lists for the current sequence and animation time.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // Level of detail by distance, animation time, then the children.
    void update() override;
    bool usesTexture(oxCTexture* texture, bool subtree) override;
    bool usesMaterial(oxCMaterial* material, bool subtree) override;
    bool usesMesh(oxCMesh* mesh, bool subtree) override;
    bool usesKeyframeList(oxCKeyframeList* list, bool subtree) override;

    // ---- resources ----------------------------------------------------------------------------
    // Null outside levels 0..2.
    oxCMesh* getMesh(int level) const;
    oxCKeyframeList* getKeyframeList(int level) const;
    oxCMaterial* getMaterial() const { return material; }
    oxCTexture* getCustomShadow() const { return custom_shadow; }
    void setCustomShadow(oxCTexture* texture) { custom_shadow = texture; }

    // ---- sequences and levels
    // --------------------------------------------------------------------- The sequence count of
    // the level-0 list, 0 without one.
    int getNumSequences() const;
    int getCurrentSequence() const { return current_sequence; }
    // Clamped to the sequences there are (-1 when there are none); with sequences it restarts
    // the animator over the sequence's duration, looping or once.
    void setCurrentSequence(int sequence);
    int getLod() const { return lod; }
    // Clamped to 0..2, then down to the nearest level that has a mesh.
    void setLod(int level);
    float getLodRange() const { return lod_range; }
    void setLodRange(float distance) { lod_range = distance; }
    float getAnimationTime() const { return animation_time; }
    // The blend position of a saved body put back as it was when saved; the next update takes
    // it from the animator again.
    void setAnimationTime(float t);
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }

  private:
    // Steps a level down while it has no mesh.
    int levelWithMesh(int level) const;
    void storeLod(int level);
    // A second, enlarged, fading copy of the blended mesh, queued as a transparency.
    void renderHighlight(oxCRenderContext* ctx, oxCScene* s, oxCMesh* mesh, oxCKeyframeList* list);
    // Reads the (level, name) pair of a mesh or keyframe-list entry; level < 0 when the entry
    // is not to be stored.
    static bool readLevelName(oxCScript* s, int& level, oxCName& name);

    oxCMesh* meshes[kLevels] = {nullptr, nullptr, nullptr};
    oxCMaterial* material = nullptr;
    oxCKeyframeList* lists[kLevels] = {nullptr, nullptr, nullptr};
    int32_t current_sequence = 0;
    int32_t lod = 0;
    float lod_range = 10.0f;
    uint32_t flags = 0;
    float animation_time = 0.0f;
    oxCTexture* custom_shadow = nullptr;
    oxShadowMode shadow_mode = oxSHADOW_SIMPLE;
};
