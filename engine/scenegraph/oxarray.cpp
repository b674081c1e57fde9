// oxCArray: the grid settings, its box, drawing every cell and the array block of the scripts.
#include "oxarray.h"

#include "oxkeywords.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscriptblock.h"
#include "oxviewport.h"

namespace {

// Draws the children once for each cell of a grid without copying them. The counts, spacing and
// centre flag decide both where cellOffset puts a cell and how far getBoundingBox stretches the
// children's box, so a change to one needs the same change in the other. The setters drop the
// cached box; render tests the grid against the view once and then walks the cells. The option
// table below serves both reading and writing of the script block.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_ARRAY_CENTRED, oxID_CENTRE}};

} // namespace

oxCArray::~oxCArray() {
    deleteChildren();
}

// The counts are raised to 1 and their product is checked before a field is written, so a refused
// grid leaves the old one whole. 16 x 16 x 16 is 4096 cells and passes; 17 x 16 x 16 is 4352 and
// does not.
bool oxCArray::setDimensions(int x, int y, int z) {
    x = x > 0 ? x : 1;
    y = y > 0 ? y : 1;
    z = z > 0 ? z : 1;
    if (int64_t(x) * y * z > kMaxCells)
        return false;
    nx = x;
    ny = y;
    nz = z;
    invalidateBoundingBox(true);
    return true;
}

void oxCArray::getDimensions(int* x, int* y, int* z) const {
    if (x)
        *x = nx;
    if (y)
        *y = ny;
    if (z)
        *z = nz;
}

void oxCArray::setSpacing(const oxCVector3d& s) {
    spacing = s;
    invalidateBoundingBox(true);
}

void oxCArray::setFlag(oxArrayFlag bit) {
    flags |= bit;
    invalidateBoundingBox(true);
}

void oxCArray::clearFlag(oxArrayFlag bit) {
    flags &= ~uint32_t(bit);
    invalidateBoundingBox(true);
}

// With nx = 4 and spacing.x = 2, a centred grid has x offsets -3, -1, 1 and 3, so its middle falls
// on the origin. Without the flag cell 0 sits on the origin and the offsets are 0, 2, 4 and 6.
oxCVector3d oxCArray::cellOffset(int i, int j, int k) const {
    if (flags & OX_ARRAY_CENTRED)
        return oxCVector3d((float(i) - float(nx - 1) / 2.0f) * spacing.x,
                           (float(j) - float(ny - 1) / 2.0f) * spacing.y,
                           (float(k) - float(nz - 1) / 2.0f) * spacing.z);
    return oxCVector3d(float(i) * spacing.x, float(j) * spacing.y, float(k) * spacing.z);
}

const oxCBox3d& oxCArray::getBoundingBox() {
    if (!bounds_valid) {
        bounds.reset();
        if (first_child)
            bounds += getBoundingBoxOfChildren();
        if (!bounds.isEmpty()) {
            // The distance from the first cell to the last, one step less than the count: 4 cells
            // at spacing 2 span 6. A children's box of 0..1 in x then becomes 0..7, or -3..4 when
            // centred.
            const oxCVector3d span(float(nx - 1) * spacing.x, float(ny - 1) * spacing.y,
                                   float(nz - 1) * spacing.z);
            oxCVector3d low = bounds.getMin();
            oxCVector3d high = bounds.getMax();
            if (flags & OX_ARRAY_CENTRED) {
                low = low - span / 2.0f;
                high = high + span / 2.0f;
            } else {
                high = high + span;
            }
            // Negative spacing turns limits round.
            bounds = oxCBox3d(low, high);
            bounds.sort_limits();
        }
        bounds_valid = true;
    }
    return bounds;
}

void oxCArray::render(oxCRenderContext* ctx) {
    if (!isRenderable(ctx))
        return;
    oxCViewport* viewport = ctx->getViewport(-1);
    if (!viewport)
        return;
    // Held as a copy, because applyWorldMatrix changes the matrix behind the pointer.
    const oxCMatrix4d entry = *viewport->getWorldMatrix();
    applyWorldMatrix(ctx);
    renderChildren(ctx); // the callback and debug drawing; the cells draw the children
    // The box of every copy is tested under the array's matrix; the cells then place
    // themselves from the matrix the array was entered with.
    const bool visible = clipToView(ctx);
    viewport->setWorldMatrix(entry);
    if (!visible)
        return;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            for (int k = 0; k < nz; ++k) {
                oxCMatrix4d shift;
                shift.translation(cellOffset(i, j, k));
                // This saved state brings the entry matrix back for the next cell; the inner one
                // brings the cell's matrix back for the next child.
                ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
                viewport->multiplyWorldMatrix(getMatrix() * shift);
                for (oxCNode* c = first_child; c;) {
                    // Fetched before the child renders, so the walk can go on if the child leaves
                    // the list meanwhile.
                    oxCNode* following = c->getNext();
                    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
                    c->createLightList();
                    c->render(ctx);
                    c->destroyLightList();
                    ctx->popState();
                    c = following;
                }
                ctx->popState();
            }
        }
    }
}

void oxCArray::update() {
    updateChildren();
}

bool oxCArray::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        switch (keyword) {
        case oxID_SIZE: {
            int n[3];
            if (!oxblock::readInts(s, n, 3))
                return oxblock::Entry::failed;
            if (!setDimensions(n[0], n[1], n[2])) {
                s->printMessage("array size %d x %d x %d is more than %d cells", n[0], n[1], n[2],
                                kMaxCells);
                // When setError returns false, reading goes on and the array keeps its earlier
                // dimensions.
                if (s->setError(oxSCRIPTERROR_VALUE))
                    return oxblock::Entry::failed;
            }
            break;
        }
        case oxID_SPACING: {
            oxCVector3d v;
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            setSpacing(v);
            break;
        }
        case oxID_OPTION: {
            return oxblock::readOption(s, kOptionSymbols, flags);
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCArray::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_ARRAY) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && s->writeSymbol(oxID_SIZE) && s->writeBeginList() && s->writeInt(nx) &&
         s->writeInt(ny) && s->writeInt(nz) && s->writeEnd();
    ok = ok && s->writeSymbolWithVector3d(oxID_SPACING, spacing, 10);
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    // The block is closed and the children are written even after a failure; ok carries the
    // failure to the caller.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
