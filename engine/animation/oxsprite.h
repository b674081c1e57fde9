// oxCSprite: a textured or plain rectangle in the node's x-y plane, optionally turned toward the
// camera, whose texture may be a strip of animation cells chosen over the animator's cycle
// (markers, flares, range rings). All sprites draw through one shared material.
#pragma once

#include "oxanimator.h"
#include "oxcolour.h"
#include "oxlist.h"
#include "oxnode.h"
#include "oxnodeblock.h"

#include <cstdint>

class oxCMaterial;
class oxCTexture;

enum oxSpriteFlag : int32_t { OX_SPRITE_ADDITIVE = 0x1 };

enum oxSpriteBillboardMode : int32_t {
    OX_SPRITE_BILLBOARD_NONE = 0,
    OX_SPRITE_BILLBOARD_UPRIGHT = 1, // turned about y toward the camera
    OX_SPRITE_BILLBOARD_TILTED = 2,  // turned about y and tilted toward the camera
    OX_SPRITE_BILLBOARD_ROLLING = 3, // as tilted, with a roll that follows the angles
    OX_SPRITE_BILLBOARD_FACING = 4   // drawn by the render context facing the camera
};

enum oxSpriteFrameMode : int32_t {
    OX_SPRITE_FRAME_RUN = 0, // numFrames cells from startFrame
    OX_SPRITE_FRAME_LIST = 1 // the cells of the frame list
};

class oxCSprite : public oxCNode, public oxCAnimator {
  public:
    oxCSprite();
    // The copy shows its first frame; frame numbers are copied in list mode.
    oxCSprite(const oxCSprite& other);
    // Nodes are never assigned (see oxCNode).
    oxCSprite& operator=(const oxCSprite&) = delete;
    // The last sprite to go frees the shared material.
    ~oxCSprite() override;

    // The sprite block after its keyword; the node, animator and sprite entries.
    bool readScript(oxCScript* script) override;
    // "sprite", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SPRITE; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "sprite"; }
    // The flat rectangle around the node's origin; computed on every call.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // Frame choice, the turn toward the camera, then the children.
    void update() override;
    bool usesTexture(oxCTexture* texture, bool withChildren) override;

    void setSize(oxCVector2d s);
    void setCentre(oxCVector2d c);
    void setUV1(oxCVector2d uv);
    void setUV2(oxCVector2d uv);
    void setBillboardMode(oxSpriteBillboardMode m) { billboard_mode = m; }
    void setTexture(oxCTexture* t) { texture = t; }
    void setColour(const oxCColour& c) { colour = c; }
    void setStartFrame(int f) { start_frame = f; }
    // Negative counts are 0.
    void setNumFrames(int n) { num_frames = n < 0 ? 0 : n; }
    void setFrameMode(oxSpriteFrameMode m) { frame_mode = m; }
    void resetFrameList() { frame_list.count = 0; }
    void addFrameToList(int f) { frame_list.add(f); }
    oxCVector2d getSize() const { return size; }
    oxCVector2d getCentre() const { return centre; }
    oxCVector2d getUV1() const { return uv1; }
    oxCVector2d getUV2() const { return uv2; }
    oxSpriteBillboardMode getBillboardMode() const { return billboard_mode; }
    oxCTexture* getTexture() const { return texture; }
    const oxCColour& getColour() const { return colour; }
    int getStartFrame() const { return start_frame; }
    oxSpriteFrameMode getFrameMode() const { return frame_mode; }
    // The caller keeps the index within the list.
    int getFrameFromList(int index) const { return frame_list[index]; }
    // numFrames in run mode, the list's length in list mode, else 0.
    int getNumFrames() const;
    // The index within the run or the list that the last update chose.
    int getCurrentFrame() const { return current_frame; }
    // True when any of the bits is set.
    bool getFlag(oxSpriteFlag bits) const { return (flag & bits) != 0; }
    void setFlag(oxSpriteFlag bits) { flag |= bits; }
    void clearFlag(oxSpriteFlag bits) { flag &= ~int32_t(bits); }
    void invalidateAnim() {}

    // The material all sprites draw with; null while no sprite exists.
    static oxCMaterial* getSharedMaterial() { return shared_material; }

  private:
    // The texture coordinates of the upper left corner of frame f's cell: the cells run along
    // rows of width uv2 - uv1 from uv1, each new row starting at u = 0, and the strip starts
    // over at uv1 after its last row.
    oxCVector2d getCellOrigin(int f);
    // Steps of the strip before it is back at uv1; 0 when it does not come back within the
    // steps any texture could hold.
    int cellPeriod();
    void prepareMaterial();
    // The frame list entry: a count and that many frame numbers.
    oxblock::Entry readFrameList(oxCScript* s);

    static oxCMaterial* shared_material;
    static int live_sprites;

    int32_t flag = 0;
    oxCVector2d size{1.0f, 1.0f};
    oxCVector2d centre{0.0f, 0.0f};
    oxCVector2d uv1{0.0f, 0.0f};
    oxCVector2d uv2{1.0f, 1.0f};
    oxSpriteBillboardMode billboard_mode = OX_SPRITE_BILLBOARD_NONE;
    oxCTexture* texture = nullptr;
    oxCColour colour{255, 255, 255, 255};
    oxSpriteFrameMode frame_mode = OX_SPRITE_FRAME_RUN;
    int32_t start_frame = 0;
    int32_t num_frames = 0;
    oxCList<int32_t> frame_list;
    int32_t current_frame = 0;
    int32_t cell_period = -1; // -1 until computed for the current uv1 and uv2
};
