// The model generator: its solids (closed, wound as the engine's builder winds, normals
// outwards), the checks of a model, the text form, and the recipes with their database list.
#include "mglevel.h"
#include "mgrecipes.h"
#include "mgshapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct V {
    double x, y, z;
};

V at(const MgMesh& m, int i) {
    return {m.vertices[size_t(i)].x, m.vertices[size_t(i)].y, m.vertices[size_t(i)].z};
}

// The signed volume of the closed mesh (positive when faces wind with their cross products
// pointing inwards, as the engine's builder winds them).
double signedVolume(const MgMesh& m) {
    double v = 0;
    for (const auto& f : m.faces) {
        const V a = at(m, f[0]), b = at(m, f[1]), c = at(m, f[2]);
        v += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
              a.z * (b.x * c.y - b.y * c.x)) /
             6.0;
    }
    return -v;
}

// Every edge (by position) is used once in each direction: the surface is closed.
bool closed(const MgMesh& m) {
    std::map<std::tuple<long, long, long, long, long, long>, int> edges;
    auto key = [&](int i) {
        const V p = at(m, i);
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4),
                               std::lround(p.z * 1e4));
    };
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) {
            const auto a = key(f[size_t(k)]), b = key(f[size_t((k + 1) % 3)]);
            ++edges[std::tuple_cat(a, b)];
            --edges[std::tuple_cat(b, a)];
        }
    for (const auto& e : edges)
        if (e.second != 0)
            return false;
    return true;
}

} // namespace

TEST(ModelGenerator, SolidsAreClosedWithTheirVolumeAndOutwardNormals) {
    const struct {
        MgMesh mesh;
        double volume;
        double tolerance;
    } cases[] = {
        {mgBox("b", 2, 3, 4, 1, 1, 1), 24.0, 1e-4},
        {mgRoof("r", 4, 2, 5, 1), 20.0, 1e-4},
        {mgCylinder("c", 1, 2, 64, 0), 2 * 3.14159265 * 0.998, 0.02},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(closed(c.mesh)) << c.mesh.name;
        EXPECT_NEAR(signedVolume(c.mesh), c.volume, c.tolerance) << c.mesh.name;
        // Each normal points away from the mesh's middle.
        V mid{0, 0, 0};
        for (const MgVertex& v : c.mesh.vertices) {
            mid.x += v.x / double(c.mesh.vertices.size());
            mid.y += v.y / double(c.mesh.vertices.size());
            mid.z += v.z / double(c.mesh.vertices.size());
        }
        for (const MgVertex& v : c.mesh.vertices)
            EXPECT_GE((v.x - mid.x) * v.nx + (v.y - mid.y) * v.ny + (v.z - mid.z) * v.nz, -1e-6)
                << c.mesh.name;
    }
}

TEST(ModelGenerator, CheckRefusesModelsThatReferToWhatTheyLack) {
    auto good = [] {
        MgModel m;
        m.materials = {{"paint", 1, 2, 3}};
        m.meshes = {mgBox("hull", 1, 1, 1, 0, 0, 0)};
        m.nodes = {{"group", "root", "scene", {}, {}, {}, 0, {}},
                   {"object", "body", "root", {}, {}, {}, 0, {{"hull", "paint"}}}};
        return m;
    };
    std::string error;
    ASSERT_TRUE(mgCheckModel(good(), error)) << error;

    const struct {
        const char* what;
        void (*spoil)(MgModel&);
    } cases[] = {
        {"missing mesh", [](MgModel& m) { m.nodes[1].parts[0].mesh = "wheel"; }},
        {"missing material", [](MgModel& m) { m.nodes[1].parts[0].material = "rust"; }},
        {"root not under the scene", [](MgModel& m) { m.nodes[0].parent = "root"; }},
        {"child before parent", [](MgModel& m) { std::swap(m.nodes[0], m.nodes[1]); }},
        {"node twice", [](MgModel& m) { m.nodes[1].name = "root"; }},
        {"face outside", [](MgModel& m) { m.meshes[0].faces[0][1] = 99; }},
        {"mesh twice", [](MgModel& m) { m.meshes.push_back(m.meshes[0]); }},
        {"no nodes", [](MgModel& m) { m.nodes.clear(); }},
    };
    for (const auto& c : cases) {
        MgModel m = good();
        c.spoil(m);
        error.clear();
        EXPECT_FALSE(mgCheckModel(m, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ModelGenerator, ScriptHasTheHeaderThenTheNodesInOrder) {
    MgModel m;
    m.materials = {{"paint", 10, 20, 30}};
    m.meshes = {mgBox("hull", 1, 1, 1, 0, 0, 0)};
    MgNode root{"group", "root", "scene", {1.5f, 0, 0}, {}, {}, 1, {}};
    MgNode body{"object", "body", "root", {}, {0, 90, 0}, {"bridge"}, 0, {{"hull", "paint"}}};
    m.nodes = {root, body};
    const std::string text = mgModelScript(m);
    EXPECT_EQ(text.rfind("scene (\n\tmaterial (\n\t\tname(\"paint\")", 0), 0u);
    EXPECT_NE(text.find("diffusecolour(10,20,30)"), std::string::npos);
    EXPECT_NE(text.find("size(24,12)"), std::string::npos);
    EXPECT_LT(text.find("mesh ("), text.find("\t)\ngroup ("));
    EXPECT_LT(text.find("group ("), text.find("object ("));
    EXPECT_NE(text.find("translation(1.500000,0.000000,0.000000)"), std::string::npos);
    EXPECT_NE(text.find("shadow(1)"), std::string::npos);
    EXPECT_NE(text.find("options(bridge)"), std::string::npos);
    EXPECT_NE(text.find("part (\n\t\tmesh(\"hull\")\n\t\tmaterial(\"paint\")"), std::string::npos);
    EXPECT_EQ(text.find(','), text.find("10,20,30") + 2) << "numbers use the C locale's point";
}

TEST(ModelGenerator, RecipesGiveCheckedModelsWithTheNodesTheGameLooksUp) {
    std::set<std::string> files;
    std::map<std::string, MgModel> byName;
    for (const MgRecipe& r : mgAllRecipes()) {
        EXPECT_TRUE(files.insert(r.file).second) << r.file;
        MgModel m = r.build();
        std::string error;
        EXPECT_TRUE(mgCheckModel(m, error)) << r.file << ": " << error;
        byName[r.file.substr(r.file.find_last_of('/') + 1)] = m;
    }
    for (const char* needed : {"house.oxs", "tank.oxs", "bridge.oxs"})
        ASSERT_TRUE(byName.count(needed)) << needed;
    auto has = [](const MgModel& m, const std::string& name, const std::string& option) {
        for (const MgNode& n : m.nodes)
            if (n.name == name)
                return option.empty() ||
                       std::find(n.options.begin(), n.options.end(), option) != n.options.end();
        return false;
    };
    EXPECT_TRUE(has(byName["tank.oxs"], "turret", ""));
    EXPECT_TRUE(has(byName["tank.oxs"], "muzzle", ""));
    // The ground vehicles carry the anchor of their dust ("d_fxdust*").
    for (const char* vehicle : {"tank.oxs", "htank.oxs", "ltank.oxs", "apc.oxs", "mobmiss.oxs"}) {
        bool anchored = false;
        for (const MgNode& n : byName[vehicle].nodes)
            anchored = anchored || n.name.rfind("d_fxdust", 0) == 0;
        EXPECT_TRUE(anchored) << vehicle;
    }
    EXPECT_TRUE(has(byName["bridge.oxs"], "bridge_deck", "bridge"));
    // The engineer's and the spy's beams: a group whose first child streams the particles.
    for (const char* beam : {"engbeam.oxs", "spybeam.oxs"}) {
        const MgModel& m = byName[beam];
        ASSERT_GE(m.nodes.size(), 2u) << beam;
        EXPECT_EQ(m.nodes[0].kind, "group") << beam;
        EXPECT_EQ(m.nodes[1].kind, "emitter") << beam;
        EXPECT_EQ(m.nodes[1].parent, m.nodes[0].name) << beam;
    }
    // The buildings with exits carry their door nodes: hinged "s_door*" leaves, each turning a
    // panel, with a sliding shutter; or the two points units leave by. The radar has none.
    auto count = [](const MgModel& m, const std::string& prefix, const std::string& kind) {
        int n = 0;
        for (const MgNode& node : m.nodes)
            n += node.name.rfind(prefix, 0) == 0 && node.kind == kind;
        return n;
    };
    auto childOf = [](const MgModel& m, const std::string& parent) {
        return std::any_of(m.nodes.begin(), m.nodes.end(),
                           [&](const MgNode& node) { return node.parent == parent; });
    };
    const MgModel& centre = byName["mcommanda.oxs"];
    EXPECT_EQ(count(centre, "s_door", "spinner"), 2);
    EXPECT_EQ(count(centre, "", "slider"), 1);
    for (const MgNode& node : centre.nodes) {
        if (node.kind == "spinner" || node.kind == "slider") {
            EXPECT_TRUE(childOf(centre, node.name)) << node.name << " moves a child";
        }
    }
    EXPECT_EQ(count(byName["robotfactory.oxs"], "d_doora", "dummy"), 1);
    EXPECT_EQ(count(byName["robotfactory.oxs"], "d_doorb", "dummy"), 1);
    EXPECT_EQ(count(byName["radar.oxs"], "s_door", "spinner") +
                  count(byName["radar.oxs"], "d_door", "dummy"),
              0);
    // The turreted ground vehicles: a turret spinner, a barrel spinner under it and the barrel's
    // fire nodes (two on the mortar, four on the launcher).
    const struct {
        const char* file;
        int fireNodes;
    } turreted[] = {{"htank.oxs", 1},      {"ltank.oxs", 1},   {"mediumtank.oxs", 1},
                    {"mortartank.oxs", 2}, {"mobmiss.oxs", 4}, {"scoutvehicle.oxs", 1}};
    auto parentOf = [](const MgModel& m, const std::string& name) {
        for (const MgNode& node : m.nodes)
            if (node.name == name)
                return node.parent;
        return std::string();
    };
    for (const auto& t : turreted) {
        const MgModel& m = byName[t.file];
        const std::string stemName = std::string(t.file).substr(0, std::string(t.file).find('.'));
        const std::string turret = "s_turret_" + stemName, barrel = "s_barrel_" + stemName;
        EXPECT_EQ(count(m, "s_turret", "spinner"), 1) << t.file;
        EXPECT_EQ(parentOf(m, parentOf(m, barrel)), turret) << t.file;
        // The barrel spinner turns its first child, which carries the fire nodes.
        std::string body;
        for (const MgNode& node : m.nodes)
            if (body.empty() && node.parent == barrel)
                body = node.name;
        int fire = 0;
        for (const MgNode& node : m.nodes)
            fire += node.name.rfind("d_FireNode", 0) == 0 && node.parent == body;
        EXPECT_EQ(fire, t.fireNodes) << t.file;
    }
    // The gun emplacements: a spinner turns its first child only, so the barrel spinner hangs
    // under the turret spinner's first child and the fire nodes under the barrel spinner's:
    // else the barrel stays put as the turret turns and the shots leave along the model's z.
    const struct {
        const char* file;
        int fireNodes;
    } guns[] = {{"antitankgun.oxs", 1},
                {"heavygun.oxs", 1},
                {"antiairgun.oxs", 3},
                {"guntower.oxs", 1},
                {"antimissilegun.oxs", 1}};
    auto firstChild = [](const MgModel& m, const std::string& parent) {
        for (const MgNode& node : m.nodes)
            if (node.parent == parent)
                return node.name;
        return std::string();
    };
    for (const auto& g : guns) {
        const MgModel& m = byName[g.file];
        EXPECT_EQ(parentOf(m, "s_barrel01"), firstChild(m, "s_turret01")) << g.file;
        const std::string barrelBody = firstChild(m, "s_barrel01");
        int fire = 0, turned = 0;
        for (const MgNode& node : m.nodes)
            if (node.name.rfind("d_firenode", 0) == 0) {
                ++fire;
                turned += node.parent == barrelBody;
            }
        EXPECT_EQ(fire, g.fireNodes) << g.file;
        EXPECT_EQ(turned, g.fireNodes) << g.file;
    }
    EXPECT_EQ(count(byName["apc.oxs"], "s_turret", "spinner"), 0);
    // The warships: each turret spinner turns its body, under which its barrel spinner carries
    // the group of its fire nodes; the cruiser's second turret is bare.
    const struct {
        const char* file;
        std::vector<std::pair<std::string, int>> turrets; // turret spinner, fire nodes
    } ships[] = {{"battlecruiser.oxs",
                  {{"s_turreta01", 2}, {"s_turretb01", 2}, {"s_turretc01", 2}, {"s_turretd01", 2}}},
                 {"destroyer.oxs", {{"s_turreta01", 2}, {"s_turretb01", 2}}},
                 {"gunboat.oxs", {{"s_turret01", 2}}},
                 {"missship.oxs", {{"s_turret01", 4}}},
                 {"cruiser.oxs", {{"s_turreta01", 1}, {"s_turretb01", 0}}}};
    for (const auto& s : ships) {
        const MgModel& m = byName[s.file];
        EXPECT_EQ(count(m, "s_turret", "spinner"), int(s.turrets.size())) << s.file;
        int allFire = 0;
        for (const auto& [turret, fireNodes] : s.turrets) {
            std::string body, barrel, guns;
            for (const MgNode& node : m.nodes) {
                if (body.empty() && node.parent == turret)
                    body = node.name;
                if (!body.empty() && node.parent == body && node.kind == "spinner")
                    barrel = node.name;
                if (!barrel.empty() && guns.empty() && node.parent == barrel)
                    guns = node.name;
            }
            EXPECT_FALSE(body.empty()) << s.file << " " << turret;
            EXPECT_EQ(!barrel.empty(), fireNodes > 0) << s.file << " " << turret;
            int fire = 0;
            for (const MgNode& node : m.nodes)
                fire +=
                    !guns.empty() && node.name.rfind("d_FireNode", 0) == 0 && node.parent == guns;
            EXPECT_EQ(fire, fireNodes) << s.file << " " << turret;
            allFire += fireNodes;
        }
        int modelFire = 0;
        for (const MgNode& node : m.nodes)
            modelFire += node.name.rfind("d_FireNode", 0) == 0;
        EXPECT_EQ(modelFire, allFire) << s.file;
    }
    // A ground vehicle's root carries its hull: the terrain's line of sight runs from the middle
    // of a node's own box, which a bare group root has at the ground.
    for (const char* vehicle :
         {"htank.oxs", "ltank.oxs", "mediumtank.oxs", "mortartank.oxs", "mobmiss.oxs", "apc.oxs",
          "scoutvehicle.oxs", "mradar.oxs", "shockv.oxs", "disrupter.oxs"}) {
        const MgNode& root = byName[vehicle].nodes.front();
        EXPECT_EQ(root.kind, "object") << vehicle;
        EXPECT_FALSE(root.parts.empty()) << vehicle;
    }
    // The construction robot: a morph whose lists hold sequences 0..7 (stand, weld, walk, die),
    // its weld point under the body; the weld's model carries a light.
    const MgModel& builder = byName["aconst_b.oxs"];
    EXPECT_EQ(count(builder, "aconst_b", "morph"), 1);
    EXPECT_EQ(parentOf(builder, "weldnode01"), "aconst_b");
    size_t sequences = 0;
    for (size_t at = builder.blocks.find("sequence ("); at != std::string::npos;
         at = builder.blocks.find("sequence (", at + 1))
        ++sequences;
    EXPECT_EQ(sequences, 16u) << "eight sequences in each of the two lists";
    EXPECT_EQ(count(byName["fxrepair.oxs"], "fxrepair_light", "light"), 1);
    // The infantry bodies: a morph whose lists hold the highest sequence number the class plays,
    // with the nodes its weapon is found by; the creatures' bodies (models 320..323) hold the four
    // sequences the wildlife plays.
    const struct {
        const char* file;
        size_t sequences;
        std::vector<std::string> nodes;
    } infantry[] = {
        {"alaser_b.oxs", 19, {"firestraight01", "firecrouch01"}},
        {"apsycho_b.oxs", 16, {"firestraight01", "firecrouch01"}},
        {"kem_b.oxs", 16, {"firestraight01", "firecrouch01"}},
        {"apyro_b.oxs", 12, {"firestraight01", "firecrouch01"}},
        {"atough_b.oxs", 13, {"firestraight01", "firecrouch01"}},
        {"asniper_b.oxs", 22, {"firestraight01", "firecrouch01", "fireground01"}},
        {"aexpert_b.oxs", 24, {"thrownode_a01", "placenode_a01"}},
        {"qada.oxs", 4, {}},
        {"qadb.oxs", 4, {}},
        {"qaba.oxs", 4, {}},
        {"qabb.oxs", 4, {}},
    };
    for (const auto& body : infantry) {
        const MgModel& m = byName[body.file];
        const std::string stemName =
            std::string(body.file).substr(0, std::string(body.file).find('.'));
        EXPECT_EQ(count(m, stemName, "morph"), 1) << body.file;
        size_t lists = 0;
        for (size_t at = m.blocks.find("sequence ("); at != std::string::npos;
             at = m.blocks.find("sequence (", at + 1))
            ++lists;
        EXPECT_EQ(lists, 2 * body.sequences) << body.file;
        for (const std::string& node : body.nodes)
            EXPECT_EQ(parentOf(m, node), stemName) << body.file << " " << node;
    }

    const std::string list = mgDatabaseList(mgAllRecipes());
    EXPECT_EQ(list.rfind("database (\n", 0), 0u);
    size_t at = 0;
    for (const MgRecipe& r : mgAllRecipes()) {
        const std::string entry =
            "model(\"" + r.file.substr(r.file.find_last_of('/') + 1) + "\",1)";
        const size_t found = list.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry;
        at = found;
    }
}

// The fires burn on until the game ends them: a root scaler looping over the flames' group, smoke
// streaming beside it, each file as large as what it burns on (a robot's fire the smallest, a very
// large building's the largest).
TEST(ModelGenerator, FiresLoopWithSmokeAndGrowWithWhatBurns) {
    std::map<std::string, MgModel> byName;
    for (const MgRecipe& r : mgAllRecipes())
        byName[r.file.substr(r.file.find_last_of('/') + 1)] = r.build();
    // The flames' height: the highest z of the meshes under the flames' group.
    auto height = [](const MgModel& m) {
        float top = 0.0f;
        for (const MgNode& node : m.nodes)
            if (node.kind == "object" && node.parent == m.nodes[1].name)
                for (const MgMesh& mesh : m.meshes)
                    if (mesh.name == node.parts.at(0).mesh)
                        for (const MgVertex& v : mesh.vertices)
                            top = std::max(top, v.z);
        return top;
    };
    const char* const bySize[] = {"fx_robotfire.oxs", "fx_smallfire.oxs", "fx_mediumfire.oxs",
                                  "fx_largefire.oxs", "fx_verylargefire.oxs"};
    const char* const others[] = {"fx_commandfire.oxs", "fx_unitht.oxs", "fx_firebig.oxs",
                                  "fx_firesmall.oxs",   "fx_fire.oxs",   "fx_fire24.oxs",
                                  "fx_fire48.oxs"};
    std::vector<const char*> fires(std::begin(bySize), std::end(bySize));
    fires.insert(fires.end(), std::begin(others), std::end(others));
    for (const char* file : fires) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(byName.count(file));
        const MgModel& m = byName[file];
        ASSERT_GE(m.nodes.size(), 3u);
        const MgNode& root = m.nodes[0];
        EXPECT_EQ(root.kind, "scaler");
        const bool loops =
            std::any_of(root.entries.begin(), root.entries.end(), [](const std::string& e) {
                return e.find("animator") != std::string::npos &&
                       e.find("mode(loopforward)") != std::string::npos;
            });
        EXPECT_TRUE(loops) << "a fire burns until the game puts it out";
        // The scaler swells its first child: the group of the flames.
        EXPECT_EQ(m.nodes[1].kind, "group");
        EXPECT_EQ(m.nodes[1].parent, root.name);
        int smoke = 0;
        for (const MgNode& node : m.nodes)
            smoke += node.kind == "emitter" && node.parent == root.name;
        EXPECT_EQ(smoke, 1);
        EXPECT_GT(height(m), 0.0f);
    }
    for (size_t i = 1; i < std::size(bySize); ++i)
        EXPECT_LT(height(byName[bySize[i - 1]]), height(byName[bySize[i]]))
            << bySize[i - 1] << " against " << bySize[i];
}

TEST(ModelGenerator, StagingWritesEveryModelAndTheList) {
    const std::filesystem::path stage =
        std::filesystem::temp_directory_path() / ("modelgen-" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(mgStageModels(stage.string(), nullptr, error)) << error;
    for (const MgRecipe& r : mgAllRecipes()) {
        std::ifstream in(stage / r.file);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), mgModelScript(r.build())) << r.file;
    }
    EXPECT_TRUE(std::filesystem::exists(stage / mgDatabaseListFile()));
    // The skirmish level's list names its scenery models, which level scripts place by name.
    std::ifstream skirmish(stage / mgSkirmishDatabaseListFile());
    std::stringstream skirmishList;
    skirmishList << skirmish.rdbuf();
    for (const char* model : {"tree.oxs", "rock.oxs", "reeds.oxs"})
        EXPECT_NE(skirmishList.str().find(std::string("model(\"") + model + "\",1)"),
                  std::string::npos)
            << model;
    // A file where a folder must go makes staging fail with a reason.
    const std::filesystem::path blocked = stage / "blocked";
    std::ofstream(blocked.string()) << "x";
    EXPECT_FALSE(mgStageModels((blocked / "inner").string(), nullptr, error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(stage);
}

TEST(ModelGenerator, LevelAddsItsHeaderEntriesAndNodesAroundTheMapBlock) {
    const std::string terrain = "scene (\n\ttexture (\n\t\tname(\"grass\")\n\t\t)\n\t)\n"
                                "map (\n\tnode (\n\t\tname(\"terrain\")\n\t\t)\n\t)\n";
    const std::string level = mgLevelScript(terrain);
    ASSERT_FALSE(level.empty());
    const size_t mapAt = level.find("map (");
    const size_t headerEnd = level.find("\n\t)\nmap (");
    ASSERT_NE(headerEnd, std::string::npos) << "the header still closes right before the map";
    for (const char* entry : {"fog(on)", "material (", "mesh (", "name(\"level_deck\")"})
        EXPECT_LT(level.find(entry), headerEnd) << entry;
    EXPECT_LT(level.find("texture ("), level.find("fog(on)"));
    for (const char* node : {"camera (", "light (", "option(shadow)", "object (", "options(bridge)",
                             "options(onground)"})
        EXPECT_GT(level.find(node), mapAt) << node;
    EXPECT_EQ(level.find("map ("), level.rfind("map ("));
    EXPECT_TRUE(mgLevelScript("map ( )").empty());
}

TEST(ModelGenerator, TheSkirmishLevelHasTwoCamerasTheSunAndSceneryAfterTheMap) {
    const std::string terrain = "scene (\n\ttexture (\n\t\tname(\"grass\")\n\t\t)\n\t)\n"
                                "map (\n\tnode (\n\t\tname(\"terrain\")\n\t\t)\n\t)\n";
    const std::string level = mgSkirmishScript(terrain);
    ASSERT_FALSE(level.empty());
    const size_t mapAt = level.find("map (");
    ASSERT_NE(level.find("\n\t)\nmap ("), std::string::npos);
    size_t cameras = 0;
    for (size_t at = level.find("camera ("); at != std::string::npos;
         at = level.find("camera (", at + 1)) {
        EXPECT_GT(at, mapAt);
        ++cameras;
    }
    EXPECT_EQ(cameras, 2u);
    for (const char* entry : {"name(\"camera1\")", "name(\"camera2\")", "type(directional)",
                              "option(shadow)", "name(\"tree_a\")", "name(\"rock_a\")"})
        EXPECT_GT(level.find(entry), mapAt) << entry;
    EXPECT_LT(level.find("name(\"demo_rock\")"), mapAt) << "the scenery's materials in the header";
    EXPECT_TRUE(mgSkirmishScript("map ( )").empty());
}
