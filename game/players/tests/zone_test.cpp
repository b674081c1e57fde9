// The zones of a level: the zone list block read and written, the list's look-ups, limits and
// removal, the border lines over the terrain, the deaths counters and the saved forms.
#include "players/zones.h"

#include "activecontext.h"
#include "mission/errorsinks.h"
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxmaterial.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxvertex.h"
#include "oxviewport.h"
#include "poArchive.h"
#include "recordingcontext.h"
#include "shell/gateway.h"
#include "shell/tests/flatterrain.h"
#include "shell/textstrings.h"
#include "tests/support/capturesink.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test a small terrain, a scene for the markers and a sink that collects the reported
// errors. The tests share the global theZoneList, so TearDown has to empty it.
class zones : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        terrain.make(64);
        // The zones put their markers into the engine's scene, so it is set before a test makes or
        // reads one.
        terrain.engine.scene = &scene;
        gameError.addSink(reports, false);
    }
    void TearDown() override {
        // The sink is taken off before it is deleted, or a later report would reach freed memory.
        // The list is cleared while the scene is still set, since its zones have markers there.
        gameError.removeSink(reports);
        delete reports;
        theZoneList->clear();
        terrain.engine.scene = nullptr;
        GameRootTest::TearDown();
    }
    // The block as a level script holds it after its symbol.
    bool read(const std::string& block) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the script opens it.
        std::ofstream(root / "bin" / "z.qlv") << "zonelist " << block << "\n";
        oxCScript script;
        // The symbols must be loaded before the first token is read, because the word zonelist is
        // matched against them and comes out as 50. readScript then starts at the opening bracket.
        if (!script.openRead("z.qlv", true) || !loadEditorSymbols())
            return false;
        EXPECT_EQ(script.readTokenType(), oxTOKEN_SYMBOL);
        EXPECT_EQ(script.readSymbol(), 50);
        return theZoneList->readScript(&script);
    }
    std::vector<std::string> zoneNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < theZoneList->getZoneCount(); ++i)
            names.push_back(theZoneList->getZone(i)->getName());
        return names;
    }
    std::vector<std::string> positionNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < theZoneList->getPositionCount(); ++i)
            names.push_back(theZoneList->getPositionZone(i)->getName());
        return names;
    }
    // The expected heights come from the same terrain query the game offers, so the tests do not
    // rest on a fixed ground level.
    float ground(float x, float z) { return terrain.engine.getGroundHeight(x, z); }

    jxtest::FlatTerrain terrain;
    oxCScene scene;
    // A new sink is made with each test's fixture; it is registered in SetUp and deleted in
    // TearDown.
    jxtest::CaptureSink* reports = new jxtest::CaptureSink;
};

TEST_F(zones, AnEntryAndItsDescriptionMakeANamedBoxOnTheTerrain) {
    // The entry gives the corner first and then the size, not the far corner: x 10 with size 30
    // ends at 40, and z 20 with size 40 ends at 60.
    ASSERT_TRUE(read("( zone ( 10 0 20 30 0 40 0 0 0 ) zonedescription ( \"gate\" ) )"));
    ASSERT_EQ(theZoneList->getZoneCount(), 1);
    const CZone* gate = theZoneList->getZone(0);
    EXPECT_STREQ(gate->getName(), "gate");
    EXPECT_EQ(gate->getMinX(), 10.0f);
    EXPECT_EQ(gate->getMaxX(), 40.0f);
    EXPECT_EQ(gate->getMinZ(), 20.0f);
    EXPECT_EQ(gate->getMaxZ(), 60.0f);
    oxCVector3d centre;
    gate->getCentre(centre);
    EXPECT_EQ(centre.x, 25.0f);
    EXPECT_EQ(centre.z, 40.0f);
    // The height of the centre is taken from the ground under it, not from the 0 in the entry.
    EXPECT_FLOAT_EQ(centre.y, ground(25.0f, 40.0f));
    // The marker stands in the scene just above the corner.
    ASSERT_NE(gate->getMarker(), nullptr);
    EXPECT_EQ(gate->getMarker()->getParent(), &scene);
    const oxCVector3d& at = gate->getMarker()->getTranslation();
    EXPECT_EQ(at.x, 10.0f);
    // The height is that of the ground at the corner plus 0.05, the same lift that the border
    // lines have.
    EXPECT_FLOAT_EQ(at.y, ground(10.0f, 20.0f) + 0.05f);
    EXPECT_EQ(at.z, 20.0f);
    // Names are exact.
    EXPECT_EQ(theZoneList->findZone("gate"), gate);
    EXPECT_EQ(theZoneList->findZone("Gate"), nullptr);
    // A name that is not found gives -1 here and null from findZone, so the result must be checked
    // before it is used as an index.
    EXPECT_EQ(theZoneList->indexOfZoneByName("Gate"), -1);
    EXPECT_EQ(theZoneList->indexOfZone(gate), 0);
    EXPECT_TRUE(reports->lines.empty());
}

TEST_F(zones, TheBlockReadsOnPastUnpairedEntriesAndStopsAtBrokenOnes) {
    const std::string entry = "zone ( 0 0 0 1 0 1 0 0 0 ) ";
    const struct {
        const char* what;
        std::string block;
        // A false result does not undo what was read: with another symbol after a full pair, the
        // zone a stays in the list.
        bool result;
        // Positions are paired like zones, but a dropped position is silent. In the positions case
        // ( 4 5 6 ) gives way to ( 7 8 9 ) and ( 1 1 1 ) is left at the end, both without a
        // report; only the stray description causes one.
        std::vector<std::string> zones, positions;
        // Parts of the expected messages in the order they must come; the count has to match as
        // well.
        std::vector<std::string> reports;
    } cases[] = {
        {"a description without an entry",
         "( zonedescription ( \"lost\" ) " + entry + "zonedescription ( \"kept\" ) )",
         true,
         {"kept"},
         {},
         {"Zone Description \"lost\" found without accompanying Zone Entry"}},
        {"two entries in a row",
         "( zone ( 5 0 5 1 0 1 0 0 0 ) " + entry + "zonedescription ( \"second\" ) )",
         true,
         {"second"},
         {},
         {"Zone Entry found without accompanying Zone Description"}},
        {"an entry left waiting at the end",
         "( " + entry + "zonedescription ( \"a\" ) " + entry + ")",
         true,
         {"a"},
         {},
         {"Zone Entry found without accompanying Zone Description"}},
        {"positions",
         "( position ( 1 2 3 ) positiondescription ( \"p1\" ) "
         "positiondescription ( \"stray\" ) position ( 4 5 6 ) position ( 7 8 9 ) "
         "positiondescription ( \"p2\" ) position ( 1 1 1 ) )",
         true,
         {},
         {"p1", "p2"},
         {"Zone Description \"stray\" found without accompanying Zone Entry"}},
        {"an empty block", "( )", true, {}, {}, {}},
        {"no block", "zone", false, {}, {}, {}},
        {"a number where an entry goes", "( 5 )", false, {}, {}, {}},
        {"another symbol",
         "( " + entry + "zonedescription ( \"a\" ) title ( \"x\" ) )",
         false,
         {"a"},
         {},
         {}},
        {"a short entry",
         "( zone ( 1 2 3 ) zonedescription ( \"a\" ) )",
         false,
         {},
         {},
         {"Zone not loaded - file format error."}},
        {"a description that is no string",
         "( " + entry + "zonedescription ( 7 ) )",
         false,
         {},
         {},
         {}},
        {"a position with a string", "( position ( 1 \"2\" 3 ) )", false, {}, {}, {}},
        {"the end of the data", "( " + entry + "zonedescription ( \"a\" ) ", false, {"a"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports->lines.clear();
        // The cases run on the same list without clearing it, so each read has to begin by
        // emptying it, even one that then fails: the short entry expects no zones although the
        // case before it left one.
        EXPECT_EQ(read(c.block), c.result);
        EXPECT_EQ(zoneNames(), c.zones);
        EXPECT_EQ(positionNames(), c.positions);
        // An assertion and not an expectation, because the loop below indexes the reports by the
        // expected count.
        ASSERT_EQ(reports->lines.size(), c.reports.size());
        for (size_t i = 0; i < c.reports.size(); ++i)
            EXPECT_NE(reports->lines[i].find(c.reports[i]), std::string::npos) << reports->lines[i];
    }
    // A dropped entry leaves no marker behind.
    const int markers = scene.getNumChildren();
    ASSERT_TRUE(read(cases[1].block));
    EXPECT_EQ(scene.getNumChildren() - markers, 1);
}

TEST_F(zones, ANegativeSizeIsReportedAndTheZoneKept) {
    // The sizes are -4 along x and -2 along z. Each axis is checked and reported by itself, so one
    // zone gives two reports, and the read still succeeds.
    ASSERT_TRUE(read("( zone ( 10 0 10 -4 0 -2 0 0 0 ) zonedescription ( \"back\" ) )"));
    ASSERT_EQ(reports->lines.size(), 2u);
    EXPECT_NE(reports->lines[0].find("X Size of a zone is negative"), std::string::npos);
    EXPECT_NE(reports->lines[1].find("Z Size of a zone is negative"), std::string::npos);
    EXPECT_EQ(theZoneList->getZoneCount(), 1);
}

TEST_F(zones, TheListKeeps256ZonesAnd1024PositionsAndReportsTheRest) {
    // Two zones and two positions more than fit are written, so that the list meets its limit and
    // then goes on reading past it.
    std::string block = "( ";
    for (int i = 0; i < 258; ++i)
        block += "zone ( " + std::to_string(i) + " 0 0 1 0 1 0 0 0 ) zonedescription ( \"z" +
                 std::to_string(i) + "\" ) ";
    // The x values wrap at 64 to stay on the terrain, while the names keep counting and show which
    // positions were kept.
    for (int i = 0; i < 1026; ++i)
        block += "position ( " + std::to_string(i % 64) + " 0 1 ) positiondescription ( \"p" +
                 std::to_string(i) + "\" ) ";
    // Reaching a limit is no failure of the read: the surplus is reported and dropped, and the
    // rest of the block is still taken in.
    ASSERT_TRUE(read(block + ")"));
    EXPECT_EQ(theZoneList->getZoneCount(), 256);
    EXPECT_STREQ(theZoneList->getZone(255)->getName(), "z255");
    EXPECT_EQ(theZoneList->getPositionCount(), 1024);
    EXPECT_STREQ(theZoneList->getPositionZone(1023)->getName(), "p1023");
    EXPECT_EQ(theZoneList->findZone("z256"), nullptr);
    // One report for each surplus entry in reading order: z256, z257, p1024, p1025.
    ASSERT_EQ(reports->lines.size(), 4u);
    EXPECT_NE(reports->lines[0].find("z256"), std::string::npos);
    EXPECT_NE(reports->lines[3].find("p1025"), std::string::npos);
    // Nothing past the limits, made by hand either.
    CZone extra(nullptr, 0, 0, 0, 0, 1, 0, 1, "extra");
    // A refused zone stays with the caller. This one is on the stack, so the list must not hold on
    // to it.
    EXPECT_FALSE(theZoneList->addZone(&extra));
    EXPECT_EQ(theZoneList->getZoneCount(), 256);
}

TEST_F(zones, TheEarlierZoneHoldsAPointTwoZonesCover) {
    // West covers 0 to 10 and east 5 to 15 on both axes, so they overlap from 5 to 10, where the
    // order in the list decides.
    ASSERT_TRUE(read("( zone ( 0 0 0 10 0 10 0 0 0 ) zonedescription ( \"west\" ) "
                     "zone ( 5 0 5 10 0 10 0 0 0 ) zonedescription ( \"east\" ) )"));
    const struct {
        // The points (0, 0) and (15, 15) lie on the outer corners and are found, so both the low
        // and the high edges belong to a zone.
        float x, z;
        const char* zone;
    } cases[] = {{7, 7, "west"},   {12, 12, "east"}, {0, 0, "west"},
                 {15, 15, "east"}, {20, 1, nullptr}, {-0.5f, 3, nullptr}};
    for (const auto& c : cases) {
        const CZone* found = theZoneList->findZoneAt(c.x, c.z);
        if (!c.zone)
            EXPECT_EQ(found, nullptr) << c.x << " " << c.z;
        else
            EXPECT_STREQ(found ? found->getName() : "none", c.zone) << c.x << " " << c.z;
    }
}

TEST_F(zones, ALevelWithoutZonesLeavesTheListEmpty) {
    EXPECT_EQ(theZoneList->getZoneCount(), 0);
    // An index outside the list, negative ones included, gives null, so a loop may run until the
    // first null.
    EXPECT_EQ(theZoneList->getZone(0), nullptr);
    EXPECT_EQ(theZoneList->getZone(-1), nullptr);
    EXPECT_EQ(theZoneList->getPositionZone(0), nullptr);
    EXPECT_EQ(theZoneList->findZoneAt(1, 1), nullptr);
}

TEST_F(zones, WrittenZonesReadBackTheSame) {
    // The sizes 10.5 and 3.25 have exact binary forms and short decimal ones, so text output loses
    // nothing. The second name has spaces and checks that names are written as strings.
    ASSERT_TRUE(read("( zone ( 10.5 0 20 30 0 40 0 0 0 ) zonedescription ( \"gate\" ) "
                     "zone ( 1 0 2 3.25 0 4 0 0 0 ) zonedescription ( \"Ford of the river\" ) "
                     "position ( 1 2 3 ) positiondescription ( \"p\" ) )"));
    {
        oxCScript out;
        ASSERT_TRUE(loadEditorSymbols());
        ASSERT_TRUE(out.openWrite((home / "written.qlv").c_str(), false));
        ASSERT_TRUE(theZoneList->writeScript(&out));
        // The file is closed before it is opened again below; otherwise part of the text could
        // still be waiting in a buffer.
        out.close();
    }
    struct box {
        std::string name;
        float x, z, sizeX, sizeZ;
        // The comparison is exact, floats included, so a value that is rounded on the way through
        // the file fails the test.
        bool operator==(const box&) const = default;
    };
    auto boxes = [] {
        std::vector<box> out;
        for (int i = 0; i < theZoneList->getZoneCount(); ++i) {
            const CZone* z = theZoneList->getZone(i);
            out.push_back({z->getName(), z->getMinX(), z->getMinZ(), z->getSizeX(), z->getSizeZ()});
        }
        return out;
    };
    const std::vector<box> before = boxes();
    // Emptied before the file is read, so that what is compared afterwards can only have come from
    // the file.
    theZoneList->clear();
    oxCScript in;
    ASSERT_TRUE(in.openRead((home / "written.qlv").c_str(), true) && loadEditorSymbols());
    ASSERT_EQ(in.readTokenType(), oxTOKEN_SYMBOL);
    ASSERT_EQ(in.readSymbol(), 50);
    ASSERT_TRUE(theZoneList->readScript(&in));
    EXPECT_EQ(boxes(), before);
    // Positions are not written.
    EXPECT_EQ(theZoneList->getPositionCount(), 0);
}

TEST_F(zones, RemovingAZoneMovesTheLaterOnesDownAndTheIteratorStepsBack) {
    ASSERT_TRUE(read("( zone ( 0 0 0 1 0 1 0 0 0 ) zonedescription ( \"a\" ) "
                     "zone ( 2 0 0 1 0 1 0 0 0 ) zonedescription ( \"b\" ) "
                     "zone ( 4 0 0 1 0 1 0 0 0 ) zonedescription ( \"c\" ) )"));
    zoneListIterator it(theZoneList);
    std::vector<std::string> seen;
    for (CZone* z = it.first(); z; z = it.next()) {
        // The name is copied before remove is called, because the zone does not outlive its
        // removal from an owning list.
        seen.push_back(z->getName());
        if (seen.back() == "b")
            it.remove();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(zoneNames(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(theZoneList->getZone(2), nullptr);

    reports->lines.clear();
    // The list holds two zones, so index 2 is one past the last. The call is reported and removes
    // nothing.
    theZoneList->removeZone(2);
    // A null list is reported too, and the iterator can still be used: first simply gives null.
    zoneListIterator none(nullptr);
    EXPECT_EQ(none.first(), nullptr);
    ASSERT_EQ(reports->lines.size(), 2u);
    EXPECT_NE(reports->lines[0].find("Zone list overflow"), std::string::npos);
    EXPECT_NE(reports->lines[1].find("Invalid list given to zonelist iterator"), std::string::npos);
    EXPECT_EQ(theZoneList->getZoneCount(), 2);
}

TEST_F(zones, AListThatDoesNotOwnItsZonesOnlyForgetsThem) {
    // The zone is on the stack, so a list that deleted it would be caught at once.
    CZone kept(nullptr, 0, 0, 0, 0, 1, 0, 1, "kept");
    {
        // The 0 makes the list a borrower that does not delete its zones.
        CZoneList borrowed(nullptr, 0);
        ASSERT_TRUE(borrowed.addZone(&kept));
        borrowed.clear();
        EXPECT_EQ(borrowed.getZoneCount(), 0);
        // Added again so that the list is not empty when it goes out of scope: clear and the
        // destructor must both leave the zone alone.
        ASSERT_TRUE(borrowed.addZone(&kept));
    }
    EXPECT_STREQ(kept.getName(), "kept"); // still alive (ASan)
}

TEST_F(zones, TheSharedMaterialLivesWhileZonesDo) {
    // The count covers the living zones of the whole program, so this holds only if the earlier
    // tests have emptied the global list.
    ASSERT_EQ(CZone::getZoneCount(), 0);
    EXPECT_EQ(CZone::getZoneMaterial(), nullptr);
    {
        // The first zone makes the material and the second one takes the same; it goes when the
        // count falls back to 0 at the end of this block.
        CZone a(nullptr, 0, 0, 0, 0, 1, 0, 1, "a");
        oxCMaterial* material = CZone::getZoneMaterial();
        ASSERT_NE(material, nullptr);
        EXPECT_FLOAT_EQ(material->getOpacity(), 0.8f);
        EXPECT_EQ(material->getColour(), oxCColour(92, 92, 128, 255));
        CZone b(nullptr, 0, 0, 0, 0, 1, 0, 1, "b");
        EXPECT_EQ(CZone::getZoneMaterial(), material);
        EXPECT_EQ(CZone::getZoneCount(), 2);
    }
    EXPECT_EQ(CZone::getZoneMaterial(), nullptr);
    // A material made before the first zone is reported and used.
    CZone::createZoneMaterial();
    // No zone exists at this point, so the next one finds a material it did not expect. It reports
    // that and takes the existing one instead of making a second.
    oxCMaterial* early = CZone::getZoneMaterial();
    {
        CZone a(nullptr, 0, 0, 0, 0, 1, 0, 1, "a");
        EXPECT_EQ(CZone::getZoneMaterial(), early);
    }
    ASSERT_EQ(reports->lines.size(), 1u);
    EXPECT_NE(reports->lines[0].find("Error initialising zones."), std::string::npos);
}

TEST_F(zones, DeathsCountInsideTheTableOnly) {
    CZone zone(nullptr, 0, 0, 0, 0, 1, 0, 1, "a");
    // The table has 9 * 70 = 630 counters, so 0 and 629 are its ends. The indices -1, 630 and 635
    // are outside and must change nothing.
    for (int32_t index : {0, 629, 629, -1, 630, 9 * 70 + 5})
        zone.addDeath(index);
    EXPECT_EQ(zone.getDeaths(0), 1);
    EXPECT_EQ(zone.getDeaths(629), 2);
    // Reading outside the table gives 0 instead of touching memory past it.
    EXPECT_EQ(zone.getDeaths(630), 0);
    zone.clearDeaths();
    EXPECT_EQ(zone.getDeaths(629), 0);
}

// ---- border lines -----------------------------------------------------------------------------

TEST_F(zones, BorderLinesFollowTheTerrainFromEndToEnd) {
    // Flat to x 20, a ramp to x 40, flat again.
    for (int z = 0; z <= 64; ++z)
        for (int x = 0; x <= 64; ++x)
            terrain.map->setHeight(x, z, 10.0f + 4.0f * float(std::min(std::max(x - 20, 0), 20)));
    // The corner is (0, 0, 10) and the size 60 by 30, so the south border crosses the whole ramp,
    // which climbs from height 10 at x 20 to 90 at x 40.
    CZone zone(&scene, 0, 0, 10, 0, 60, 0, 30, "ramp");
    const CZone::borderLine& south = zone.getBorder(0);
    // A vertex where the ramp starts, two at its top, and the ends; each on the terrain.
    ASSERT_EQ(south.count, 5);
    // One 1024th of the edge, about 0.059. The bends are found only to within this distance, while
    // the two ends are exact.
    const float step = 60.0f / 1024.0f;
    EXPECT_EQ(south.vertices[0].x, 0.0f);
    EXPECT_NEAR(south.vertices[1].x, 20.0f, step);
    EXPECT_NEAR(south.vertices[2].x, 40.0f, step);
    EXPECT_NEAR(south.vertices[3].x, 40.0f, step);
    EXPECT_EQ(south.vertices[4].x, 60.0f);
    for (int i = 0; i < south.count; ++i) {
        const oxCVector3d& v = south.vertices[i];
        EXPECT_EQ(v.z, 10.0f);
        // Checks the height at the vertex's own x, so a bend placed slightly off the edge of the
        // ramp must still lie on the ground there.
        EXPECT_FLOAT_EQ(v.y, ground(v.x, v.z) + 0.05f) << i;
    }
    // The west edge runs along the flat: its two ends.
    const CZone::borderLine& west = zone.getBorder(3);
    ASSERT_EQ(west.count, 2);
    EXPECT_EQ(west.vertices[0].z, 40.0f);
    EXPECT_EQ(west.vertices[1].z, 10.0f);
}

TEST_F(zones, BorderLinesOverRoughTerrainStayWithinTheirLimit) {
    terrain.make(512);
    terrain.engine.scene = &scene;
    // A fixed seed gives the same terrain on each run, so a failure can be repeated.
    uint32_t seed = 7;
    for (int z = 0; z <= 512; ++z)
        for (int x = 0; x <= 512; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after short
            // periods. The heights are whole numbers from 0 to 199, so neighbouring points differ
            // strongly.
            terrain.map->setHeight(x, z, float((seed >> 16) % 200));
        }
    CZone zone(&scene, 0, 0, 0.5f, 0, 511.5f, 0, 511, "rough");
    for (int edge = 0; edge < CZone::kBorderLines; ++edge) {
        const CZone::borderLine& line = zone.getBorder(edge);
        SCOPED_TRACE(edge);
        EXPECT_LE(line.count, CZone::kMaxBorderVertices);
        // Makes sure the terrain is rough enough to fill the lines; a line of a few vertices would
        // pass the limit check without testing it.
        EXPECT_GT(line.count, 100);
        // However the middle is cut to fit the limit, the first and last vertices must still lie
        // on the ground, or the borders would not meet at the corners.
        for (const oxCVector3d* v : {&line.vertices[0], &line.vertices[line.count - 1]})
            EXPECT_FLOAT_EQ(v->y, ground(v->x, v->z) + 0.05f);
    }
}

// ---- saved forms ------------------------------------------------------------------------------

std::vector<unsigned char> save(CZoneList* list) {
    poCArchive out;
    out.openMemory();
    EXPECT_TRUE(out.serialize(list, false));
    // The archive is closed before its bytes are taken, so that the data is complete.
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

// The queued screen texts as "text x,y layer".
std::vector<std::string> queuedTexts() {
    std::vector<std::string> out;
    // Reads the queue without emptying it. The queue is global, so the tests flush it before and
    // after their own drawing.
    for (int32_t i = 0; i < screenTextCount; ++i)
        out.push_back(std::string(screenTexts[i].text) + " " + std::to_string(screenTexts[i].x) +
                      "," + std::to_string(screenTexts[i].y) + " " +
                      std::to_string(screenTexts[i].layer));
    return out;
}

TEST_F(zones, TheDebugViewLabelsZonesAndPositionsAndTracesTheBorders) {
    // Flat to x 20, a ramp to x 40, flat again: the south border is a chain of four segments.
    for (int z = 0; z <= 64; ++z)
        for (int x = 0; x <= 64; ++x)
            terrain.map->setHeight(x, z, 10.0f + 4.0f * float(std::min(std::max(x - 20, 0), 20)));
    oxtest::ActiveContext active;
    ASSERT_NE(active.get(), nullptr);
    active->open(nullptr, 640, 480, 3, true, 640, 480);
    oxCViewport* viewport = active->createViewport("zones");
    // The ground at x 0 is the flat part at height 10, so y is 10.05, the height at which the
    // markers stand.
    const float y = ground(0, 10) + 0.05f;
    theZoneList->addZone(new CZone(&scene, 0, y, 10, 0, 60, 0, 30, "ramp"));
    // It has no name and so no label, but its borders must still be drawn.
    theZoneList->addZone(new CZone(&scene, 0, y, 40, 0, 5, 0, 5, nullptr)); // unnamed
    theZoneList->addPositionZone(new positionZone(&scene, 0, y, 20, "alife"));
    // It lies at z -30, behind an eye at z 0 that looks towards higher z, so it must get no label.
    theZoneList->addPositionZone(new positionZone(&scene, 0, y, -30, "behind"));
    // The eye 10 before the ramp zone's corner, looking along z: the corner is the screen's
    // centre.
    oxCCamera eye;
    eye.setTranslation(oxCVector3d(0, y, 0), OX_TRANSFORM_SET);
    int px = 0, py = 0;
    // The expected place of the second label is worked out by the camera itself; the assertion
    // also makes sure that the point is visible.
    ASSERT_TRUE(eye.worldToScreen(viewport, oxCVector3d(0, y, 20), px, py));
    theGateway.flushTextQueue();
    // Opening the context and making the viewport may leave calls in the log, so it is emptied
    // just before the drawing under test.
    active->log().clear();

    theZoneList->draw(&eye, viewport);

    // Labels in the zones' style for the named and visible only, zones before positions.
    EXPECT_EQ(queuedTexts(),
              (std::vector<std::string>{"ramp 320,240 7", "alife " + std::to_string(px) + "," +
                                                              std::to_string(py) + " 7"}));
    // Every border of both zones as joined segments, in the zones' colour.
    std::vector<const oxtest::Call*> lines = active->log().all("drawLine3d");
    // Runs through the recorded calls in step with the borders: zones in list order, then borders
    // from 0 up, then segments from the first vertex on.
    size_t next = 0;
    for (int z = 0; z < 2; ++z)
        for (int b = 0; b < CZone::kBorderLines; ++b) {
            const CZone::borderLine& line = theZoneList->getZone(z)->getBorder(b);
            // A line of n vertices gives n - 1 segments, and each starts where the last one ended:
            // the five vertices of the ramp's south border make four calls.
            for (int v = 1; v < line.count; ++v, ++next) {
                ASSERT_LT(next, lines.size()) << z << " " << b;
                const oxCVertex& from = lines[next]->vertices[0];
                const oxCVertex& to = lines[next]->vertices[1];
                EXPECT_EQ(from.getCoords(), line.vertices[v - 1]) << z << " " << b << " " << v;
                EXPECT_EQ(to.getCoords(), line.vertices[v]) << z << " " << b << " " << v;
                EXPECT_EQ(from.getColour(), oxCColour(92, 92, 128, 255));
            }
        }
    // The loop shows that no segment is missing; this shows that none is left over.
    EXPECT_EQ(next, lines.size());
    // Without a border of several segments, the check of the joined chain would prove little.
    EXPECT_EQ(theZoneList->getZone(0)->getBorder(0).count, 5);
    theGateway.flushTextQueue();
}

TEST_F(zones, TheDebugViewWithoutEyeOrContextDrawsWhatItCan) {
    theZoneList->addZone(new CZone(&scene, 5, 10.05f, 5, 0, 10, 0, 10, "gate"));
    theZoneList->addPositionZone(new positionZone(&scene, 5, 10.05f, 5, "alife"));
    oxCCamera eye;
    // The eye is at z -5, again 10 before the corner at z 5 and at the same x and height, so both
    // labels fall on the centre of the 640 by 480 screen.
    eye.setTranslation(oxCVector3d(5, 10.05f, -5), OX_TRANSFORM_SET);
    theGateway.flushTextQueue();
    // No render context and no viewport: nothing to draw on, nothing queued.
    ASSERT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
    theZoneList->draw(&eye, nullptr);
    EXPECT_TRUE(queuedTexts().empty());
    // No eye: the lines without the labels.
    oxtest::ActiveContext active;
    ASSERT_NE(active.get(), nullptr);
    active->open(nullptr, 640, 480, 3, true, 640, 480);
    oxCViewport* viewport = active->createViewport("zones");
    active->log().clear();
    // Labels need the eye to turn a place into screen coordinates; the border lines are given in
    // world space and can do without it.
    theZoneList->draw(nullptr, viewport);
    EXPECT_TRUE(queuedTexts().empty());
    EXPECT_EQ(active->log().count("drawLine3d"), 4u); // flat: one segment an edge
    // Both: the two labels.
    theZoneList->draw(&eye, viewport);
    EXPECT_EQ(queuedTexts(), (std::vector<std::string>{"gate 320,240 7", "alife 320,240 7"}));
    theGateway.flushTextQueue();
}

TEST_F(zones, ASavedListReadsBackWithItsZonesPositionsAndDeaths) {
    ASSERT_TRUE(read("( zone ( 10 0 20 30 0 40 0 0 0 ) zonedescription ( \"gate\" ) "
                     "zone ( 1 0 2 3 0 4 0 0 0 ) zonedescription ( \"ford\" ) "
                     "position ( 5 0 6 ) positiondescription ( \"alife04_03\" ) )"));
    // Two deaths under the same index, so that the saved count differs from both 0 and a mere
    // mark.
    theZoneList->getZone(1)->addDeath(75);
    theZoneList->getZone(1)->addDeath(75);
    const std::vector<unsigned char> bytes = save(theZoneList);
    // The saved zones are deleted first, so the count of 2 living zones at the end is made up of
    // those read back.
    theZoneList->clear();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    CZoneList* read = nullptr;
    ASSERT_TRUE(in.serialize(read, true)) << in.getError();
    // The archive owns what it has read until it is claimed. After this call the caller has to
    // delete the list, which the unique_ptr below takes over.
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<CZoneList> list(read);
    ASSERT_EQ(list->getZoneCount(), 2);
    // Ownership is part of the saved form. Without it the list would not delete the zones that
    // were made for it on reading.
    EXPECT_TRUE(list->isOwning());
    const CZone* ford = list->findZone("ford");
    ASSERT_NE(ford, nullptr);
    EXPECT_EQ(ford->getMinX(), 1.0f);
    // Corner z 2 plus size 4.
    EXPECT_EQ(ford->getMaxZ(), 6.0f);
    EXPECT_EQ(ford->getDeaths(75), 2);
    EXPECT_EQ(list->findZoneAt(11, 21), list->getZone(0));
    // Markers and borders are made again on the terrain.
    ASSERT_NE(ford->getMarker(), nullptr);
    EXPECT_FLOAT_EQ(ford->getMarker()->getTranslation().y, ground(1, 2) + 0.05f);
    EXPECT_EQ(ford->getBorder(0).count, 2);
    ASSERT_EQ(list->getPositionCount(), 1);
    EXPECT_STREQ(list->getPositionZone(0)->getName(), "alife04_03");
    EXPECT_EQ(list->getPositionZone(0)->getZ(), 6.0f);
    EXPECT_EQ(CZone::getZoneCount(), 2);
}

TEST_F(zones, ASavedZoneWithoutASceneIsReportedAndKept) {
    ASSERT_TRUE(read("( zone ( 1 0 2 3 0 4 0 0 0 ) zonedescription ( \"ford\" ) )"));
    const std::vector<unsigned char> bytes = save(theZoneList);
    theZoneList->clear();
    // The scene is taken away only after the old zones are gone, so this affects just the zone
    // that is read below.
    terrain.engine.scene = nullptr;
    reports->lines.clear();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    CZoneList* read = nullptr;
    // A zone that finds no scene does not fail the archive: it stays in the list without a marker,
    // and the lack is reported once.
    ASSERT_TRUE(in.serialize(read, true)) << in.getError();
    ASSERT_TRUE(in.claim(read));
    in.close();
    std::unique_ptr<CZoneList> list(read);
    ASSERT_EQ(list->getZoneCount(), 1);
    EXPECT_EQ(list->getZone(0)->getMarker(), nullptr);
    ASSERT_EQ(reports->lines.size(), 1u);
    EXPECT_NE(reports->lines[0].find("Error loading zone. No scene defined"), std::string::npos);
}

// Saved counts come from outside: one that does not fit the list fails the read, and what was
// read goes with the failed archive.
TEST_F(zones, ABadSavedCountFailsTheRead) {
    // The first value past each limit, 257 and 1025, and a negative count for each list.
    const struct {
        const char* what;
        int32_t zones, positions;
    } cases[] = {{"too many zones", 257, 0},
                 {"negative zones", -1, 0},
                 {"too many positions", 0, 1025},
                 {"negative positions", 0, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        poCArchive out;
        out.openMemory();
        CZoneList empty(nullptr, 1);
        // serialize takes the pointer by reference for reading, so a named variable is passed
        // instead of the address of the list.
        CZoneList* root = &empty;
        ASSERT_TRUE(out.serialize(root, false));
        out.close();
        std::vector<unsigned char> bytes = out.getBytes();
        // The empty list's fields: int32 0, byte 1 (owning), int32 0, each behind its tag.
        const std::vector<unsigned char> fields = {6, 0, 0, 0, 0, 2, 1, 6, 0, 0, 0, 0};
        // The place of the fields is searched for and not assumed, since other data comes before
        // them in the archive. The assertion below stops the test if the form has changed.
        const auto at = std::search(bytes.begin(), bytes.end(), fields.begin(), fields.end());
        ASSERT_NE(at, bytes.end());
        auto put = [](std::vector<unsigned char>::iterator to, int32_t v) {
            // Writes the low byte first: 257 becomes 1, 1, 0, 0. The value is made unsigned before
            // the shift, so -3 gives 253, 255, 255, 255.
            for (int b = 0; b < 4; ++b)
                to[b] = uint8_t(uint32_t(v) >> (8 * b));
        };
        // The zone count follows its tag at offset 1 and takes four bytes. A tag, the owning byte
        // and another tag fill offsets 5 to 7, so the position count starts at 8.
        put(at + 1, c.zones);
        put(at + 8, c.positions);
        poCArchive in;
        ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        CZoneList* read = nullptr;
        // The return value is left aside and the archive's own state is checked. The list is
        // neither claimed nor deleted here, because a failed archive disposes of what it has read.
        in.serialize(read, true);
        EXPECT_TRUE(in.isFailed());
        EXPECT_NE(std::string(in.getError()).find("CZoneList"), std::string::npos) << in.getError();
        in.close();
    }
}

} // namespace
