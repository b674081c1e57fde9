// A scene holding what a morph refers to, for the animation tests and benchmarks: a box mesh per
// level of detail ("body0" .. "body2", 24 vertices, each mapped to the keyframe-list vertex of
// its index), a keyframe list per level ("anim0" .. "anim2": keyframe 0 the box, keyframe 1 the
// box stretched to twice its height) with the sequences "idle" (looping, 2 s), "walk" (looping,
// 1 s) and "die" (once, 3 s), an opaque material "skin" and a texture "shade". Morphs are read
// from a block text naming them, as scripts make them.
#pragma once

#include "oxkeyframelist.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxmorph.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"

#include <fstream>
#include <string>

namespace oxanimtest {

struct MorphSequence {
    const char* name;
    bool loop;
    float seconds;
};

inline constexpr MorphSequence kMorphSequences[] = {
    {"idle", true, 2.0f}, {"walk", true, 1.0f}, {"die", false, 3.0f}};

// Registers the meshes and lists of the given levels (a bit per level) with the scene. Needs the
// active render context (the meshes' vertices live in device meshes).
inline void addMorphResources(oxCScene& scene, unsigned meshLevels = 7u, unsigned listLevels = 7u,
                              bool withSequences = true) {
    for (int level = 0; level < 3; ++level) {
        const std::string n = std::to_string(level);
        if (meshLevels & (1u << level)) {
            oxCMesh* mesh = oxCMeshBuilder::box(2.0f, 2.0f, 2.0f, true, 1.0f, 1.0f, 1, 1, 1);
            mesh->getName().setString(("body" + n).c_str());
            oxCDeviceMesh* device = mesh->getDeviceMesh();
            const int count = device ? device->getVertexCount() : 0;
            mesh->setVertexMapSize(count);
            for (int v = 0; v < count; ++v)
                mesh->setVertexMapEntry(v, uint16_t(v));
            scene.addMesh(mesh);
        }
        if (listLevels & (1u << level)) {
            auto* list = new oxCKeyframeList;
            list->getName().setString(("anim" + n).c_str());
            oxCMesh* box = oxCMeshBuilder::box(2.0f, 2.0f, 2.0f, true, 1.0f, 1.0f, 1, 1, 1);
            oxCDeviceMesh* device = box->getDeviceMesh();
            const int count = device ? device->getVertexCount() : 0;
            list->setSize(2, count);
            for (int v = 0; v < count; ++v) {
                const oxCVector3d p = device->getPosition(v);
                list->setPosition(0, v, p);
                list->setPosition(1, v, oxCVector3d(p.x, 2.0f * p.y, p.z));
            }
            delete box;
            if (withSequences)
                for (const MorphSequence& s : kMorphSequences) {
                    auto* sequence = new oxCKeyframeSequence;
                    sequence->getName().setString(s.name);
                    sequence->setFrameCount(2);
                    sequence->setFrame(1, 1);
                    sequence->setLooping(s.loop);
                    sequence->setRate(s.seconds);
                    list->addSequence(sequence);
                }
            scene.addKeyframeList(list);
        }
    }
    if (!scene.findMaterial(oxCName("skin"))) {
        oxCMaterial* skin = scene.createMaterial();
        skin->getName().setString("skin");
        scene.addMaterial(skin);
        oxCTexture* shade = scene.createTexture();
        shade->getName().setString("shade");
        scene.addTexture(shade);
    }
}

// The morph of a block text (from its opening parenthesis), read into the scene; null when
// the reader fails.
inline oxCMorph* readMorph(oxCScene& scene, const std::string& block,
                           oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL,
                           oxScriptError* error = nullptr) {
    std::ofstream("morph.oxs", std::ios::binary) << block;
    if (!oxLoadKeywords()) // a script's end unloads the shared table
        return nullptr;
    oxCScript s;
    if (!s.openRead("morph.oxs", true))
        return nullptr;
    s.setUserPtr(&scene);
    s.setErrorLevel(level);
    auto* morph = new oxCMorph;
    scene.addChild(morph);
    const bool ok = morph->readScript(&s);
    if (error)
        *error = s.getError();
    if (!ok) {
        morph->unlink();
        delete morph;
        return nullptr;
    }
    return morph;
}

// A block naming every level's mesh and list and the material.
inline std::string fullMorphBlock(const std::string& extra = "") {
    return "(\n\tmesh(0, \"body0\")\n\tmesh(1, \"body1\")\n\tmesh(2, \"body2\")\n"
           "\tkflist(0, \"anim0\")\n\tkflist(1, \"anim1\")\n\tkflist(2, \"anim2\")\n"
           "\tmaterial(\"skin\")\n" +
           extra + ")\n";
}

} // namespace oxanimtest
