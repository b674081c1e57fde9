// Shared by the object, plane and scene render tests: a scene on the recording context with
// meshes made vertex by vertex and materials registered with the scene, so that the scene owns
// and frees them.
#pragma once

#include "framenodes.h"
#include "oxdevicemesh.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxscene.h"
#include "oxvertex.h"
#include "testnodes.h"

#include <array>
#include <vector>

namespace oxtest {

// Builds small scenes for render tests, with one scene member that everything made here ends up
// in. Meshes and materials come from the scene and are registered with it, while objects are made
// with new and hung below the given parent, which must not be null. The helpers return plain
// pointers for a test to join together, and these are good only until TearDown empties the scene.
class SceneObjectTest : public ActiveContextTest {
  protected:
    void TearDown() override {
        // The member's own destructor runs only after TearDown, so the scene is emptied here,
        // before the base class takes its context down.
        scene.clear();
        ActiveContextTest::TearDown();
    }

    oxCMesh* mesh(const std::vector<oxCVector3d>& positions,
                  const std::vector<std::array<int, 3>>& faces, const char* meshName = "mesh") {
        oxCMesh* m = scene.createMesh();
        m->getName().setString(meshName);
        oxCDeviceMesh* device = m->getDeviceMesh();
        device->create(int(positions.size()), int(faces.size()), 0);
        for (size_t i = 0; i < positions.size(); ++i) {
            oxCVertex v;
            v.setCoords(positions[i]);
            device->setVertex(int(i), v);
        }
        for (size_t i = 0; i < faces.size(); ++i)
            device->setFace(int(i), faces[i][0], faces[i][1], faces[i][2]);
        device->commit();
        scene.addMesh(m);
        return m;
    }

    // A unit cube from (0,0,0) to (1,1,1), twelve triangles.
    oxCMesh* cube(const char* meshName = "cube") {
        // The bits of a corner's index are its coordinates: bit 0 is x, bit 1 y, bit 2 z, so
        // corner 5 is (1,0,1). The triangles below go in pairs, for z = 0, z = 1, y = 0, y = 1, x
        // = 0 and x = 1, all wound the same way: (b - a) x (c - a) points into the cube.
        std::vector<oxCVector3d> p;
        for (int i = 0; i < 8; ++i)
            p.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
        return mesh(p,
                    {{0, 1, 3},
                     {0, 3, 2},
                     {4, 6, 7},
                     {4, 7, 5},
                     {0, 4, 5},
                     {0, 5, 1},
                     {2, 3, 7},
                     {2, 7, 6},
                     {0, 2, 6},
                     {0, 6, 4},
                     {1, 5, 7},
                     {1, 7, 3}},
                    meshName);
    }

    oxCMaterial* material(bool transparent, const char* materialName = "material") {
        oxCMaterial* m = scene.createMaterial();
        m->getName().setString(materialName);
        m->setAlphaMode(transparent ? OX_ALPHA_ON : OX_ALPHA_OFF);
        scene.addMaterial(m);
        return m;
    }

    oxCObject* object(oxCNode* parent, const char* objectName, const oxCVector3d& at) {
        auto* o = new oxCObject;
        o->rename(oxCName(objectName));
        parent->addChild(o);
        o->setTranslation(at, OX_TRANSFORM_SET);
        return o;
    }

    oxCScene scene;
};

} // namespace oxtest
