// A level's scene script read whole for the tests, and its map.
#include "levelscene.h"

#include "oxkeywords.h"
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"

namespace oxtest {

// Loads a level script into the caller's scene and hands back the map node found in it; the
// terrain variant runs that same load, then strips what else it brought. On a failed load map is
// null and error holds the reason.
bool readLevelScene(oxCScene& scene, const char* file, oxCMap*& map, std::string& error) {
    map = nullptr;
    if (!oxLoadKeywords()) {
        error = "no keyword table";
        return false;
    }
    oxCScript s;
    if (!s.openRead(file, false)) {
        error = std::string("cannot open ") + file;
        return false;
    }
    if (!scene.readScript(&s)) {
        error = "the scene script does not read";
        return false;
    }
    oxCNodeIterator it;
    it.setRootNode(&scene);
    map = static_cast<oxCMap*>(it.findFirst(OX_NODE_TYPE_MAP));
    if (!map) {
        error = "the level has no map";
        return false;
    }
    return true;
}

bool readLevelTerrain(oxCScene& scene, const char* file, oxCMap*& map, std::string& error) {
    oxCNode* last = scene.getLastChild();
    if (!readLevelScene(scene, file, map, error))
        return false;
    // Starts after the child that was last before the read: with A and B held and C and D
    // appended, only C and D are visited. next is fetched first because n may be deleted.
    for (oxCNode* n = last ? last->getNext() : scene.getFirstChild(); n;) {
        oxCNode* next = n->getNext();
        if (n != map) {
            n->unlink();
            delete n;
        }
        n = next;
    }
    // A default-constructed scene supplies the values, so they are not repeated here.
    const oxCScene fresh;
    scene.setAmbientColour(fresh.getAmbientColour());
    scene.setFogMode(fresh.getFogMode());
    scene.setFogColour(fresh.getFogColour());
    scene.setFogNearZ(fresh.getFogNearZ());
    scene.setFogFarZ(fresh.getFogFarZ());
    scene.setFogDensity(fresh.getFogDensity());
    scene.setFogDistance(fresh.getFogDistance());
    scene.setGridMode(fresh.getGridMode());
    return true;
}

} // namespace oxtest
