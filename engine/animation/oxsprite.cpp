// oxCSprite: the shared material, the frame choice, the turn toward the camera, the cells of an
// animation strip, the drawing and the sprite block.
#include "oxsprite.h"

#include "oxcamera.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxvertex.h"

#include <cmath>
#include <new>

#include "oxlockstep.h"

// Draws a flat rectangle, textured or plain, that can step through the cells of a texture strip
// and turn toward the camera. update() picks current_frame from the animator's time and sets the
// rotation; render() then turns that index into a strip cell through getCellOrigin() and draws it.
// All sprites share one material, whose life is counted by live_sprites and which
// prepareMaterial() sets up again for each draw. The strip's period is cached in cell_period,
// which any change to uv1 or uv2 must reset to -1.
oxCMaterial* oxCSprite::shared_material = nullptr;
int oxCSprite::live_sprites = 0;

namespace {

// More cells than any strip on a texture has: a strip that has not come back to its first cell
// by then never will (a step of 0 or less, or not a number).
constexpr int kMaxCellSteps = 1 << 16;

// The billboard modes' symbols, by mode.
const int kBillboardSymbols[] = {oxID_OFF, oxID_UPRIGHT, oxID_CAMERA, oxID_SPINNER,
                                 oxID_CAMERAFACING};

// One step along the strip (see getCellOrigin).
void stepCell(oxCVector2d& uv, const oxCVector2d& first, float du, float dv) {
    // For uv1 (0, 0) and uv2 (0.25, 0.5) the first three steps reach u = 0.25, 0.5 and 0.75, the
    // fourth goes to (0, 0.5) because 1 + 0.25 passes the edge, and the eighth is back at (0, 0).
    // A cell that ends exactly at 1 still fits.
    uv.x += du;
    if (uv.x + du > 1.0f) {
        uv.y += dv;
        uv.x = 0.0f;
        if (uv.y + dv > 1.0f)
            uv = first;
    }
}

} // namespace

// ---- life --------------------------------------------------------------------------------------

oxCSprite::oxCSprite() {
    if (live_sprites++ == 0)
        shared_material = new (std::nothrow) oxCMaterial(true);
}

oxCSprite::oxCSprite(const oxCSprite& other)
    : oxCNode(other), oxCAnimator(other), flag(other.flag), size(other.size), centre(other.centre),
      uv1(other.uv1), uv2(other.uv2), billboard_mode(other.billboard_mode), texture(other.texture),
      colour(other.colour), frame_mode(other.frame_mode), start_frame(other.start_frame),
      num_frames(other.num_frames) {
    // In run mode, numbers left in the source's list are not taken over. The cached period is not
    // copied either; it starts at -1 and is counted on first use.
    if (frame_mode == OX_SPRITE_FRAME_LIST)
        for (int i = 0; i < other.frame_list.count; ++i)
            frame_list.add(other.frame_list[i]);
    if (live_sprites++ == 0)
        shared_material = new (std::nothrow) oxCMaterial(true);
}

oxCSprite::~oxCSprite() {
    // The children go first, while this sprite is still counted, so a child sprite cannot bring
    // the count to 0 and free the material early.
    deleteChildren();
    if (--live_sprites == 0) {
        delete shared_material;
        shared_material = nullptr;
    }
}

// ---- settings ----------------------------------------------------------------------------------

void oxCSprite::setSize(oxCVector2d s) {
    size = s;
    invalidateBoundingBox(true);
}

void oxCSprite::setCentre(oxCVector2d c) {
    centre = c;
    invalidateBoundingBox(true);
}

void oxCSprite::setUV1(oxCVector2d uv) {
    uv1 = uv;
    // The cell size is the difference between uv2 and uv1, so the counted period no longer holds.
    cell_period = -1;
}

void oxCSprite::setUV2(oxCVector2d uv) {
    uv2 = uv;
    cell_period = -1;
}

int oxCSprite::getNumFrames() const {
    switch (frame_mode) {
    case OX_SPRITE_FRAME_RUN:
        return num_frames;
    case OX_SPRITE_FRAME_LIST:
        return frame_list.count;
    default:
        return 0;
    }
}

bool oxCSprite::usesTexture(oxCTexture* t, bool withChildren) {
    // A null texture does not count as a match with a plain sprite.
    if (t && t == texture)
        return true;
    return withChildren && oxCNode::usesTexture(t, true);
}

const oxCBox3d& oxCSprite::getOwnBoundingBox() {
    own_bounds = oxCBox3d(-centre.x, -centre.y, 0.0f, size.x - centre.x, size.y - centre.y, 0.0f);
    own_bounds.sort_limits();
    own_bounds_valid = true;
    return own_bounds;
}

// ---- cells -------------------------------------------------------------------------------------

int oxCSprite::cellPeriod() {
    if (cell_period < 0) {
        const float du = uv2.x - uv1.x;
        const float dv = uv2.y - uv1.y;
        oxCVector2d uv = uv1;
        // Stored before the search, so a strip that does not come back is searched once and not on
        // every call; only a negative value asks for a new count.
        cell_period = 0;
        for (int step = 1; step <= kMaxCellSteps; ++step) {
            stepCell(uv, uv1, du, dv);
            // Exact comparison works because stepCell() assigns uv1 itself at the wrap instead of
            // adding up to it.
            if (uv.x == uv1.x && uv.y == uv1.y) {
                cell_period = step;
                break;
            }
        }
    }
    return cell_period;
}

oxCVector2d oxCSprite::getCellOrigin(int f) {
    if (f <= 0)
        return uv1;
    // The strip repeats after its period, so a frame number of any size takes at most one
    // period of steps.
    const int period = cellPeriod();
    // With a period of 8, frame 10 takes 2 steps. Without a period the steps are capped at 65536,
    // so a huge frame number cannot stall the draw.
    const int steps = period > 0 ? f % period : (f < kMaxCellSteps ? f : kMaxCellSteps);
    const float du = uv2.x - uv1.x;
    const float dv = uv2.y - uv1.y;
    oxCVector2d uv = uv1;
    for (int i = 0; i < steps; ++i)
        stepCell(uv, uv1, du, dv);
    return uv;
}

// ---- update ------------------------------------------------------------------------------------

void oxCSprite::update() {
    const int n = getNumFrames();
    if (n <= 0) {
        current_frame = 0;
    } else if (needToUpdate()) {
        const float t = getInterpolatedTime();
        const float f = std::trunc(t * float(n));
        // With n = 4, t = 0.6 gives 2.4 and so index 2, while t = 1 gives 4 and is held at 3. The
        // tests are made on the float, so a negative value or one that is not a number becomes 0
        // without being converted to int.
        current_frame = f >= float(n) ? n - 1 : (f > 0.0f ? int(f) : 0);
    }

    if (billboard_mode >= OX_SPRITE_BILLBOARD_UPRIGHT &&
        billboard_mode <= OX_SPRITE_BILLBOARD_ROLLING) {
        // Without a camera to face the sprite keeps its rotation.
        oxCScene* s = getScene();
        if (oxCCamera* camera = s ? s->getCamera() : nullptr) {
            const oxCVector3d d = camera->getPosition() - getPosition();
            if (camera->getNearZ() > d.length())
                return;
            // Both angles describe the line from the sprite to the camera. For d = (0, 10, 10) yaw
            // is 0 and pitch is 45, so y is set to 180, x to 45 in the tilted and rolling modes,
            // and the roll to 4 * 225 = 900 degrees.
            const float yaw = oxRadToDeg(std::atan2(d.x, d.z));
            const float pitch = oxRadToDeg(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
            oxCVector3d r(0.0f, yaw + 180.0f, 0.0f);
            if (billboard_mode >= OX_SPRITE_BILLBOARD_TILTED)
                r.x = pitch;
            if (billboard_mode == OX_SPRITE_BILLBOARD_ROLLING)
                r.z = 4.0f * (pitch + yaw + 180.0f);
            setRotation(r, OX_TRANSFORM_SET);
        }
    }
    updateChildren();
}

// ---- render ------------------------------------------------------------------------------------

void oxCSprite::prepareMaterial() {
    // A material made before the render context existed has no device material to draw with.
    if (!shared_material || !shared_material->getDeviceMaterial()) {
        // This replaces the object behind getSharedMaterial(), so a pointer taken from there must
        // not be kept across a draw.
        delete shared_material;
        shared_material = new (std::nothrow) oxCMaterial(true);
        if (!shared_material)
            return;
    }
    oxCMaterial& m = *shared_material;
    // The material still carries what the last sprite drawn left in it, so the settings this
    // sprite depends on are written again.
    m.setTexture(texture);
    if (texture) {
        const bool additive = (flag & OX_SPRITE_ADDITIVE) != 0;
        m.setShadingMode(OX_SHADING_VERTEX);
        m.setTexturingMode(additive ? OX_TEXTURING_ADDITIVE : OX_TEXTURING_PERSPECTIVE);
        m.setAlphaMode(additive ? OX_ALPHA_MODULATE : OX_ALPHA_ON);
        m.setClampMode(OX_CLAMP_ON);
    } else {
        m.setShadingMode(OX_SHADING_OFF);
        m.setTexturingMode(OX_TEXTURING_OFF);
        // A plain sprite takes its colour from the material; a textured one takes it from the
        // vertices, where render() puts it.
        m.setColour(colour);
    }
    m.setCullingMode(OX_CULLING_OFF);
    m.select();
}

void oxCSprite::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    prepareMaterial();

    const float w = size.x, h = size.y, cx = centre.x, cy = centre.y;
    // The corners run upper left, upper right, lower right, lower left, and uv below keeps the
    // same order. Size (2, 1) with centre (0.5, 0.5) spans x from -0.5 to 1.5 and y from -0.5 to
    // 0.5.
    oxCVertex corner[4];
    corner[0].setCoords(oxCVector3d(-cx, h - cy, 0.0f));
    corner[1].setCoords(oxCVector3d(w - cx, h - cy, 0.0f));
    corner[2].setCoords(oxCVector3d(w - cx, -cy, 0.0f));
    corner[3].setCoords(oxCVector3d(-cx, -cy, 0.0f));

    // This whole rectangle is what gets drawn when there is no frame to show.
    oxCVector2d uv[4] = {uv1, oxCVector2d(uv2.x, uv1.y), uv2, oxCVector2d(uv1.x, uv2.y)};
    const int n = getNumFrames();
    // A list emptied or shortened since the last update has no cell for the chosen index.
    const bool hasCell = n > 0 && current_frame >= 0 && current_frame < n;
    if (hasCell && (frame_mode == OX_SPRITE_FRAME_RUN || frame_mode == OX_SPRITE_FRAME_LIST)) {
        // A start frame of 6 and a current frame of 3 ask for cell 9, which on a strip of 8 cells
        // is the one after the first.
        const int f = frame_mode == OX_SPRITE_FRAME_RUN ? start_frame + current_frame
                                                        : frame_list[current_frame];
        const float du = uv2.x - uv1.x, dv = uv2.y - uv1.y;
        const oxCVector2d o = getCellOrigin(f);
        uv[0] = o;
        uv[1] = oxCVector2d(o.x + du, o.y);
        uv[2] = oxCVector2d(o.x + du, o.y + dv);
        uv[3] = oxCVector2d(o.x, o.y + dv);
    }
    for (int i = 0; i < 4; ++i) {
        corner[i].setTCoords(uv[i]);
        if (texture)
            corner[i].setColour(colour, true);
    }

    const bool alphaTexture = texture && texture->hasAlpha();
    const int depthMode = alphaTexture ? ctx->getDepthMode() : 0;
    if (alphaTexture)
        ctx->setDepthMode(1);
    if (billboard_mode == OX_SPRITE_BILLBOARD_FACING)
        ctx->drawSprite(-cx, -cy, w - cx, h - cy, &uv[0], &uv[1], &uv[2], &uv[3], &colour);
    else
        ctx->drawQuad3d(corner[0], corner[1], corner[2], corner[3]);
    // Put back before the children are drawn, so that they start from the mode the caller had set.
    if (alphaTexture)
        ctx->setDepthMode(depthMode);
    renderChildren(ctx);
}

// ---- script ------------------------------------------------------------------------------------

bool oxCSprite::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        // Numbers are read into locals first, so a failed entry leaves the size, texture
        // rectangle, colour or frame run as it was.
        float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int i[3] = {0, 0, 0};
        int index = -1;
        switch (keyword) {
        case oxID_SIZE:
        case oxID_CENTRE:
            if (!oxblock::readFloats(s, f, 2))
                return oxblock::Entry::failed;
            keyword == oxID_SIZE ? setSize(oxCVector2d(f[0], f[1]))
                                 : setCentre(oxCVector2d(f[0], f[1]));
            return oxblock::Entry::read;
        case oxID_UVRECT:
            if (!oxblock::readFloats(s, f, 4))
                return oxblock::Entry::failed;
            setUV1(oxCVector2d(f[0], f[1]));
            setUV2(oxCVector2d(f[2], f[3]));
            return oxblock::Entry::read;
        case oxID_BILLBOARD: {
            const oxblock::Entry e = oxblock::readSymbolOf(s, kBillboardSymbols, index);
            if (index >= 0)
                billboard_mode = oxSpriteBillboardMode(index);
            return e;
        }
        case oxID_TEXTURE:
            return oxblock::readTexture(s, texture);
        case oxID_COLOUR:
            if (!oxblock::readInts(s, i, 3))
                return oxblock::Entry::failed;
            // The entry has three components only, so the alpha becomes 255 whatever it was
            // before.
            colour = oxCColour(i[0], i[1], i[2], 255);
            return oxblock::Entry::read;
        case oxID_FRAMERANGE:
            if (!oxblock::readInts(s, i, 2))
                return oxblock::Entry::failed;
            start_frame = i[0];
            setNumFrames(i[1]);
            // A range and a list entry each select their own mode, so the last one read in the
            // block decides.
            frame_mode = OX_SPRITE_FRAME_RUN;
            return oxblock::Entry::read;
        case oxID_FRAMELIST:
            return readFrameList(s);
        case oxID_OPTION: {
            static const oxblock::FlagSymbol kOptions[] = {{OX_SPRITE_ADDITIVE, oxID_ADDITIVE}};
            return oxblock::readOption(s, kOptions, flag);
        }
        default:
            return oxblock::Entry::unknown;
        }
    });
}

oxblock::Entry oxCSprite::readFrameList(oxCScript* s) {
    // The count, then that many frame numbers, appended to those already listed.
    int n = 0;
    if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, &n, 1))
        return oxblock::Entry::failed;
    // The result of badRecord() decides whether a negative count fails the read; if not, the
    // numbers are skipped and the list and mode stay unchanged.
    if (n < 0) {
        if (oxblock::badRecord(s, "negative frame count", "oxCSprite"))
            return oxblock::Entry::failed;
        return oxblock::entryOf(oxblock::skipNumbers(s));
    }
    // The numbers 3 5 6 7 append frames 5, 6 and 7. A failure part way keeps the frames already
    // added but does not switch the mode.
    for (int k = 0; k < n; ++k) {
        int frame = 0;
        if (!oxblock::readIntsBare(s, &frame, 1) || frame_list.add(frame) < 0)
            return oxblock::Entry::failed;
    }
    if (!oxblock::readClose(s))
        return oxblock::Entry::failed;
    frame_mode = OX_SPRITE_FRAME_LIST;
    return oxblock::Entry::read;
}

bool oxCSprite::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SPRITE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithVector2d(oxID_SIZE, size, 10);
    ok = ok && s->writeSymbolWithVector2d(oxID_CENTRE, centre, 10);
    ok = ok && s->writeSymbol(oxID_UVRECT) && s->writeBeginList() && s->writeFloat(uv1.x, 10) &&
         s->writeFloat(uv1.y, 10) && s->writeFloat(uv2.x, 10) && s->writeFloat(uv2.y, 10) &&
         s->writeEnd();
    // A mode outside the table is written as off, which keeps the index in range.
    const bool knownMode =
        billboard_mode >= OX_SPRITE_BILLBOARD_NONE && billboard_mode <= OX_SPRITE_BILLBOARD_FACING;
    ok = ok && s->writeSymbolWithSymbol(oxID_BILLBOARD,
                                        kBillboardSymbols[knownMode ? billboard_mode : 0]);
    if (texture)
        ok = ok && s->writeSymbolWithString(oxID_TEXTURE, texture->getName().getString());
    ok = ok && s->writeSymbolWithColour(oxID_COLOUR, colour);
    // Only the frames of the current mode are written, and reading that entry selects the mode
    // again.
    if (frame_mode == OX_SPRITE_FRAME_RUN) {
        ok = ok && s->writeSymbol(oxID_FRAMERANGE) && s->writeBeginList() &&
             s->writeInt(start_frame) && s->writeInt(num_frames) && s->writeEnd();
    } else if (frame_mode == OX_SPRITE_FRAME_LIST) {
        // The count comes first because readFrameList() needs it to know how many numbers follow.
        ok = ok && s->writeSymbol(oxID_FRAMELIST) && s->writeBeginList() &&
             s->writeInt(frame_list.count);
        for (int k = 0; k < frame_list.count; ++k)
            ok = ok && s->writeInt(frame_list[k]);
        ok = ok && s->writeEnd();
    }
    if (flag & OX_SPRITE_ADDITIVE)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_ADDITIVE);
    // Runs even after a failed entry, and the children are written as well; the result still
    // reports the failure.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
