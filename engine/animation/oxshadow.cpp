// oxCShadow: generation of simple and complex shadow textures: the triangles of the owner's
// meshes rasterised into an alpha image, blurred, uploaded with mip maps.
#include "oxshadow.h"

#include "oximage.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "oxlockstep.h"

// Shared by all shadows; generateComplex searches for it only while it is null.
oxCLight* oxCShadow::sunlight = nullptr;
// Read when a shadow is constructed, so a later change leaves existing shadows as they are.
int32_t oxCShadow::defWidth = 32;
int32_t oxCShadow::defHeight = 32;
int32_t oxCShadow::defAlpha = 150;
int32_t oxCShadow::defBlur_passes = 1;
// Scratch for one triangle at a time, indexed by image row: scanEdge widens the spans that
// renderShadowTriangle then fills. Image heights are held to kMaxHeight because of these tables.
int32_t oxCShadow::row_left[oxCShadow::kMaxHeight];
int32_t oxCShadow::row_right[oxCShadow::kMaxHeight];

namespace {

// Image coordinates beyond this are far outside any shadow image; keeping to it lets the edge
// walk multiply in 64 bits without overflow.
constexpr float kCoordinateLimit = 1.0e6f;

// trunc(v) kept within the limit; false for a value that is not a number.
bool imageCoordinate(float v, int& out) {
    // Tested first, because clamping would let a NaN through and its conversion to int is
    // undefined.
    if (std::isnan(v))
        return false;
    out = int(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
    return true;
}

// The height has an upper limit because it indexes the row tables; the width has none. An alpha of
// 300 becomes 255, a height of 0 becomes 1.
void keepSizes(int& w, int& h, int& a, int& blurPasses) {
    w = std::max(w, 1);
    h = std::clamp(h, 1, oxCShadow::kMaxHeight);
    a = std::clamp(a, 0, 255);
    blurPasses = std::max(blurPasses, 0);
}

const oxCColour kClear(0, 0, 0, 0);

} // namespace

// How a vertex in the owner's axes becomes an image point.
struct oxCShadow::Mapping {
    // When false, the owner is seen straight from above: y is ignored and the light plays no part.
    bool complex = false;
    oxCMatrix4d world;     // complex: owner to world
    oxCVector3d direction; // complex: the sun's direction
    float plane_y = 0.0f;  // complex: the ground plane
    float min_x = 0.0f;    // the covered rectangle
    float min_z = 0.0f;
    float extent_x = 1.0f;
    float extent_z = 1.0f;
    // The image's size less the border on both sides; generate fills this in.
    float inner_width = 0.0f;
    float inner_height = 0.0f;
    int border = 0;

    // Simple case: a 32 wide image with border 2 has an inner width of 28. For a rectangle from -1
    // to 1, x = 0 gives 14, plus the border 16. The far edge, x = 1, gives 30, one past the last
    // inner column, and scanEdge pulls it back to 29.
    bool map(const oxCVector3d& p, int& column, int& row) const {
        float fx = 0.0f, fz = 0.0f;
        if (complex) {
            oxCVector3d projected;
            if (!projectY(world * p, direction, plane_y, projected, true))
                return false;
            fx = (projected.x - min_x) * inner_width / extent_x;
            fz = (projected.z - min_z) * inner_height / extent_z;
        } else {
            fx = (p.x - min_x) * (1.0f / extent_x) * inner_width;
            fz = (p.z - min_z) * (1.0f / extent_z) * inner_height;
        }
        if (!imageCoordinate(fx, column) || !imageCoordinate(fz, row))
            return false;
        column += border;
        row += border;
        return true;
    }
};

oxCShadow::oxCShadow()
    : width(defWidth), height(defHeight), alpha(defAlpha), blur_passes(defBlur_passes),
      border(defBlur_passes + 1) {}

// The sizes come from the current defaults, not from the other shadow, and its generated texture
// is not taken.
oxCShadow::oxCShadow(const oxCShadow& other)
    : custom_shadow(other.custom_shadow), mode(other.mode), box(other.box), width(defWidth),
      height(defHeight), alpha(defAlpha), blur_passes(defBlur_passes), border(defBlur_passes + 1) {
    copyPartsFrom(other);
}

oxCShadow& oxCShadow::operator=(const oxCShadow& other) {
    // Without this test the invalidate below would delete the very parts that are to be copied.
    if (this == &other)
        return *this;
    // Has to run while the old scene is still set, since the texture's record is removed through
    // it. It also empties the part list, so the copied parts replace the old ones. The image sizes
    // stay this shadow's own.
    invalidate();
    mode = other.mode;
    custom_shadow = other.custom_shadow;
    // The scene is the owner's own, given by its next mesh list: the other's may go first.
    scene = nullptr;
    box = other.box;
    copyPartsFrom(other);
    return *this;
}

oxCShadow::~oxCShadow() {
    invalidate();
}

// Each shadow gets Part records of its own, which it deletes itself; the meshes and materials they
// point to are shared.
void oxCShadow::copyPartsFrom(const oxCShadow& other) {
    for (int i = 0; i < other.parts.count; ++i)
        insertMesh(other.parts[i]->mesh, other.parts[i]->material, &other.parts[i]->transform);
}

// The part list goes along with the texture, so the owner has to supply its meshes again before a
// new one can be generated.
void oxCShadow::setParams(int w, int h, int a, int blurPasses) {
    invalidate();
    keepSizes(w, h, a, blurPasses);
    width = w;
    height = h;
    alpha = a;
    blur_passes = blurPasses;
    // Each blur pass spreads the shade by one pixel, so n passes reach n pixels into the border
    // and one clear pixel is left: 1 pass needs a border of 2.
    border = blurPasses + 1;
}

void oxCShadow::setDefaultParams(int w, int h, int a, int blurPasses) {
    keepSizes(w, h, a, blurPasses);
    defWidth = w;
    defHeight = h;
    defAlpha = a;
    defBlur_passes = blurPasses;
}

// The custom texture is only pointed to and is not deleted by this class. Setting one drops the
// parts, so after a return to null a new mesh list is needed.
void oxCShadow::setCustomShadow(oxCTexture* t) {
    custom_shadow = t;
    if (t)
        invalidate();
}

// The texture is made on first demand. If generation fails it stays null, and the next call tries
// again.
oxCTexture* oxCShadow::getTexture() {
    if (custom_shadow)
        return custom_shadow;
    if (!texture && parts.count > 0) {
        if (mode == oxSHADOW_SIMPLE)
            generateSimple();
        else if (mode == oxSHADOW_COMPLEX)
            generateComplex();
    }
    return texture;
}

void oxCShadow::invalidate() {
    if (texture) {
        // The map's record is found by the texture, so it goes before the texture is deleted.
        if (oxCMap* map = scene ? scene->getMap() : nullptr)
            map->deleteShadowRecord(texture);
        texture->unload();
        delete texture;
        texture = nullptr;
    }
    // Done even when there was no texture.
    clearPartList();
}

void oxCShadow::clearPartList() {
    for (int i = 0; i < parts.count; ++i)
        delete parts[i];
    parts.count = 0;
}

// Starts a new round: the owner then adds its meshes with insertMesh, and the next getTexture
// draws them. The bounds are in the owner's axes, and world takes those to the world.
void oxCShadow::beginMeshList(oxCScene* s, const oxCBox3d& bounds, const oxCMatrix4d& world) {
    invalidate(); // the old texture's record is in the old scene's terrain
    scene = s;
    box = bounds;
    matrix = world;
}

// To be called while the scene still exists, since invalidate reaches the map through it.
void oxCShadow::forgetScene() {
    invalidate();
    scene = nullptr;
}

// The transform takes the mesh's vertices to the owner's axes; null means they are there already.
// A record that the list does not accept is deleted at once.
void oxCShadow::insertMesh(oxCMesh* mesh, oxCMaterial* material, const oxCMatrix4d* transform) {
    oxCMatrix4d identity;
    identity.identity();
    Part* part = new (std::nothrow) Part{mesh, material, transform ? *transform : identity};
    if (part && parts.add(part) < 0)
        delete part;
}

void oxCShadow::setShadowMode(oxShadowMode m) {
    // Setting the same mode again keeps the texture and the parts; a real change drops both.
    if (m == mode)
        return;
    invalidate();
    mode = m;
}

// ---- generation -----------------------------------------------------------------------------

void oxCShadow::generateSimple() {
    // The image covers the box's x and z rectangle in the owner's axes.
    Mapping mapping;
    mapping.min_x = box.getMinX();
    mapping.min_z = box.getMinZ();
    mapping.extent_x = box.getMaxX() - box.getMinX();
    mapping.extent_z = box.getMaxZ() - box.getMinZ();
    generate(mapping);
}

void oxCShadow::generateComplex() {
    if (!scene)
        return;
    // The first directional light the iterator meets is kept for later shadows.
    if (!sunlight) {
        oxCNodeIterator it;
        it.setRootNode(scene);
        for (oxCNode* n = it.findFirst(OX_NODE_TYPE_LIGHT); n; n = it.findNext()) {
            if (static_cast<oxCLight*>(n)->getType() == OX_LIGHT_DIRECTIONAL) {
                sunlight = static_cast<oxCLight*>(n);
                break;
            }
        }
    }
    // Checked at each generation, because the kept light may have changed its type since it was
    // found.
    if (!sunlight || sunlight->getType() != OX_LIGHT_DIRECTIONAL)
        return;
    light_direction = sunlight->getDirection();

    const oxCVector3d foot(box.getCentre().x, box.getMinY(), box.getCentre().z);
    ground_level = box.getMinY();
    if (oxCMap* map = scene->getMap()) {
        const oxCVector3d world = matrix * foot;
        const float h = map->getInterpolatedHeight(world.x, world.z, true);
        // The terrain's height brought into the owner's axes: with the box's bottom at 0, its foot
        // at world height 12 and the terrain at 10, the ground lies at -2. Without a map it is the
        // box's bottom.
        ground_level = box.getMinY() - (world.y - h);
    }
    // A box wholly at or below the ground casts no shadow.
    if (box.getMaxY() <= ground_level)
        return;

    Mapping mapping;
    mapping.complex = true;
    mapping.world = matrix;
    mapping.direction = light_direction;
    // Back to a world height, as the projection works in the world: an element of 12 and a ground
    // level of -2 give 10, the terrain's height in the example above.
    mapping.plane_y = matrix.getElement(1, 3) + ground_level;
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    // The bits of c pick the corner: 5 is maximum x, ground level, maximum z. The lower corners
    // lie on the ground, not at the box's bottom. One corner that cannot be projected gives up the
    // whole shadow.
    for (int c = 0; c < 8; ++c) {
        const oxCVector3d corner((c & 1) ? box.getMaxX() : box.getMinX(),
                                 (c & 2) ? box.getMaxY() : ground_level,
                                 (c & 4) ? box.getMaxZ() : box.getMinZ());
        oxCVector3d p;
        if (!projectY(matrix * corner, light_direction, mapping.plane_y, p, true))
            return;
        minX = c ? std::min(minX, p.x) : p.x;
        maxX = c ? std::max(maxX, p.x) : p.x;
        minZ = c ? std::min(minZ, p.z) : p.z;
        maxZ = c ? std::max(maxZ, p.z) : p.z;
    }
    mapping.min_x = minX;
    mapping.min_z = minZ;
    mapping.extent_x = maxX - minX;
    mapping.extent_z = maxZ - minZ;
    generate(mapping);
}

void oxCShadow::generate(const Mapping& base) {
    // A shape without extent in x or z covers no image: it would map to infinite coordinates.
    if (!(base.extent_x > 0.0f) || !(base.extent_z > 0.0f) || !std::isfinite(base.extent_x) ||
        !std::isfinite(base.extent_z))
        return;
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    if (!ctx || !scene)
        return;
    Mapping mapping = base;
    // Can be 0 or less for a small image, such as width 4 with border 2; nothing is rasterised
    // then and the image stays clear.
    mapping.inner_width = float(width - 2 * border);
    mapping.inner_height = float(height - 2 * border);
    mapping.border = border;

    oxCImage* image = ctx->createImage(oxCName());
    if (!image)
        return;
    image->convert(OX_PIXEL_A8L8, nullptr);
    image->setSize(width, height);
    image->fill(kClear);
    if (mapping.inner_width > 0.0f && mapping.inner_height > 0.0f)
        rasteriseParts(image, mapping);
    // May exchange the image for the one holding the blurred result, so image has to be used from
    // here on, and destroyed below, as blur left it.
    blur(ctx, image);
    // The outermost ring ends at alpha 0 whatever was drawn, so that a lookup clamped to the
    // texture's edge repeats no shade.
    for (int x = 0; x < width; ++x) {
        image->setPixel(x, 0, kClear);
        image->setPixel(x, height - 1, kClear);
    }
    for (int y = 0; y < height; ++y) {
        image->setPixel(0, y, kClear);
        image->setPixel(width - 1, y, kClear);
    }

    texture = scene->createTexture();
    if (texture) {
        texture->setUploadFlag(true);
        texture->load(image, false);
        if (oxCDeviceTexture* device = texture->getDeviceTexture())
            device->buildMipMaps(true, true);
    }
    ctx->destroyImage(image);
}

void oxCShadow::rasteriseParts(oxCImage* image, const Mapping& mapping) {
    for (int p = 0; p < parts.count; ++p) {
        const Part& part = *parts[p];
        // Masked parts are left out: the rasteriser fills whole triangles and consults no texture.
        if (!part.mesh || !part.material || part.material->getMaskingMode() == OX_MASKING_ON)
            continue;
        oxCDeviceMesh* device = part.mesh->getDeviceMesh();
        if (!device)
            continue;
        const int vertices = device->getVertexCount();
        const int faces = device->getFaceCount();
        for (int f = 0; f < faces; ++f) {
            int corner[3];
            device->getFace(f, corner[0], corner[1], corner[2]);
            int x[3], y[3];
            bool mapped = true;
            // The index is tested before the position is fetched. One bad index or one corner that
            // cannot be mapped drops the whole triangle; nothing is clipped here.
            for (int k = 0; k < 3 && mapped; ++k)
                mapped = corner[k] >= 0 && corner[k] < vertices &&
                         mapping.map(part.transform * device->getPosition(corner[k]), x[k], y[k]);
            if (mapped)
                renderShadowTriangle(image, x[0], y[0], x[1], y[1], x[2], y[2]);
        }
    }
}

// Each pass reads one image and writes the other, so no pixel sees neighbours already blurred in
// that pass. If the second image cannot be made the shadow stays sharp.
void oxCShadow::blur(oxCRenderContext* ctx, oxCImage*& image) {
    if (blur_passes <= 0)
        return;
    oxCImage* other = ctx->createImage(oxCName());
    if (!other)
        return;
    for (int pass = 0; pass < blur_passes; ++pass) {
        other->convert(image->getPixelFormat(), nullptr);
        other->setSize(width, height);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                int sum = 0;
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    for (int ny = y - 1; ny <= y + 1; ++ny)
                        if (nx >= 0 && nx < width && ny >= 0 && ny < height)
                            sum += image->getPixel(nx, ny).getAlpha();
                // Always divided by 9, so neighbours outside the image count as clear. Along a
                // straight edge of alpha 150 the first pixel outside has three shaded neighbours
                // and gets 50, the first one inside has six and gets 100.
                other->setPixel(x, y, oxCColour(0, 0, 0, sum / 9));
            }
        }
        std::swap(image, other);
    }
    ctx->destroyImage(other);
}

// Shade is set, not added, so overlapping triangles come out no darker than one.
void oxCShadow::renderShadowTriangle(oxCImage* image, int x0, int y0, int x1, int y1, int x2,
                                     int y2) {
    // Only rows inside the border are touched, which also keeps the index within the row tables.
    const int rowFirst = std::max(border, std::min({y0, y1, y2}));
    const int rowLast = std::min(height - border - 1, std::max({y0, y1, y2}));
    for (int row = rowFirst; row <= rowLast; ++row) {
        // The span starts inside out, for width 32 and border 2 from 29 to 2, so the first edge
        // point sets both ends and a row no edge reaches draws nothing.
        row_left[row] = width - border - 1;
        row_right[row] = border;
    }
    scanEdge(x0, y0, x1, y1);
    scanEdge(x0, y0, x2, y2);
    scanEdge(x1, y1, x2, y2);
    const oxCColour shade(0, 0, 0, alpha);
    for (int row = rowFirst; row <= rowLast; ++row)
        for (int column = row_left[row]; column <= row_right[row]; ++column)
            image->setPixel(column, row, shade);
}

void oxCShadow::scanEdge(int xa, int ya, int xb, int yb) {
    // A level edge adds nothing, since the other two edges reach its ends, and it would divide by
    // 0 below. A triangle lying all in one row thus draws nothing.
    if (ya == yb)
        return;
    // Walking from the smaller row up makes an edge give the same columns whichever end comes
    // first, so triangles sharing it meet without a gap.
    if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    const int first = std::max(ya, border);
    const int last = std::min(yb, height - border - 1);
    for (int i = first; i <= last; ++i) {
        // From (2, 3) to (10, 7), row 5 gives 2 + 2 * 8 / 4 = 6. Multiplying before dividing keeps
        // the precision, but the product can reach 4e12, hence the 64 bits.
        const int64_t x = int64_t(xa) + int64_t(i - ya) * int64_t(xb - xa) / int64_t(yb - ya);
        // Points beyond the sides are moved to the nearest inner column, so a triangle reaching
        // outside is cut off at the border.
        const int clamped = int(std::clamp<int64_t>(x, border, width - border - 1));
        row_left[i] = std::min(row_left[i], clamped);
        row_right[i] = std::max(row_right[i], clamped);
    }
}
