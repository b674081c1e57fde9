// The level's own header entries and nodes, added to the terrain's scene script.
#include "mglevel.h"

#include "mgmodel.h"
#include "mgshapes.h"

namespace {

// The level's objects as a model whose nodes hang under the scene itself.
MgModel levelObjects() {
    MgModel m;
    m.materials = {
        {"level_rock", 120, 115, 105}, {"level_crate", 160, 120, 60}, {"level_deck", 120, 100, 80}};
    m.meshes = {mgBox("level_rock", 2.5f, 1.5f, 2.0f, 0.0f, 0.75f, 0.0f),
                mgBox("level_crate", 1.2f, 1.2f, 1.2f, 0.0f, 0.6f, 0.0f),
                mgBox("level_deck", 4.0f, 0.4f, 14.0f, 0.0f, 0.0f, 0.0f)};
    const struct {
        const char* name;
        const char* mesh;
        float x, z, turn;
    } placed[] = {{"rock1", "level_rock", 52, 40, 20},
                  {"rock2", "level_rock", 80, 72, 75},
                  {"crate1", "level_crate", 60, 48, 0},
                  {"crate2", "level_crate", 62, 49, 30}};
    for (const auto& p : placed)
        m.nodes.push_back({"object",
                           p.name,
                           "scene",
                           {p.x, 0.0f, p.z},
                           {0.0f, p.turn, 0.0f},
                           {"onground"},
                           0,
                           {{p.mesh, p.mesh}}});
    m.nodes.push_back({"object",
                       "bridge1",
                       "scene",
                       {36.0f, 1.6f, 88.0f},
                       {},
                       {"bridge"},
                       0,
                       {{"level_deck", "level_deck"}}});
    return m;
}

const char* const kHeaderEntries = "\tfog(on)\n"
                                   "\tfogcolour(150,160,180)\n"
                                   "\tfognear(60.0)\n"
                                   "\tfogfar(260.0)\n"
                                   "\tambientcolour(90,90,90)\n"
                                   "\tgrid(off)\n";

const char* const kViewAndSun = "camera (\n"
                                "\tnode (\n"
                                "\t\tname(\"levelcamera\")\n"
                                "\t\tparent(\"scene\")\n"
                                "\t\ttranslation(64.0,45.0,-10.0)\n"
                                "\t\trotation(35.0,0.0,0.0)\n"
                                "\t\t)\n"
                                "\tfar(400.0)\n"
                                "\tfov(60.0)\n"
                                "\ttype(perspective)\n"
                                "\t)\n"
                                "light (\n"
                                "\tnode (\n"
                                "\t\tname(\"sun\")\n"
                                "\t\tparent(\"scene\")\n"
                                "\t\trotation(50.0,30.0,0.0)\n"
                                "\t\t)\n"
                                "\ttype(directional)\n"
                                "\tstate(on)\n"
                                "\tcolour(255,244,224)\n"
                                "\tmultiplier(1.0)\n"
                                "\toption(shadow)\n"
                                "\t)\n";

} // namespace

std::string mgLevelScript(const std::string& terrainScript) {
    // The header closes at the first line that is a lone closing parenthesis.
    const std::string close = "\n\t)\n";
    const size_t end = terrainScript.find(close);
    if (terrainScript.rfind("scene (", 0) != 0 || end == std::string::npos)
        return {};
    const std::string objects = mgModelScript(levelObjects());
    // The objects' script is a header of materials and meshes, then their nodes.
    const size_t objectsHeaderEnd = objects.find(close);
    const std::string resources = objects.substr(8, objectsHeaderEnd + 1 - 8); // after "scene (\n"
    const std::string nodes = objects.substr(objectsHeaderEnd + close.size());
    return terrainScript.substr(0, end + 1) + kHeaderEntries + resources +
           terrainScript.substr(end + 1) + kViewAndSun + nodes;
}
