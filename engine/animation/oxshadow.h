// oxCShadow: the soft projected shadow of an object or group node, generated in software and
// laid on the terrain. The owner hands over the meshes that make its shape; the shadow
// rasterises their triangles seen from above (simple) or cast along the sun light onto the
// ground (complex) into a small alpha image, blurs it and uploads it as a texture. One light,
// shared by all shadows, is the sun that casts complex shadows.
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "oxmatrix.h"
#include "oxvector.h"

#include <cstdint>

class oxCImage;
class oxCLight;
class oxCMaterial;
class oxCMesh;
class oxCRenderContext;
class oxCScene;
class oxCTexture;

enum oxShadowMode : int {
    oxSHADOW_NONE = 0,
    oxSHADOW_SIMPLE = 1, // the node's outline seen from above in its own axes
    oxSHADOW_COMPLEX = 2 // the outline cast along the sun light onto the ground
};

class oxCShadow {
  public:
    // The rasteriser's row tables hold this many rows: the tallest image there can be.
    static constexpr int kMaxHeight = 64;

    // Sizes, opacity and blur of shadows constructed from now on.
    static int32_t defWidth;
    static int32_t defHeight;
    static int32_t defAlpha;
    static int32_t defBlur_passes;

    oxCShadow();
    // Copies the mode, custom texture, box and parts; no texture, no scene, default sizes.
    oxCShadow(const oxCShadow& other);
    // Releases the own texture, then takes the other's mode, custom texture, box and parts; no
    // scene (the owner's next mesh list gives it), and the own sizes stay.
    oxCShadow& operator=(const oxCShadow& other);
    ~oxCShadow();

    // Invalidates, then stores the sizes. The height keeps to 1..64 rows, the width to 1 or
    // more, the opacity to 0..255 and the blur passes to 0 or more.
    void setParams(int width, int height, int alpha, int blurPasses);
    static void setDefaultParams(int width, int height, int alpha, int blurPasses);

    // A texture used instead of a generated one (not owned); setting one invalidates.
    void setCustomShadow(oxCTexture* texture);
    oxCTexture* getCustomShadow() const { return custom_shadow; }
    // The custom texture, else the generated one, generated now when there is none and the
    // part list is not empty; null when nothing could be generated.
    oxCTexture* getTexture();
    // Drops the generated texture (and the terrain's record of it) and every part.
    void invalidate();
    // As the owner leaves its scene: invalidates while the scene is there, then keeps no
    // pointer to it (nor, with the parts, to its meshes).
    void forgetScene();

    // The owner's shape: its scene, bounds in its own axes and world matrix, then its meshes
    // with their transforms to the owner (identity for null).
    void beginMeshList(oxCScene* scene, const oxCBox3d& bounds, const oxCMatrix4d& worldMatrix);
    void insertMesh(oxCMesh* mesh, oxCMaterial* material, const oxCMatrix4d* transform);
    // Generation waits for the next getTexture.
    void endMeshList() {}

    // A change of mode invalidates.
    void setShadowMode(oxShadowMode mode);
    oxShadowMode getShadowMode() const { return mode; }

    // The light treated as the sun; null when none. The scene's clear forgets it.
    static void setSunLight(oxCLight* light) { sunlight = light; }
    static oxCLight* getSunLight() { return sunlight; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getAlpha() const { return alpha; }
    int getBlurPasses() const { return blur_passes; }
    // The margin the rasteriser never fills: blur passes + 1.
    int getBorder() const { return border; }
    int getNumParts() const { return parts.count; }
    oxCScene* getScene() const { return scene; }
    const oxCBox3d& getBox() const { return box; }
    // The sun's direction and the ground level (in the owner's axes) of the last complex
    // generation.
    const oxCVector3d& getLightDirection() const { return light_direction; }
    float getGroundLevel() const { return ground_level; }

  private:
    struct Part {
        oxCMesh* mesh;
        oxCMaterial* material;
        oxCMatrix4d transform;
    };
    // Maps a vertex to an image point; false when the vertex has none.
    struct Mapping;

    void generateSimple();
    void generateComplex();
    // Rasterises the parts through the mapping, blurs and uploads.
    void generate(const Mapping& mapping);
    void rasteriseParts(oxCImage* image, const Mapping& mapping);
    void blur(oxCRenderContext* ctx, oxCImage*& image);
    void renderShadowTriangle(oxCImage* image, int x0, int y0, int x1, int y1, int x2, int y2);
    void scanEdge(int xa, int ya, int xb, int yb);
    void clearPartList();
    void copyPartsFrom(const oxCShadow& other);

    oxCTexture* texture = nullptr;
    oxCTexture* custom_shadow = nullptr;
    oxShadowMode mode = oxSHADOW_NONE;
    oxCScene* scene = nullptr;
    oxCBox3d box;
    oxCList<Part*> parts;
    int32_t width;
    int32_t height;
    int32_t alpha;
    int32_t blur_passes;
    int32_t border;
    oxCVector3d light_direction;
    oxCMatrix4d matrix;
    float ground_level = 0.0f;

    static oxCLight* sunlight;
    // The leftmost and rightmost filled column of every row of the triangle being filled.
    static int32_t row_left[kMaxHeight];
    static int32_t row_right[kMaxHeight];
};
