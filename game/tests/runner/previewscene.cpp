// The runner's placement preview scene: the construction cursor's grid over a free site and over
// a site a structure partly takes, its colours checked against the map and its picture against
// the golden image.
#include "previewscene.h"

#include "catalogue/objinfo.h"
#include "ingame/placement.h"
#include "oxnode.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "world/freespace.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr const char* kTypeName = "Radar";
// Level ground in the middle of the map (the inside of a site may slope 10 degrees at most); a
// structure of the same type takes the cells of a site two cells off the site's centre.
const objpos kSite(64.5f, 0.0f, 74.5f);
const objpos kBlockerAt(66.5f, 0.0f, 76.5f);
// The ground the site may stand on: land (ground class 0).
constexpr uint32_t kLandOnly = 0x1;
// The scene's frames: the earliest start (after the level's intro camera, so that the view can
// be turned to the site), then from its start the first screenshot, the structure, the second.
constexpr int32_t kEarliestStart = 8;
constexpr int32_t kFirstPicture = 2;
constexpr int32_t kBlockerFrame = 6;
constexpr int32_t kSecondPicture = 8;
// The view: near, centred on the site.
constexpr float kLookBeyond = 0.0f;
constexpr float kLookAtHeight = 0.0f;
constexpr float kLookFrom = 16.0f;

constexpr const char* kPictureName = "placement_preview";
// As the level's running frame allows: a pixel's rounding of an edge.
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

// One preview as the scene saw it.
struct Preview {
    int failed = -1;
    // The cells that fail as the map says (a structure on them), and those coloured so.
    int blockedCells = 0;
    int redCells = 0;
    int greenCells = 0;
    // A cell whose colour is not the one its state gives; empty when none.
    std::string wrongCell;
    std::string pictureFile;
};

struct Scene {
    int32_t type = 0;
    // The cursor's model (the model cache's), which the preview measures; hidden, so that the
    // picture shows the grid whole.
    oxCNode* cursor = nullptr;
    bool blockerMarked = false;
    int columns = 0;
    int rows = 0;
    int originX = 0;
    int originZ = 0;
    std::vector<uint8_t> colours;
    Preview free;
    Preview blocked;
    std::string setupFault = "the scene was never made";
};

Scene scene;

// The site's cells as the cursor's model covers them: its global box in whole cells.
void sizeGrid() {
    scene.cursor->update();
    const oxCBox3d box = scene.cursor->getGlobalBoundingBox(false);
    scene.originX = int(std::floor(box.getMinX()));
    scene.originZ = int(std::floor(box.getMinZ()));
    scene.columns = int(std::ceil(box.getMaxX())) - scene.originX;
    scene.rows = int(std::ceil(box.getMaxZ())) - scene.originZ;
}

void make() {
    player* local = getLocalPlayer();
    scene.type = objectInfo::getObjectTypeByName(kTypeName);
    if (!local || scene.type <= 0 || !the3dEngine) {
        scene.setupFault = "the scene's player or type is missing";
        return;
    }
    const float y = the3dEngine->getGroundHeight(kSite.x, kSite.z);
    scene.cursor =
        the3dEngine->createModel(kSite.x, y, kSite.z, scene.type, oxCColour(255, 255, 255, 255));
    if (!scene.cursor) {
        scene.setupFault = "the cursor has no model";
        return;
    }
    scene.cursor->setOption(OX_NODE_HIDDEN);
    sizeGrid();
    if (scene.columns < 2 || scene.rows < 2) {
        scene.setupFault = "the cursor's model covers " + std::to_string(scene.columns) + " x " +
                           std::to_string(scene.rows) + " cells";
        return;
    }
    scene.colours.assign(size_t(scene.columns * scene.rows) * 4, 0);
    placementGrid.show = true;
    placementGrid.rows = scene.rows;
    placementGrid.columns = scene.columns;
    placementGrid.spacing = 1.0f;
    placementGrid.colours = scene.colours.data();
    scene.setupFault.clear();
    sceneKit::note("the cursor of type " + std::to_string(scene.type) + " covers " +
                   std::to_string(scene.columns) + " x " + std::to_string(scene.rows) +
                   " cells from " + std::to_string(scene.originX) + " " +
                   std::to_string(scene.originZ));
}

bool sameColour(const uint8_t* c, uint8_t r, uint8_t g, uint8_t b) {
    return c[0] == r && c[1] == g && c[2] == b;
}

// Colours the grid for the site as it stands, notes its rows (G, g: the border's and the
// inside's passing cells, R, r: failing ones) and checks each cell against the map.
void colourGrid(Preview& p) {
    // The same view for each picture.
    sceneKit::lookAt(kSite, kLookBeyond, kLookAtHeight, kLookFrom);
    p.failed =
        placementPreview(scene.cursor, kLandOnly, 0, 1, 0.0f, nullptr, true, getLocalPlayer());
    if (int(placementGrid.originX) != scene.originX ||
        int(placementGrid.originZ) != scene.originZ) {
        p.wrongCell = "the grid's origin is " + std::to_string(placementGrid.originX) + " " +
                      std::to_string(placementGrid.originZ);
        return;
    }
    std::string rows;
    for (int r = 0; r < scene.rows; ++r) {
        rows += r ? " " : "";
        for (int c = 0; c < scene.columns; ++c) {
            const uint8_t* colour = scene.colours.data() + 4 * (r * scene.columns + c);
            const bool border = r == 0 || c == 0 || r == scene.rows - 1 || c == scene.columns - 1;
            const bool blocked = attributeMap::getCell(scene.originX + c, scene.originZ + r) &
                                 attributeMap::kBlocked;
            const bool red = sameColour(colour, border ? 255 : 128, 0, 0);
            const bool green = sameColour(colour, 0, border ? 255 : 128, 0);
            p.blockedCells += blocked ? 1 : 0;
            p.redCells += red ? 1 : 0;
            p.greenCells += green ? 1 : 0;
            rows += red ? (border ? 'R' : 'r') : green ? (border ? 'G' : 'g') : '?';
            if ((blocked ? !red : !green) && p.wrongCell.empty())
                p.wrongCell = "cell " + std::to_string(c) + ", " + std::to_string(r) + " is " +
                              (red     ? "red"
                               : green ? "green"
                                       : "neither") +
                              " on a " + (blocked ? "blocked" : "free") + " cell";
        }
    }
    sceneKit::note(std::to_string(p.failed) + " cells fail: " + rows);
}

void placeBlocker() {
    markBuildingSite(scene.type, kBlockerAt, true);
    scene.blockerMarked = true;
    sceneKit::note("a structure takes part of the site");
}

// Empty when a preview is coloured as the map says, else how it is not.
std::string previewFault(const char* which, const Preview& p, bool anyBlocked) {
    if (p.failed < 0)
        return std::string("the ") + which + " site was never previewed";
    if (!p.wrongCell.empty())
        return std::string("the ") + which + " site: " + p.wrongCell;
    if (p.failed != p.blockedCells || p.redCells != p.blockedCells)
        return std::string("the ") + which + " site: " + std::to_string(p.failed) +
               " cells fail and " + std::to_string(p.redCells) + " are red, where " +
               std::to_string(p.blockedCells) + " are blocked";
    if (anyBlocked != (p.blockedCells > 0))
        return std::string("the ") + which + " site has " + std::to_string(p.blockedCells) +
               " blocked cells";
    if (p.greenCells == 0)
        return std::string("the ") + which + " site has no free cell";
    return "";
}

std::string stepsFaultText = "the level never ended";

// The two screenshots side by side: the free site on the left.
std::string sideBySide(dx8golden::Picture& out) {
    dx8golden::Picture left, right;
    if (std::string why = sceneKit::readPicture(scene.free.pictureFile, left); !why.empty())
        return why;
    if (std::string why = sceneKit::readPicture(scene.blocked.pictureFile, right); !why.empty())
        return why;
    if (left.width != right.width || left.height != right.height)
        return "the two screenshots differ in size";
    out.width = left.width * 2;
    out.height = left.height;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < left.width; ++x) {
            out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = left.at(x, y);
            out.pixels[size_t(y) * size_t(out.width) + size_t(x + left.width)] = right.at(x, y);
        }
    return "";
}

} // namespace

namespace previewScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(
        kEarliestStart, true,
        [] {
            make();
            if (scene.setupFault.empty())
                colourGrid(scene.free);
        },
        scene.setupFault);
    if (frame < 0)
        return;
    const int32_t f = frame - start.startFrame();
    if (f == kFirstPicture)
        scene.free.pictureFile = sceneKit::askForPicture();
    if (f == kBlockerFrame) {
        placeBlocker();
        colourGrid(scene.blocked);
    }
    if (f == kSecondPicture)
        scene.blocked.pictureFile = sceneKit::askForPicture();
}

void end() {
    if (!start.endingNow())
        return;
    stepsFaultText = scene.setupFault;
    if (stepsFaultText.empty())
        stepsFaultText = previewFault("free", scene.free, false);
    if (stepsFaultText.empty())
        stepsFaultText = previewFault("blocked", scene.blocked, true);
    placementGrid = placementGridState();
    if (scene.cursor && the3dEngine)
        the3dEngine->freeModel(scene.cursor, 0);
    scene.cursor = nullptr;
    if (scene.blockerMarked)
        markBuildingSite(scene.type, kBlockerAt, false);
    scene.blockerMarked = false;
}

std::string fault(const char* pictureCopy) {
    if (!stepsFaultText.empty())
        return stepsFaultText;
    if (scene.free.pictureFile.empty() || scene.blocked.pictureFile.empty())
        return "the screenshots of the previews were not both asked for";
    dx8golden::Picture picture;
    if (std::string why = sideBySide(picture); !why.empty())
        return why;
    const std::string why =
        sceneKit::matchGolden(picture, pictureCopy, kPictureName, kPictureTolerance);
    return why.empty() ? "" : "the placement preview: " + why;
}

} // namespace previewScene
