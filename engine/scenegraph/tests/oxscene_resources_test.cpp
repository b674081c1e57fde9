// The scene's resource registries and team palettes: registration, look-up by name, unique names
// by registry flag, clear deleting every resource (and its device object), and the palette list
// operations with their changed mark.
#include "oxkeyframelist.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxpalette.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fills a scene's resource registries and checks how they answer. Resources go through three
// stages: the scene creates one, it is named directly or by reading a script block, and an add
// call registers it, after which the scene deletes it on clear or destruction. Names are made
// unique against what is registered at that moment, so the tests that read several blocks register
// each result before reading the next. Team palettes form a separate list that keeps a name beside
// each palette and carries a mark saying that the list has changed. The fixture's render context
// supplies the device object counts and the message list.
class oxCSceneResources : public oxtest::ResourceTest {};

// Sets the name as given, with no test for uniqueness, and returns the object so that the call
// fits inside an add call.
template <class T> T* named(T* object, const char* name) {
    object->getName().setString(name);
    return object;
}

TEST_F(oxCSceneResources, RegistriesKeepRegistrationOrderAndFindTheFirstOfAName) {
    oxCScene scene;
    oxCMaterial* a = named(scene.createMaterial(), "steel");
    oxCMaterial* b = named(scene.createMaterial(), "Steel"); // names are stored lower-cased
    EXPECT_EQ(scene.getNumMaterials(), 0);                   // created, not registered
    scene.addMaterial(a);
    scene.addMaterial(b);
    scene.addMaterial(a); // no test for duplicates
    scene.addMaterial(nullptr);
    // The entries are a, b and a again; the null pointer was not added.
    EXPECT_EQ(scene.getNumMaterials(), 3);
    EXPECT_EQ(scene.getMaterial(1), b);
    EXPECT_EQ(scene.getMaterial(3), nullptr);
    EXPECT_EQ(scene.getMaterial(-1), nullptr);
    // Both materials are stored as "steel", and the search runs from the front, so the one
    // registered first is found.
    EXPECT_EQ(scene.findMaterial(oxCName("STEEL")), a);
    EXPECT_EQ(scene.findMaterial(oxCName("steel1")), nullptr);
    // The object registered twice is deleted once (the sanitizers would see a second delete).
    scene.clear();
    EXPECT_EQ(scene.getNumMaterials(), 0);
}

TEST_F(oxCSceneResources, EachRegistryFindsOnlyItsOwnKind) {
    oxCScene scene;
    scene.addTexture(named(scene.createTexture(), "shared"));
    scene.addMesh(named(scene.createMesh(), "shared"));
    scene.addKeyframeList(named(scene.createKeyframeList(), "walk"));
    EXPECT_NE(scene.findTexture(oxCName("shared")), nullptr);
    EXPECT_NE(scene.findMesh(oxCName("shared")), nullptr);
    // "shared" is registered twice, but as a texture and a mesh, so the other two registries do
    // not know it.
    EXPECT_EQ(scene.findMaterial(oxCName("shared")), nullptr);
    EXPECT_EQ(scene.findKeyframeList(oxCName("shared")), nullptr);
    EXPECT_EQ(scene.getKeyframeList(0), scene.findKeyframeList(oxCName("walk")));
    EXPECT_EQ(scene.getMesh(0)->getName(), oxCName("shared"));
    EXPECT_EQ(scene.getTexture(0), scene.findTexture(oxCName("shared")));
}

TEST_F(oxCSceneResources, UniqueNamesFollowTheRegistryFlags) {
    oxCScene scene;
    ASSERT_TRUE(scene.getFlag(OX_SCENE_UNIQUE_MATERIALS));
    scene.addMaterial(named(scene.createMaterial(), "paint"));
    scene.addMaterial(named(scene.createMaterial(), "paint1"));
    oxCName result;
    // "paint" and "paint1" are taken, which makes "paint2" the first free name. The call only
    // works out a name; it registers nothing.
    scene.makeUniqueName(OX_TRANSLATE_MATERIAL, oxCName("paint"), result);
    EXPECT_STREQ(result.getString(), "paint2");
    scene.clearFlag(OX_SCENE_UNIQUE_MATERIALS);
    // With the flag off the name is handed back unchanged, although it is taken.
    scene.makeUniqueName(OX_TRANSLATE_MATERIAL, oxCName("paint"), result);
    EXPECT_STREQ(result.getString(), "paint");

    // Textures and keyframe lists are renamed only when the host asks for it.
    scene.addTexture(named(scene.createTexture(), "sand"));
    scene.addKeyframeList(named(scene.createKeyframeList(), "run"));
    // The texture flag is still off here, so "sand" comes back as it is. The same call gives
    // "sand1" once the flag is set.
    scene.makeUniqueName(OX_TRANSLATE_TEXTURE, oxCName("sand"), result);
    EXPECT_STREQ(result.getString(), "sand");
    scene.setFlag(OX_SCENE_UNIQUE_TEXTURES | OX_SCENE_UNIQUE_KEYFRAME_LISTS);
    scene.makeUniqueName(OX_TRANSLATE_TEXTURE, oxCName("sand"), result);
    EXPECT_STREQ(result.getString(), "sand1");
    scene.makeUniqueName(OX_TRANSLATE_KEYFRAME_LIST, oxCName("run"), result);
    EXPECT_STREQ(result.getString(), "run1");
    // A mesh of the list's name does not rename the list.
    scene.addMesh(named(scene.createMesh(), "idle"));
    scene.makeUniqueName(OX_TRANSLATE_KEYFRAME_LIST, oxCName("idle"), result);
    EXPECT_STREQ(result.getString(), "idle");
    // The test sets no flag for meshes, so a new scene already keeps their names unique.
    scene.makeUniqueName(OX_TRANSLATE_MESH, oxCName("idle"), result);
    EXPECT_STREQ(result.getString(), "idle1");
}

TEST_F(oxCSceneResources, ASecondMaterialOfOneNameIsRenamedOnReadingAndFoundWithoutTheFlag) {
    // The same block is read twice into each scene, so the second material meets a name that is
    // already taken.
    const char* block = "( name(\"hull\") diffusecolour(1, 2, 3) )";
    oxCScene scene;
    for (int i = 0; i < 2; ++i) {
        oxCMaterial* m = scene.createMaterial();
        ASSERT_TRUE(readText(
            block, [&](oxCScript* s) { return m->readScript(s); }, &scene));
        // Registered before the next pass reads. Were both read first, the second would find
        // "hull" still free and keep it.
        scene.addMaterial(m);
    }
    EXPECT_STREQ(scene.getMaterial(1)->getName().getString(), "hull1");
    oxCName translated;
    // The translation records what a name in the script became, so that later references to "hull"
    // reach the material read last, "hull1".
    scene.translateName(OX_TRANSLATE_MATERIAL, oxCName("hull"), translated);
    EXPECT_STREQ(translated.getString(), "hull1");

    oxCScene plain;
    plain.clearFlag(OX_SCENE_UNIQUE_MATERIALS);
    for (int i = 0; i < 2; ++i) {
        oxCMaterial* m = plain.createMaterial();
        ASSERT_TRUE(readText(
            block, [&](oxCScript* s) { return m->readScript(s); }, &plain));
        plain.addMaterial(m);
    }
    EXPECT_STREQ(plain.getMaterial(1)->getName().getString(), "hull");
    // Both materials are called "hull" now, and the search gives the first of them.
    EXPECT_EQ(plain.findMaterial(oxCName("hull")), plain.getMaterial(0));
}

TEST_F(oxCSceneResources, ARenamedKeyframeListIsFoundThroughItsTranslationOnly) {
    oxCScene scene;
    // Needed for the renaming below, since a new scene leaves keyframe lists as they are named.
    scene.setFlag(OX_SCENE_UNIQUE_KEYFRAME_LISTS);
    scene.addMesh(named(scene.createMesh(), "walk"));
    for (int i = 0; i < 2; ++i) {
        oxCKeyframeList* list = scene.createKeyframeList();
        ASSERT_TRUE(readText(
            "( name(\"walk\") size(1, 1) vertex(0, 0, 0) )",
            [&](oxCScript* s) { return list->readScript(s); }, &scene));
        scene.addKeyframeList(list);
    }
    // The mesh of that name did not rename the first list; the second list was renamed.
    EXPECT_STREQ(scene.getKeyframeList(0)->getName().getString(), "walk");
    EXPECT_STREQ(scene.getKeyframeList(1)->getName().getString(), "walk1");
    EXPECT_EQ(messages().back(), "reading kflist walk renamed walk1");
    oxCName translated;
    scene.translateName(OX_TRANSLATE_KEYFRAME_LIST, oxCName("walk"), translated);
    // Looking for plain "walk" would give the first list; only the translated name leads to the
    // second.
    EXPECT_EQ(scene.findKeyframeList(translated), scene.getKeyframeList(1));
    // References to the mesh are not redirected.
    scene.translateName(OX_TRANSLATE_MESH, oxCName("walk"), translated);
    // Translations are kept by kind: "walk" as a mesh was never renamed, so it comes back
    // unchanged.
    EXPECT_STREQ(translated.getString(), "walk");
}

TEST_F(oxCSceneResources, ResourceWritersReportAFailedWrite) {
    // /dev/full is a Linux device that opens normally and fails writes as if the disk were full.
    // Systems without it skip the test.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    oxCTexture texture;
    oxCMaterial material;
    oxCMesh mesh;
    oxCKeyframeList list;
    list.setSize(2, 30);
    ASSERT_TRUE(mesh.setVertexMapSize(30));
    // The writers are held as functions so that the same resource can be written twice, once to a
    // plain file and once to the full device.
    const struct {
        const char* name;
        std::function<bool(oxCScript*)> write;
    } writers[] = {
        {"texture", [&](oxCScript* s) { return texture.writeScript(s); }},
        {"material", [&](oxCScript* s) { return material.writeScript(s); }},
        {"mesh", [&](oxCScript* s) { return mesh.writeScript(s); }},
        {"kflist", [&](oxCScript* s) { return list.writeScript(s); }},
    };
    // Destroying a script unloads the keyword table: each script loads it first.
    for (const auto& w : writers) {
        {
            ASSERT_TRUE(oxLoadKeywords());
            oxCScript ok;
            ASSERT_TRUE(ok.openWrite("written.oxs", false));
            // The control run: it shows that the resource can be written, so the failure that
            // follows is due to the device.
            EXPECT_TRUE(w.write(&ok)) << w.name;
        }
        // The first script must be gone by now. If it were still alive, its destructor would later
        // unload the table that the second script needs.
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript full;
        // Opening succeeds; the error appears only when data is written, and the writer has to
        // pass it on.
        ASSERT_TRUE(full.openWrite("/dev/full", false)) << w.name;
        EXPECT_FALSE(w.write(&full)) << w.name;
    }
}

TEST_F(oxCSceneResources, ClearDeletesEveryResourceAndItsDeviceObjectButKeepsTheSettings) {
    // The counts before the scene exists are the baseline, so objects the context already holds do
    // not disturb the comparison after clear.
    const int textures = rc->getNumTextures();
    const int materials = rc->getNumMaterials();
    const int meshes = rc->getNumMeshes();
    oxCScene scene;
    scene.setFogMode(1);
    scene.setClock(1000.0f);
    scene.setFlag(OX_SCENE_UNIQUE_TEXTURES);
    for (int i = 0; i < 3; ++i) {
        scene.addTexture(scene.createTexture());
        scene.addMaterial(scene.createMaterial());
        oxCMesh* mesh = scene.createMesh();
        // Asks for the device mesh, so that clear has a device object to release.
        mesh->getDeviceMesh();
        scene.addMesh(mesh);
        oxCKeyframeList* list = scene.createKeyframeList();
        list->setSize(2, 10);
        scene.addKeyframeList(list);
        scene.addTeamPalette(new oxCPalette(8));
    }
    EXPECT_EQ(rc->getNumTextures(), textures + 3);
    scene.clear();
    EXPECT_EQ(scene.getNumTextures(), 0);
    EXPECT_EQ(scene.getNumMaterials(), 0);
    EXPECT_EQ(scene.getNumMeshes(), 0);
    EXPECT_EQ(scene.getNumKeyframeLists(), 0);
    EXPECT_EQ(scene.getNumTeamPalettes(), 0);
    EXPECT_EQ(rc->getNumTextures(), textures);
    EXPECT_EQ(rc->getNumMaterials(), materials);
    EXPECT_EQ(rc->getNumMeshes(), meshes);
    // Clear empties the registries but leaves the scene's settings, so a host does not have to set
    // them again.
    EXPECT_EQ(scene.getFogMode(), 1);
    EXPECT_EQ(scene.getClock(), 1000.0f);
    EXPECT_TRUE(scene.getFlag(OX_SCENE_UNIQUE_TEXTURES));
    // The scene is usable again; its destructor clears what was added since.
    scene.addTexture(scene.createTexture());
    scene.addKeyframeList(scene.createKeyframeList());
}

TEST_F(oxCSceneResources, ReloadTexturesMarksEveryTextureWithAFile) {
    oxCScene scene;
    oxCTexture* withFile = scene.createTexture();
    withFile->setFilename("a.tga");
    // The result is dropped on purpose: it takes away the mark left by setting the file name, so
    // that the mark checked below comes from reloadTextures.
    withFile->getStateChanges();
    oxCTexture* without = scene.createTexture();
    scene.addTexture(withFile);
    scene.addTexture(without);
    scene.reloadTextures();
    EXPECT_EQ(withFile->getStateChanges(), OX_TEXTURE_CHANGE_FILE);
    EXPECT_EQ(without->getStateChanges(), 0u);
}

TEST_F(oxCSceneResources, TeamPalettesKeepNamesBesideThemAndMarkEveryChange) {
    oxCScene scene;
    EXPECT_TRUE(scene.getTeamPalettesChanged()); // a new scene loads its palettes once
    scene.setTeamPalettesChanged(false);
    // The scene owns the palettes; these pointers are kept to tell by identity which palette
    // stands where.
    oxCPalette* p[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = new oxCPalette(8);
        scene.addTeamPalette(p[i]);
        // The name is reached through the scene, since it is stored beside the palette and not in
        // it.
        scene.getTeamPaletteName(i)->setString(("team" + std::to_string(i)).c_str());
    }
    EXPECT_TRUE(scene.getTeamPalettesChanged());
    ASSERT_EQ(scene.getNumTeamPalettes(), 3);
    EXPECT_EQ(scene.getTeamPalette(3), nullptr);

    // A reorder that moves nothing leaves order and mark alone; one that moves swaps palette and
    // name together and marks the change. Applied in this order.
    const struct {
        int index;
        bool later;
        bool moves;
    } reorders[] = {{2, true, false},  {0, false, false}, {-1, true, false},
                    {3, false, false}, {0, true, true},   {2, false, true}};
    // The first four cases cannot move anything: the last palette goes later, the first goes
    // earlier, and indexes -1 and 3 lie outside the list. The list keeps its order between cases.
    for (const auto& r : reorders) {
        std::vector<oxCPalette*> before;
        for (int i = 0; i < 3; ++i)
            before.push_back(scene.getTeamPalette(i));
        // Cleared before each case, so the mark tells of this reorder alone.
        scene.setTeamPalettesChanged(false);
        scene.reorderTeamPalette(r.index, r.later);
        EXPECT_EQ(scene.getTeamPalettesChanged(), r.moves) << r.index << r.later;
        int moved = 0;
        for (int i = 0; i < 3; ++i)
            moved += scene.getTeamPalette(i) != before[size_t(i)];
        // Swapping two neighbours changes exactly two positions, while one palette overwriting
        // another would change just one.
        EXPECT_EQ(moved, r.moves ? 2 : 0) << r.index << r.later;
    }
    // 0 later: p1 p0 p2; then 2 earlier: p1 p2 p0.
    const char* names[] = {"team1", "team2", "team0"};
    const oxCPalette* order[] = {p[1], p[2], p[0]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.getTeamPalette(i), order[i]) << i;
        EXPECT_STREQ(scene.getTeamPaletteName(i)->getString(), names[i]) << i;
    }

    scene.setTeamPalettesChanged(false);
    scene.deleteTeamPalette(7); // out of range: only marked
    EXPECT_TRUE(scene.getTeamPalettesChanged());
    EXPECT_EQ(scene.getNumTeamPalettes(), 3);
    // Removes p[2] from the middle; p[0] moves up to index 1 and its name must move with it.
    scene.deleteTeamPalette(1);
    ASSERT_EQ(scene.getNumTeamPalettes(), 2);
    EXPECT_EQ(scene.getTeamPalette(1), p[0]);
    EXPECT_STREQ(scene.getTeamPaletteName(1)->getString(), "team0");

    scene.setTeamPalettesChanged(false);
    // Marks the palettes as changed without changing the list.
    scene.refreshTeamPalettes();
    EXPECT_TRUE(scene.getTeamPalettesChanged());
    scene.setTeamPalettesChanged(false);
    // A null palette is ignored and the list stays at two.
    scene.addTeamPalette(nullptr);
    EXPECT_EQ(scene.getNumTeamPalettes(), 2);
    // A palette the scene holds already is refused (a second entry would dangle once the first
    // is deleted); the scene keeps the one it has.
    scene.addTeamPalette(p[0]);
    EXPECT_EQ(scene.getNumTeamPalettes(), 2);
    // Deletes p[0], which was just offered a second time. Only p[1] may remain, with no second
    // entry pointing at the deleted palette.
    scene.deleteTeamPalette(1);
    EXPECT_EQ(scene.getNumTeamPalettes(), 1);
    EXPECT_EQ(scene.getTeamPalette(0), p[1]);
    scene.clearTeamPalettes();
    EXPECT_EQ(scene.getNumTeamPalettes(), 0);
    EXPECT_TRUE(scene.getTeamPalettesChanged());
    // New palettes are named "UNNAMED" (stored lower-cased).
    scene.addTeamPalette(new oxCPalette(8));
    EXPECT_STREQ(scene.getTeamPaletteName(0)->getString(), "unnamed");

    // Nor does another scene take it: each would delete it.
    {
        // The inner scope destroys the other scene while the first is still in use. Had it taken
        // the palette, both destructors would delete the same object.
        oxCScene other;
        other.addTeamPalette(scene.getTeamPalette(0));
        EXPECT_EQ(other.getNumTeamPalettes(), 0);
    }
    EXPECT_EQ(scene.getNumTeamPalettes(), 1);
}

} // namespace
