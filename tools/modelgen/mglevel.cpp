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
    // The rock and the crate are centred at half their height (1.5 / 2 = 0.75, 1.2 / 2 = 0.6),
    // which puts their base at y 0, the node's own origin. The deck is centred on its origin
    // instead, because its node is given an explicit height.
    m.meshes = {mgBox("level_rock", 2.5f, 1.5f, 2.0f, 0.0f, 0.75f, 0.0f),
                mgBox("level_crate", 1.2f, 1.2f, 1.2f, 0.0f, 0.6f, 0.0f),
                mgBox("level_deck", 4.0f, 0.4f, 14.0f, 0.0f, 0.0f, 0.0f)};
    // Each mesh shares its name with its material, so the one string in a row serves for both
    // halves of the part. A mesh with a differently named material would need another column.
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
    // The bridge has a height of its own and no onground option: with the deck 0.4 thick, y 1.6
    // puts its underside at 1.4 and its top at 1.8. Its 14 units of length run from z 81 to 95.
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

// Both levels share these entries. They are spliced in as whole lines inside the scene header, so
// each needs its leading tab and closing newline.
const char* const kHeaderEntries = "\tfog(on)\n"
                                   "\tfogcolour(150,160,180)\n"
                                   "\tfognear(60.0)\n"
                                   "\tfogfar(260.0)\n"
                                   "\tambientcolour(90,90,90)\n"
                                   "\tgrid(off)\n";

// These are blocks of their own beside the scene block, appended after the whole terrain script.
// The last newline matters, since the objects' nodes follow directly.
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

// The skirmish level's scenery: rocks, trees and crates on dry land, away from the basin, the
// plateau's rim and the two start areas.
MgModel skirmishObjects() {
    MgModel m;
    m.materials = {{"demo_rock", 128, 120, 108},
                   {"demo_bark", 96, 70, 44},
                   {"demo_leaves", 60, 120, 50},
                   {"demo_crate", 170, 130, 70}};
    // The trunk spans y 0 to 2 and the crown, 2.2 high and centred at 3.1, spans 2.0 to 4.2, so
    // the crown sits exactly on the trunk. A change to the trunk's height has to move the crown
    // too.
    m.meshes = {mgBox("demo_rock", 3.0f, 1.8f, 2.4f, 0.0f, 0.9f, 0.0f),
                mgBox("demo_trunk", 0.5f, 2.0f, 0.5f, 0.0f, 1.0f, 0.0f),
                mgBox("demo_crown", 2.4f, 2.2f, 2.4f, 0.0f, 3.1f, 0.0f),
                mgBox("demo_crate", 1.2f, 1.2f, 1.2f, 0.0f, 0.6f, 0.0f)};
    const struct {
        const char* name;
        float x, z, turn;
        bool tree;
    } placed[] = {{"rock_a", 46, 20, 15, false},  {"rock_b", 70, 44, 60, false},
                  {"rock_c", 112, 74, 30, false}, {"tree_a", 20, 50, 0, true},
                  {"tree_b", 52, 34, 40, true},   {"tree_c", 84, 108, 10, true},
                  {"tree_d", 76, 84, 70, true},   {"crate_a", 36, 24, 20, false},
                  {"crate_b", 96, 92, 45, false}};
    // The tree flag is tested first, then the first letter of the name: "rock_a" gets the rock,
    // and any other name without the flag gets the crate. A new rock's name must therefore begin
    // with 'r'.
    for (const auto& p : placed) {
        std::vector<MgPart> parts;
        if (p.tree)
            parts = {{"demo_trunk", "demo_bark"}, {"demo_crown", "demo_leaves"}};
        else if (p.name[0] == 'r')
            parts = {{"demo_rock", "demo_rock"}};
        else
            parts = {{"demo_crate", "demo_crate"}};
        // A tree is a single node with two parts, so trunk and crown share one position and one
        // turn.
        m.nodes.push_back({"object",
                           p.name,
                           "scene",
                           {p.x, 0.0f, p.z},
                           {0.0f, p.turn, 0.0f},
                           {"onground"},
                           0,
                           parts});
    }
    return m;
}

// Two cameras, each over a start area looking across it, and the sun.
const char* const kSkirmishViewsAndSun = "camera (\n"
                                         "\tnode (\n"
                                         "\t\tname(\"camera1\")\n"
                                         "\t\tparent(\"scene\")\n"
                                         "\t\ttranslation(12.0,26.0,12.0)\n"
                                         "\t\trotation(40.0,45.0,0.0)\n"
                                         "\t\t)\n"
                                         "\tfar(400.0)\n"
                                         "\tfov(60.0)\n"
                                         "\ttype(perspective)\n"
                                         "\t)\n"
                                         "camera (\n"
                                         "\tnode (\n"
                                         "\t\tname(\"camera2\")\n"
                                         "\t\tparent(\"scene\")\n"
                                         "\t\ttranslation(116.0,26.0,116.0)\n"
                                         "\t\trotation(40.0,225.0,0.0)\n"
                                         "\t\t)\n"
                                         "\tfar(400.0)\n"
                                         "\tfov(60.0)\n"
                                         "\ttype(perspective)\n"
                                         "\t)\n"
                                         "light (\n"
                                         "\tnode (\n"
                                         "\t\tname(\"sun\")\n"
                                         "\t\tparent(\"scene\")\n"
                                         "\t\trotation(55.0,120.0,0.0)\n"
                                         "\t\t)\n"
                                         "\ttype(directional)\n"
                                         "\tstate(on)\n"
                                         "\tcolour(255,240,214)\n"
                                         "\tmultiplier(1.0)\n"
                                         "\toption(shadow)\n"
                                         "\t)\n";

// The terrain's script with the header entries, the objects' resources in the header, and the
// views, the sun and the objects' nodes after the map.
std::string dressLevel(const std::string& terrainScript, const MgModel& objects,
                       const char* viewsAndSun) {
    // The header closes at the first line that is a lone closing parenthesis.
    const std::string close = "\n\t)\n";
    // The pattern wants exactly one tab before the parenthesis, so deeper blocks, which close with
    // two tabs or more, are passed over. The index found is that of the newline ending the
    // header's last entry. A script that does not start with "scene (" or has no such line gives
    // an empty string.
    const size_t end = terrainScript.find(close);
    if (terrainScript.rfind("scene (", 0) != 0 || end == std::string::npos)
        return {};
    const std::string script = mgModelScript(objects);
    // The objects' script is a header of materials and meshes, then their nodes.
    const size_t objectsHeaderEnd = script.find(close);
    // The index is that of a newline, and the + 1 keeps it with the last resource line. For "scene
    // (\n\tA\n\t)\n" it is 10, so 10 + 1 - 8 = 3 characters are taken, "\tA\n"; the nodes then
    // start at 10 + 4 = 14, just past the closing line.
    const std::string resources = script.substr(8, objectsHeaderEnd + 1 - 8); // after "scene (\n"
    const std::string nodes = script.substr(objectsHeaderEnd + close.size());
    // The cut at end + 1 falls between the header's last entry and its closing parenthesis, so the
    // new entries and resources land inside the header. The materials and meshes thus come ahead
    // of the nodes that name them.
    return terrainScript.substr(0, end + 1) + kHeaderEntries + resources +
           terrainScript.substr(end + 1) + viewsAndSun + nodes;
}

} // namespace

// Returns an empty string when the terrain script's header is not recognised, so a caller can tell
// failure from a finished level.
std::string mgLevelScript(const std::string& terrainScript) {
    return dressLevel(terrainScript, levelObjects(), kViewAndSun);
}

// Differs from the other level only in its objects, cameras and sun; the fog, ambient and grid
// entries are the same, and so is the empty result on an unrecognised header.
std::string mgSkirmishScript(const std::string& terrainScript) {
    return dressLevel(terrainScript, skirmishObjects(), kSkirmishViewsAndSun);
}
