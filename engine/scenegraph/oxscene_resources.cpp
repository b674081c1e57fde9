// oxCScene: the registries of materials, textures, meshes and keyframe lists that the scene
// owns and nodes find by name, and the team palettes with their names.
#include "oxkeyframelist.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxpalette.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <new>
#include <set>
#include <utility>

namespace {

template <class T> T* entryAt(const oxCList<T*>& list, int n) {
    return (n >= 0 && n < list.count) ? list[n] : nullptr;
}

// Names compare by hash first, then text (oxCName::operator==).
template <class T> T* findByName(const oxCList<T*>& list, const oxCName& name) {
    for (int i = 0; i < list.count; ++i)
        if (list[i] && list[i]->getName() == name)
            return list[i];
    return nullptr;
}

// The scene takes ownership; an entry the list cannot hold is deleted rather than lost.
template <class T> void appendOwned(oxCList<T*>& list, T* object) {
    if (object && list.add(object) < 0)
        delete object;
}

// Registries do not refuse an object registered twice, so each object is deleted once however
// often it is listed.
template <class T> void deleteAll(oxCList<T*>& list) {
    std::set<T*> deleted;
    for (int i = 0; i < list.count; ++i)
        if (deleted.insert(list[i]).second)
            delete list[i];
    list.count = 0;
}

} // namespace

// ---- registries --------------------------------------------------------------------------------

oxCMaterial* oxCScene::getMaterial(int n) const {
    return entryAt(materials, n);
}
oxCTexture* oxCScene::getTexture(int n) const {
    return entryAt(textures, n);
}
oxCMesh* oxCScene::getMesh(int n) const {
    return entryAt(meshes, n);
}
oxCKeyframeList* oxCScene::getKeyframeList(int n) const {
    return entryAt(keyframe_lists, n);
}

oxCMaterial* oxCScene::createMaterial() {
    return new (std::nothrow) oxCMaterial(true);
}
oxCTexture* oxCScene::createTexture() {
    return new (std::nothrow) oxCTexture;
}
oxCMesh* oxCScene::createMesh() {
    return new (std::nothrow) oxCMesh;
}
oxCObjectPart* oxCScene::createObjectPart() {
    return new (std::nothrow) oxCObjectPart;
}
oxCKeyframeList* oxCScene::createKeyframeList() {
    return new (std::nothrow) oxCKeyframeList;
}

void oxCScene::addMaterial(oxCMaterial* material) {
    appendOwned(materials, material);
}
void oxCScene::addTexture(oxCTexture* texture) {
    appendOwned(textures, texture);
}
void oxCScene::addMesh(oxCMesh* mesh) {
    appendOwned(meshes, mesh);
}
void oxCScene::addKeyframeList(oxCKeyframeList* list) {
    appendOwned(keyframe_lists, list);
}

oxCMaterial* oxCScene::findMaterial(const oxCName& n) const {
    return findByName(materials, n);
}
oxCTexture* oxCScene::findTexture(const oxCName& n) const {
    return findByName(textures, n);
}
oxCMesh* oxCScene::findMesh(const oxCName& n) const {
    return findByName(meshes, n);
}
oxCKeyframeList* oxCScene::findKeyframeList(const oxCName& n) const {
    return findByName(keyframe_lists, n);
}

void oxCScene::reloadTextures() {
    for (int i = 0; i < textures.count; ++i)
        textures[i]->reload();
}

bool oxCScene::registryHolds(oxSceneTranslationType type, const oxCName& resourceName) const {
    switch (type) {
    case OX_TRANSLATE_TEXTURE:
        return findTexture(resourceName) != nullptr;
    case OX_TRANSLATE_MATERIAL:
        return findMaterial(resourceName) != nullptr;
    case OX_TRANSLATE_MESH:
        return findMesh(resourceName) != nullptr;
    case OX_TRANSLATE_KEYFRAME_LIST:
        return findKeyframeList(resourceName) != nullptr;
    default:
        return false;
    }
}

void oxCScene::deleteResources() {
    deleteAll(materials);
    deleteAll(textures);
    deleteAll(meshes);
    deleteAll(keyframe_lists);
}

// ---- team palettes -----------------------------------------------------------------------------

oxCPalette* oxCScene::getTeamPalette(int n) const {
    return entryAt(team_palettes, n);
}

oxCName* oxCScene::getTeamPaletteName(int n) const {
    return entryAt(team_palette_names, n);
}

void oxCScene::addTeamPalette(oxCPalette* palette) {
    team_palettes_changed = true;
    // A palette held already, by this scene or another, is refused: each holder deletes it.
    if (!palette)
        return;
    for (const oxCScene* s : liveScenes())
        if (s->team_palettes.find(palette) >= 0)
            return;
    oxCName* paletteName = new (std::nothrow) oxCName("UNNAMED");
    // Both lists grow together or not at all, so that index i always pairs palette and name.
    if (!paletteName || team_palettes.add(palette) < 0) {
        delete paletteName;
        delete palette;
        return;
    }
    if (team_palette_names.add(paletteName) < 0) {
        delete paletteName;
        team_palettes.removeAt(team_palettes.count - 1);
        delete palette;
    }
}

void oxCScene::deleteTeamPalette(int n) {
    team_palettes_changed = true;
    if (n < 0 || n >= team_palettes.count)
        return;
    delete team_palettes[n];
    delete team_palette_names[n];
    team_palettes.removeAt(n);
    team_palette_names.removeAt(n);
}

void oxCScene::reorderTeamPalette(int n, bool later) {
    const int a = later ? n : n - 1;
    if (a < 0 || a + 1 >= team_palettes.count)
        return;
    std::swap(team_palettes[a], team_palettes[a + 1]);
    std::swap(team_palette_names[a], team_palette_names[a + 1]);
    team_palettes_changed = true;
}

void oxCScene::clearTeamPalettes() {
    deleteAll(team_palettes);
    deleteAll(team_palette_names);
    team_palettes_changed = true;
}
