// oxCObject: the scene node that carries visible geometry, an ordered list of parts, each a mesh
// drawn with a material (oxCObjectPart). The object draws its opaque parts at once and hands
// transparent ones to the scene's deferred pass, draws itself into the water reflection, builds
// its projected shadow from its parts, answers ray tests against its triangles and can draw a
// pulsing highlight shell around itself.
#pragma once

#include "oxlist.h"
#include "oxnode.h"
#include "oxscript.h"
#include "oxshadow.h"

class oxCMaterial;
class oxCMesh;

// One part of an object: a mesh and the material it is drawn with, neither owned; either may be
// null (a part without a mesh is skipped everywhere, one without a material is not drawn).
class oxCObjectPart : public oxCScriptedObject {
  public:
    oxCObjectPart() = default;
    oxCObjectPart(oxCMesh* m, oxCMaterial* mat) : mesh(m), material(mat) {}

    // The part block: material and mesh found by name in the reading scene.
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    virtual ~oxCObjectPart() = default;

    void setMesh(oxCMesh* m) { mesh = m; }
    void setMaterial(oxCMaterial* m) { material = m; }
    oxCMesh* getMesh() const { return mesh; }
    oxCMaterial* getMaterial() const { return material; }

  private:
    oxCMesh* mesh = nullptr;
    oxCMaterial* material = nullptr;
};

class oxCObject : public oxCNode {
  public:
    // No parts; simple shadow mode.
    oxCObject();
    // The node's settings, a part record of its own for each of the source's parts (sharing
    // their meshes and materials), and the shadow's settings.
    oxCObject(const oxCObject& other);
    // Objects are never assigned: the part list is owned.
    oxCObject& operator=(const oxCObject&) = delete;

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    void destroyShadow() override { shadow.invalidate(); }
    oxCTexture* getShadowTexture(oxCRenderContext* ctx) override;
    void setShadowMode(oxShadowMode mode) override { shadow.setShadowMode(mode); }
    oxShadowMode getShadowMode() override { return shadow.getShadowMode(); }
    oxCShadow* getShadow() override { return &shadow; }
    void renderReflection(oxCRenderContext* ctx) override;
    // The node's box test first, then the parts' triangles in world space: the first triangle
    // met in part and triangle order wins (side and part 0, edge within 0.5 of the hit or -1).
    bool hitTest(const oxCVector3d& start, const oxCVector3d& ray, int& side, int& edge, int& part,
                 float& distance, oxCVector3d& point, bool nearest) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_OBJECT; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "object"; }
    // The union of the parts' device-mesh boxes.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    void update() final { updateChildren(); }
    bool updatesOnlyChildren() const final { return true; }
    bool usesTexture(oxCTexture* texture, bool deep) override;
    bool usesMaterial(oxCMaterial* material, bool deep) override;
    bool usesMesh(oxCMesh* mesh, bool deep) override;
    ~oxCObject() override;

    int getNumParts() const { return parts.count; }
    // n in 0..count-1.
    oxCObjectPart* getPart(int n) const { return parts[n]; }
    // Appends (the object owns the record); the bounds and the shadow are made again.
    void addPart(oxCObjectPart* part);
    // A new record of the pair; false when none could be allocated.
    bool addPart(oxCMesh* mesh, oxCMaterial* material);
    // Takes the pointer out of the list without destroying the record (an index outside the
    // list removes nothing); the bounds and the shadow are made again.
    void deletePart(int n);
    // Transparent parts after opaque ones; the order within each kind is not kept.
    void sortParts();
    // Every part's material gets the override (-1: none).
    void setPartsOpacityOverride(float opacity);

    oxCTexture* getCustomShadow() const { return shadow.getCustomShadow(); }
    void setCustomShadow(oxCTexture* texture);
    // Hands the shadow this object's meshes (with the bridge option, those of every object
    // below it too); the texture is generated when it is next asked for.
    using oxCNode::createShadow;
    void createShadow(oxCRenderContext* ctx);
    // Hands the shadow every mesh part of every object in the subtree under root (root
    // included), in depth-first order, each with its object's transform relative to root.
    static void insertPartsBelow(oxCShadow& shadow, oxCNode* root);

  private:
    // Draws one part now or hands a transparent one to the scene with the clip mask.
    void drawPart(oxCRenderContext* ctx, oxCObjectPart* part, uint32_t clipMask, oxCPlane* plane);
    void drawHighlight(oxCRenderContext* ctx, oxCPlane* plane);
    void selectPaletteAndLights(oxCRenderContext* ctx);
    void partsChanged();

    oxCList<oxCObjectPart*> parts;
    oxCShadow shadow;
};
