// oxCSkyBox: the sky drawn behind everything (five textured faces of a box centred on the
// camera, a star field by night, the same faces mirrored in the water reflection pass) and the
// driver of the day cycle: each update turns the scene's clock into a sky angle, moves and fades
// its first two child lights as sun and moon, and blends the scene's fog, ambient and reflection
// colours between the four time-of-day slots.
#pragma once

#include "oxcolour.h"
#include "oxname.h"
#include "oxnode.h"
#include "oxvector.h"

#include <cstdint>

class oxCLight;
class oxCMaterial;
class oxCMesh;
class oxCTexture;
class oxCVertex;

enum oxSkyboxMode : int32_t {
    OX_SKYBOX_FACES = 0,   // the faces are scene textures, one by one
    OX_SKYBOX_PANORAMA = 1 // the faces are cut from one panorama image
};

class oxCSkyBox : public oxCNode {
  public:
    static constexpr int kFaces = 6;
    static constexpr int kStars = 4000;

    oxCSkyBox();
    // The node part and the settings; materials and star field of its own. Faces that the
    // source cut from its panorama are not shared: the copy cuts its own on its first draw.
    oxCSkyBox(const oxCSkyBox& other);
    // Nodes are never assigned (see oxCNode).
    oxCSkyBox& operator=(const oxCSkyBox&) = delete;
    ~oxCSkyBox() override;

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    // The faces mirrored in the water: no stars.
    void renderReflection(oxCRenderContext* ctx) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SKYBOX; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "skybox"; }
    // The cube of the radius around the node.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // The day cycle, then the children.
    void update() override;
    bool usesTexture(oxCTexture* texture, bool subtree) override;

    void setRadius(float r);
    float getRadius() const { return radius; }
    void setReflectionOpacity(float o) { reflection_opacity = o; }
    float getReflectionOpacity() const { return reflection_opacity; }
    void setMode(oxSkyboxMode m) { mode = m; }
    oxSkyboxMode getMode() const { return mode; }
    // Faces 0..5; other numbers are ignored (or give null).
    void setTexture(int face, oxCTexture* texture);
    oxCTexture* getTexture(int face) const;
    // A new panorama: faces cut from the old one are deleted, the next draw cuts the new one.
    void setPanorama(const char* fileName);
    const char* getPanorama() const { return panorama.getString(); }
    void deletePanorama();
    bool isPanoramaMade() const { return panorama_made; }

    float getSkyAngle() const { return sky_angle; }
    const oxCColour& getSkyColour() const { return sky_colour; }
    oxCMaterial* getFaceMaterial() const { return material; }
    oxCMaterial* getStarMaterial() const { return star_material; }
    oxCMesh* getStarMesh() const { return star_mesh; }

    // Rebuilds the star field: 4000 points from an oxCRandom seeded 12345, the same everywhere.
    void createStarfield();
    void destroyStarfield();
    // Turns the light to face the point.
    void targetEarthCentre(oxCLight* light, const oxCVector3d& point);

  private:
    // The face material, the star material and the star field, made by both constructors.
    void makeOwnParts();
    // In panorama mode, cuts the six faces once; false only without an active render context.
    bool createPanorama();
    void deleteCutFaces();
    // The faces' quads, from a world matrix already set; mirrored for the water reflection.
    void drawFaces(oxCRenderContext* ctx, bool mirrored);
    // Fog, ambient and reflection colours and strength blended for the phase of the day.
    void blendTimeOfDay(oxCScene* scene, float phase);

    oxCMaterial* material = nullptr;
    oxCTexture* textures[kFaces] = {};
    float radius = 1000.0f;
    oxCName panorama;
    oxSkyboxMode mode = OX_SKYBOX_FACES;
    bool panorama_made = false;
    float reflection_opacity = 0.6f;
    oxCMaterial* star_material = nullptr;
    oxCMesh* star_mesh = nullptr;
    bool stars_built = false; // the device mesh holds the stars (it needs a render context)
    float sky_angle = 0.0f;
    oxCColour sky_colour;
};
