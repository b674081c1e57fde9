// Helpers of the effect node tests.
#include "effecttestutil.h"

#include "oxmap.h"
#include "oxscene.h"
#include "testutil.h"

namespace oxanimtest {

// Writes a scripted object's block to a file and reads it back, with a fresh keyword load and a
// script object of its own in each call. readBlockText stores its text in a file and goes through
// readBlock, so hand-written blocks meet the same keyword check. addWaterMap supplies the ground
// and water.
bool writeBlock(oxCScriptedObject& object, const char* file, bool binary, oxCScene* scene) {
    if (!oxLoadKeywords())
        return false;
    oxCScript s;
    if (!s.openWrite(file, binary))
        return false;
    s.setUserPtr(scene);
    return object.writeScript(&s);
}

bool readBlock(oxCScriptedObject& object, int keyword, const char* file, oxCScene* scene,
               oxScriptError* error, oxScriptErrorLevel level) {
    if (!oxLoadKeywords())
        return false;
    oxCScript s;
    if (!s.openRead(file, true))
        return false;
    s.setUserPtr(scene);
    s.setErrorLevel(level);
    const bool ok =
        s.readTokenType() == oxTOKEN_SYMBOL && s.readSymbol() == keyword && object.readScript(&s);
    // Copied out on success too, since a reader that skips a bad entry can succeed and still leave
    // a code.
    if (error)
        *error = s.getError();
    return ok;
}

bool readBlockText(oxCScriptedObject& object, int keyword, const std::string& text, oxCScene* scene,
                   oxScriptError* error, oxScriptErrorLevel level) {
    oxtest::writeBytes("hand.oxs", text);
    return readBlock(object, keyword, "hand.oxs", scene, error, level);
}

oxCMap* addWaterMap(oxCScene& scene) {
    auto* map = new oxCMap;
    map->setGridDim(8, false);
    map->clearMap(0);
    // A grid of 8 cells has 9 points a side, hence the inclusive bounds.
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x) {
            map->setPointWater(x, z, x < 4);
            map->setHeight(x, z, x < 4 ? 0.0f : 1.0f);
        }
    map->setWaterHeight(100); // 2 world units
    scene.addChild(map);
    scene.update();
    return map;
}

std::string fileText(const char* file) {
    return oxtest::readBytes(file);
}

} // namespace oxanimtest
