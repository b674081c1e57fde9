// The render context's state operations: render modes (the drawing state sets), depth modes,
// filtering, clipping, fog, the line mode, the depth bias and the state stack.
#include "oxdx8context.h"

#include "oxdx8viewport.h"
#include "oxdx8window.h"

#include <algorithm>

// --- render modes -------------------------------------------------------------------------

void oxCDX8RenderContext::setRenderMode(int mode) {
    // Asking for the mode already set returns at once, unless pendingStates says that the device
    // states are still to be brought up to date.
    if (mode == renderMode && !pendingStates)
        return;
    gfxDevice* d = gfxState.device;
    switch (mode) {
    case 1:
        // The 3-D states depend on the material; they are applied by the first 3-D draw.
        pendingStates = true;
        renderMode = mode;
        break;
    case 2:
        // The states set below replace those of a 3-D material, so no material counts as current
        // any more.
        currentMaterial = nullptr;
        applyDefaultStates();
        // A horizontal scale other than 1 stretches what is drawn, so it is smoothed with linear
        // filtering; at exactly 1 point sampling keeps the texels sharp.
        setFiltering(scaleX != 1.0f ? 1 : 0);
        setClipping(0, 255);
        setCachedRenderState(gfxRsAlphaBlendEnable, 1);
        setCachedTextureStageState(0, gfxTssAlphaOp, gfxTopModulate);
        setCachedTextureStageState(0, gfxTssAlphaArg1, gfxTaTexture);
        setCachedTextureStageState(0, gfxTssAlphaArg2, gfxTaDiffuse);
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopModulate);
        setCachedTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
        setCachedTextureStageState(0, gfxTssColourArg2, gfxTaDiffuse);
        // With a reference of 1 and greater-or-equal, only pixels of alpha 0 fail the test. They
        // must be dropped because depth mode 3 below writes depth, and blending alone would still
        // let invisible pixels write it.
        setCachedRenderState(gfxRsAlphaTestEnable, 1);
        setCachedRenderState(gfxRsAlphaRef, 1);
        setCachedRenderState(gfxRsAlphaFunc, gfxCmpGreaterEqual);
        setCachedRenderState(gfxRsSpecularEnable, 0);
        setCachedTextureStageState(0, gfxTssTexCoordIndex, 0);
        // Mode 3 passes every pixel whatever the depth buffer holds, so later drawing covers
        // earlier drawing.
        setDepthMode(3);
        setCachedRenderState(gfxRsColourVertex, 1);
        setCachedRenderState(gfxRsShadeMode, gfxShadeGouraud);
        setCachedRenderState(gfxRsLighting, 0);
        setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsColour1);
        // Without culling, a quad mirrored by its coordinates is still drawn.
        setCachedRenderState(gfxRsCullMode, gfxCullNone);
        setCachedRenderState(gfxRsSrcBlend, gfxBlendSrcAlpha);
        setCachedRenderState(gfxRsDestBlend, gfxBlendInvSrcAlpha);
        setCachedTextureStageState(0, gfxTssMipFilter, gfxTexfNone);
        // drawQueuedFans binds its own index buffer, so the quad indices are bound again on
        // entering this mode.
        if (d)
            d->setIndices(buffers.quadIndices, 0);
        pendingStates = false;
        renderMode = mode;
        break;
    case 0:
    case 3:
        setClipping(0, 255);
        setCachedRenderState(gfxRsAlphaBlendEnable, 1);
        setDepthMode(3);
        setCachedRenderState(gfxRsSrcBlend, gfxBlendSrcAlpha);
        setCachedRenderState(gfxRsDestBlend, gfxBlendInvSrcAlpha);
        // Both stage operations pass the diffuse vertex colour straight through, so no texture has
        // a part in the result.
        setCachedTextureStageState(0, gfxTssAlphaOp, gfxTopSelectArg1);
        setCachedTextureStageState(0, gfxTssAlphaArg1, gfxTaDiffuse);
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
        setCachedTextureStageState(0, gfxTssColourArg1, gfxTaDiffuse);
        setCachedRenderState(gfxRsColourVertex, 1);
        setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsColour1);
        setCachedRenderState(gfxRsFillMode, gfxFillSolid);
        setCachedRenderState(gfxRsCullMode, gfxCullNone);
        setCachedRenderState(gfxRsSpecularEnable, 0);
        setCachedRenderState(gfxRsNormalizeNormals, 0);
        setCachedRenderState(gfxRsLighting, 0);
        // Flat primitives draw untextured; the context's current texture is kept for later.
        if (d)
            d->setTexture(0, nullptr);
        // The scratch vertices are preset with what flat primitives share: depth 0, rhw 1 for
        // coordinates already in screen space, and the drawing colour as it is at this moment.
        for (oxDX8Vertex2d& v : scratch) {
            v.z = 0.0f;
            v.rhw = 1.0f;
            v.colour = drawingColour.getARGB();
            v.u = v.v = 0.0f;
        }
        selectFont(nullptr);
        pendingStates = false;
        renderMode = mode;
        break;
    default:
        // Any other mode is only recorded; the device states and pendingStates stay as they were.
        renderMode = mode;
        break;
    }
}

// --- depth modes --------------------------------------------------------------------------

void oxCDX8RenderContext::setDepthMode(int mode) {
    // Mode 8 is a request to reverse the current comparison, not a table row. It swaps 1 with 2
    // and 4 with 6, keeping depth writes as they are: from mode 4 (less-equal, writing) it gives
    // mode 6 (greater, writing).
    if (mode == 8) {
        switch (depthMode) {
        case 1:
            mode = 2;
            break;
        case 2:
            mode = 1;
            break;
        case 4:
            mode = 6;
            break;
        case 6:
            mode = 4;
            break;
        default:
            break;
        }
    }
    depthMode = mode;

    // {depth test, compare function (0: unchanged), depth writes}
    static const struct {
        uint32_t test, func, write;
    } kModes[8] = {
        {0, 0, 0},
        {1, gfxCmpLessEqual, 0},
        {1, gfxCmpGreater, 0},
        {1, gfxCmpAlways, 1},
        {1, gfxCmpLessEqual, 1},
        {1, gfxCmpLess, 1},
        {1, gfxCmpGreater, 1},
        {1, gfxCmpGreaterEqual, 1},
    };
    // The table has eight rows, so this check must come before it is indexed; a number outside
    // them changes no device state.
    if (mode < 0 || mode > 7)
        return;
    setCachedRenderState(gfxRsZEnable, kModes[mode].test);
    // Only mode 0 has no compare function. Its depth test is off, so the function left from before
    // has no effect.
    if (kModes[mode].func)
        setCachedRenderState(gfxRsZFunc, kModes[mode].func);
    setCachedRenderState(gfxRsZWriteEnable, kModes[mode].write);

    gfxDevice* d = gfxState.device;
    // Mode 1 also narrows the device viewport to the part of the current window that lies inside
    // the context's viewport size.
    if (mode == 1 && currentWindow && d) {
        // The sums are made in 64 bits so that position plus size cannot overflow. With W 640, a
        // window at x 600 and 100 wide gives left 600 and right 640, a width of 40; one at x -20
        // gives left 0 and right 80.
        const int64_t W = gfxState.viewport.width, H = gfxState.viewport.height;
        const int64_t x = currentWindow->getX(), y = currentWindow->getY();
        const int64_t left = std::clamp<int64_t>(x, 0, W);
        const int64_t top = std::clamp<int64_t>(y, 0, H);
        const int64_t right = std::clamp<int64_t>(x + currentWindow->getWidth(), 0, W);
        const int64_t bottom = std::clamp<int64_t>(y + currentWindow->getHeight(), 0, H);
        // A window wholly outside, or of no size, leaves the device viewport alone, as a width or
        // height of 0 or less must not reach the unsigned fields.
        if (right > left && bottom > top) {
            gfxViewport v;
            v.x = uint32_t(left);
            v.y = uint32_t(top);
            v.width = uint32_t(right - left);
            v.height = uint32_t(bottom - top);
            v.minZ = 0.0f;
            v.maxZ = 1.0f;
            d->setViewport(v);
        }
    }
}

// --- filtering, clipping, fog, lines, depth bias --------------------------------------------

void oxCDX8RenderContext::setFiltering(int f) {
    // The filter is set only on a change, so filtering must keep matching what stage 0 of the
    // device uses.
    if (f == filtering)
        return;
    filtering = f;
    const uint32_t filter = f != 0 ? gfxTexfLinear : gfxTexfPoint;
    setCachedTextureStageState(0, gfxTssMagFilter, filter);
    setCachedTextureStageState(0, gfxTssMinFilter, filter);
}

// The mask goes to the current viewport and the switch to the device. The enable value is kept as
// given, so that pushState can save it and popState can hand it back here; without a viewport the
// mask is dropped.
void oxCDX8RenderContext::setClipping(int enable, int planeMask) {
    clipping = enable;
    if (currentViewport)
        currentViewport->setClipMask(uint32_t(planeMask));
    setCachedRenderState(gfxRsClipping, enable != 0 ? 1 : 0);
}

void oxCDX8RenderContext::setFog(const oxFogSettings* fog) {
    // Without settings, or on a device that cannot do table fog, the fog states stay as they are.
    if (!fog || !(gfxState.caps.rasterCaps & gfxRasterFogTable))
        return;
    setFogMode(fog->mode);
    setCachedRenderState(gfxRsFogTableMode, gfxFogLinear);
    // Render states are 32-bit integers, so the distances and the density are passed as the bit
    // patterns of their floats, not as converted numbers.
    setCachedRenderState(gfxRsFogStart, gfxFloatBits(fog->nearDistance));
    setCachedRenderState(gfxRsFogEnd, gfxFloatBits(fog->farDistance));
    setCachedRenderState(gfxRsFogDensity, gfxFloatBits(fog->density));
    setCachedRenderState(gfxRsFogColour, fog->colour.getARGB());
    // Marking the states as pending also stops setRenderMode from returning early when the same
    // mode is asked for again.
    pendingStates = true;
}

void oxCDX8RenderContext::setLineMode(int mode) {
    // Mode 0 blends additively: the source, weighted by its alpha, is added to the full
    // destination, so lines brighten what lies behind them and never darken it. Stage 0 multiplies
    // texture by vertex colour, and stage 1 is switched off. Other modes are only recorded.
    if (mode == 0) {
        setCachedRenderState(gfxRsSrcBlend, gfxBlendSrcAlpha);
        setCachedRenderState(gfxRsDestBlend, gfxBlendOne);
        setCachedTextureStageState(1, gfxTssMagFilter, gfxTexfLinear);
        setCachedTextureStageState(1, gfxTssMinFilter, gfxTexfLinear);
        setCachedRenderState(gfxRsColourVertex, 1);
        setCachedTextureStageState(0, gfxTssAlphaOp, gfxTopModulate);
        setCachedTextureStageState(0, gfxTssAlphaArg1, gfxTaTexture);
        setCachedTextureStageState(0, gfxTssAlphaArg2, gfxTaDiffuse);
        setCachedTextureStageState(0, gfxTssColourOp, gfxTopModulate);
        setCachedTextureStageState(0, gfxTssColourArg1, gfxTaTexture);
        setCachedTextureStageState(0, gfxTssColourArg2, gfxTaDiffuse);
        setCachedRenderState(gfxRsAlphaBlendEnable, 1);
        setCachedTextureStageState(0, gfxTssAddressU, gfxTaddressWrap);
        setCachedTextureStageState(0, gfxTssAddressV, gfxTaddressWrap);
        setCachedTextureStageState(1, gfxTssColourOp, gfxTopDisable);
        setCachedTextureStageState(1, gfxTssAlphaOp, gfxTopDisable);
    }
    lineMode = mode;
}

void oxCDX8RenderContext::resetDepthBias() {
    setCachedRenderState(gfxRsZBias, 0);
}

// --- state stack --------------------------------------------------------------------------

void oxCDX8RenderContext::pushState(uint32_t flags) {
    // stateDepth is both the number of saved entries and the index of the next free one, so a full
    // stack has to be refused before the entry is touched.
    if (stateDepth >= kStateStackSize) {
        reportError("State stack overflow!!");
        return;
    }
    StateEntry& e = stateStack[stateDepth];
    // The flags are kept with the entry because fields they do not name are left unset here, and
    // popState must not read those.
    e.flags = flags;
    // Without a current viewport there is no mask or world matrix to save: the entry keeps
    // all planes and the identity, and a pop restores no matrix.
    if (flags & OX_STATE_CLIPPING) {
        e.clipping = clipping;
        e.clipMask = currentViewport ? int32_t(currentViewport->getClipMask()) : 255;
    }
    if (flags & OX_STATE_WORLD_MATRIX) {
        if (currentViewport)
            e.world = *currentViewport->getWorldMatrix();
        else
            e.world.identity();
    }
    ++stateDepth;
}

void oxCDX8RenderContext::popState() {
    if (stateDepth <= 0) {
        reportError("State stack underflow!!");
        return;
    }
    // The depth drops first, which makes it the index of the newest entry. The slot is not
    // cleared, so the reference stays good while the state is restored.
    const StateEntry& e = stateStack[--stateDepth];
    // The mask and the matrix go to the viewport current now, which need not be the one they were
    // saved from.
    if (e.flags & OX_STATE_CLIPPING)
        setClipping(e.clipping, e.clipMask);
    if ((e.flags & OX_STATE_WORLD_MATRIX) && currentViewport)
        currentViewport->setWorldMatrix(e.world);
}
