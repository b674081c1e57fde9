// Helpers of the effect node tests: writing a block to a file and reading it back through the
// engine's keywords (with the reading scene as the script's user pointer), a text round trip
// through the binary form, and a scene with a flat terrain map partly under water.
#pragma once

#include "oxkeywords.h"
#include "oxscript.h"

#include <string>

class oxCMap;
class oxCScene;

namespace oxanimtest {

// Writes the object's keyword and block; false when anything fails.
bool writeBlock(oxCScriptedObject& object, const char* file, bool binary,
                oxCScene* scene = nullptr);

// Reads the keyword (which must be the given one) and the object's block; the error code the
// script recorded is returned through error.
bool readBlock(oxCScriptedObject& object, int keyword, const char* file, oxCScene* scene,
               oxScriptError* error = nullptr, oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL);

// The same from a text.
bool readBlockText(oxCScriptedObject& object, int keyword, const std::string& text, oxCScene* scene,
                   oxScriptError* error = nullptr, oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL);

// The text a fresh object of the type writes after reading the binary form of what the given
// object writes: equal to the object's own text when the block round-trips.
template <class T> std::string textThroughBinary(T& object, int keyword, oxCScene* scene = nullptr);

// Adds an 8 x 8 terrain to the scene: points x < 4 at height 0 under water at 2 world units,
// the others dry land at height 1; the map is linked and found by an update of the scene.
oxCMap* addWaterMap(oxCScene& scene);

std::string fileText(const char* file);

template <class T> std::string textThroughBinary(T& object, int keyword, oxCScene* scene) {
    if (!writeBlock(object, "through.oxb", true, scene))
        return "binary write failed";
    T copy;
    if (!readBlock(copy, keyword, "through.oxb", scene))
        return "binary read failed";
    if (!writeBlock(copy, "through.oxs", false, scene))
        return "text write failed";
    return fileText("through.oxs");
}

} // namespace oxanimtest
