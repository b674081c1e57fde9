// The electric arcs' bolts and their fading lines.
#include "players/arclines.h"

#include "oxcolour.h"
#include "oxmaterial.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxvertex.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// The render context's additive line drawing, and its normal one.
constexpr int kOverlayLines = 0;
constexpr int kNormalLines = 2;
constexpr int kMaxPieces = 13;
constexpr uint8_t kFadeAlpha[3] = {192, 128, 64};

oxCList<oxCVector3d> lists[3];

oxCRenderContext* context() {
    return the3dEngine ? the3dEngine->context : nullptr;
}

// A fraction 0..1 of the C library's kind: these draws only show, and machines may differ.
float effectFraction() {
    return float(oxRand()) / 32767.0f;
}

// The material of the arcs (texturing off, vertex shading and alpha, no texture) in the
// colour, and the overlay line mode.
void selectArcMaterial(oxCRenderContext* c, uint8_t alpha) {
    oxCMaterial material;
    material.setTexturingMode(OX_TEXTURING_OFF);
    material.setShadingMode(OX_SHADING_VERTEX);
    material.setAlphaMode(OX_ALPHA_VERTEX);
    material.setColour(oxCColour(100, 100, 255, alpha));
    material.select();
    c->selectTexture(nullptr);
    c->setLineMode(kOverlayLines);
}

void drawLine(oxCRenderContext* c, const oxCVector3d& from, const oxCVector3d& to,
              const oxCColour& colour) {
    oxCVertex a, b;
    a.setCoords(from);
    b.setCoords(to);
    a.setColour(colour, true);
    b.setColour(colour, true);
    c->drawLine3d(a, b);
}

} // namespace

namespace arcLines {
oxCList<oxCVector3d>& newest() {
    return lists[0];
}
oxCList<oxCVector3d>& middle() {
    return lists[1];
}
oxCList<oxCVector3d>& oldest() {
    return lists[2];
}
} // namespace arcLines

void drawArcBolts(const oxCVector3d& centre, float size) {
    if (!std::isfinite(size))
        return;
    const int bolts = int(size * 4.0f);
    if (bolts <= 0)
        return;
    // The bolts are made on every machine, drawn or not: their amplitude is a gameplay draw.
    oxCRenderContext* c = context();
    const float h = size >= 1.2f ? size : size * 1.1f;
    if (c)
        selectArcMaterial(c, 64);
    const oxCColour bright(230, 230, 255, 255);
    auto offset = [h]() { return (effectFraction() * 2.0f - 1.0f) * h; };
    for (int bolt = 0; bolt < bolts; ++bolt) {
        const float sx = offset(), sy = offset(), sz = offset();
        const oxCVector3d s(centre.x + sx, centre.y + sy, centre.z + sz);
        const float ex = offset(), ey = offset(), ez = offset();
        const oxCVector3d e(centre.x + ex, centre.y + ey, centre.z + ez);
        const int pieces = int(std::min(float(kMaxPieces), 3.0f + effectFraction() * float(bolts)));
        // The amplitude comes from the gameplay generator: the stunned units' updates draw it
        // alike on every machine.
        const float u = gameRandom.get(1.7f);
        const oxCVector3d step = (e - s) / float(pieces);
        oxCVector3d base = s, previous = s;
        for (int i = 0; i < pieces; ++i) {
            base = base + step;
            const float jx = (effectFraction() * 2.0f - 1.0f) * u / 8.0f;
            const float jy = effectFraction() * u / 4.0f;
            const float jz = (effectFraction() * 2.0f - 1.0f) * u / 8.0f;
            const oxCVector3d end(base.x + jx, base.y + jy, base.z + jz);
            if (c)
                drawLine(c, previous, end, bright);
            arcLines::newest().add(previous);
            arcLines::newest().add(end);
            previous = end;
        }
    }
    if (c)
        c->setLineMode(kNormalLines);
}

void drawFadingArcLines() {
    oxCRenderContext* c = context();
    oxCList<oxCVector3d>& newest = arcLines::newest();
    oxCList<oxCVector3d>& middle = arcLines::middle();
    oxCList<oxCVector3d>& oldest = arcLines::oldest();
    if (c && (newest.count || middle.count || oldest.count)) {
        oxCList<oxCVector3d>* byAge[3] = {&newest, &middle, &oldest};
        // Oldest first, faintest.
        for (int age = 2; age >= 0; --age) {
            const oxCList<oxCVector3d>& lines = *byAge[age];
            if (!lines.count)
                continue;
            selectArcMaterial(c, kFadeAlpha[age]);
            const oxCColour colour(100, 100, 255, kFadeAlpha[age]);
            for (int i = 0; i + 1 < lines.count; i += 2)
                drawLine(c, lines[i], lines[i + 1], colour);
        }
        c->setLineMode(kNormalLines);
    }
    // Aged without a context too, so that nothing waits for a later frame.
    oldest.count = 0;
    for (int i = 0; i < middle.count; ++i)
        oldest.add(middle[i]);
    middle.count = 0;
    for (int i = 0; i < newest.count; ++i)
        middle.add(newest[i]);
    newest.count = 0;
}

void clearArcLines() {
    for (oxCList<oxCVector3d>& l : lists)
        l.count = 0;
}
