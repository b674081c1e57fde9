// Writes the terrain's scene script in the text form the engine writes: one entry a line,
// tab-indented blocks, numbers in the "C" locale.
#include "tgscript.h"

#include <cstdio>

namespace {

// Fixed notation with ten decimals, so 0.02 becomes 0.0200000000 and no exponent ever appears.
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", v);
    return text;
}

// Nothing is escaped, so names and files must not contain a double quote.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

std::string tgMapScript(const TgTerrain& terrain, const std::vector<TgTextureName>& textures,
                        const std::vector<TgDecal>& decals) {
    std::string s = "scene (\n";
    for (const TgTextureName& t : textures)
        s += "\ttexture (\n\t\tname(" + quoted(t.name) + ")\n\t\tfile(" + quoted(t.file) +
             ")\n\t\t)\n";
    s += "\t)\n";

    // n counts cells, not points: 128 gives size(128,120,120).
    const int n = terrain.n;
    s += "map (\n";
    s += "\tnode (\n\t\tname(\"terrain\")\n\t\tparent(\"scene\")\n\t\t)\n";
    // The surround of four points on every side is outside the play area.
    s += "\tsize(" + std::to_string(n) + "," + std::to_string(n - 8) + "," + std::to_string(n - 8) +
         ")\n";
    s += "\tscale(" + number(0.02) + ")\n";
    // The level the terrain was flooded with, so the script's water plane agrees with the water
    // flags in the height image.
    s += "\twater(" + std::to_string(terrain.waterLevel) + ")\n";
    s += "\tdetail(" + number(2.0) + "," + number(12.0) + "," + number(8.0) + ")\n";
    s += "\ttiling(8)\n";
    // Only the first three textures become layers, numbered by their position; later ones, such as
    // a decal's, are just declared in the scene block. A shorter list gives fewer layer lines.
    for (size_t layer = 0; layer < 3 && layer < textures.size(); ++layer)
        s += "\ttexture(" + std::to_string(layer) + "," + quoted(textures[layer].name) + ")\n";
    s += "\tambientcolour(51,51,51)\n";
    s += "\tdiffusecolour(204,204,204)\n";
    s += "\tfogcolour(40,40,60)\n";
    s += "\tfogoffset(" + number(0.05) + ")\n";
    // This block stays open for the decals and is closed after the loop, even when there are none.
    s += "\tdetails (\n\t\tfade(on)\n\t\tnear(" + number(30) + ")\n\t\tfar(" + number(50) +
         ")\n\t\tback(50)\n\t\tfront(50)\n\t\tdelay(" + number(4) + ")\n\t\tduration(" + number(1) +
         ")\n";
    for (const TgDecal& d : decals) {
        // Three corners fix the square: a middle of (70, 60) with half side 4 gives origin (66,
        // 56), x corner (74, 56) and z corner (66, 64), all at height 0.
        s += "\t\tdetail (\n";
        s += "\t\t\torigin(" + number(d.x - d.size) + "," + number(0) + "," + number(d.z - d.size) +
             ")\n";
        s += "\t\t\tx(" + number(d.x + d.size) + "," + number(0) + "," + number(d.z - d.size) +
             ")\n";
        s += "\t\t\tz(" + number(d.x - d.size) + "," + number(0) + "," + number(d.z + d.size) +
             ")\n";
        s += "\t\t\topacity(" + number(d.opacity) + ")\n";
        s += "\t\t\ttexture(" + quoted(d.texture) + ")\n\t\t\t)\n";
    }
    s += "\t\t)\n\t)\n";
    return s;
}
