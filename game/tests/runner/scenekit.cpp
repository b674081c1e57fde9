// What the runner's scenes share (scenekit.h).
#include "scenekit.h"

#include "oxcamera.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "syspath.h"
#include "tests/support/journal.h"
#include "testvehicle.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxmovie.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "oxlockstep.h"

namespace sceneKit {

void note(const std::string& what) {
    jxtest::note("frame " + std::to_string(gameClock.getFrameCount()) + ": " + what);
}

void settleRoutes() {
    if (!theObjectHandler)
        return;
    const bool networked = isNetworkGame();
    // One deadline covers the whole walk, not each route: once the 30 seconds are used up, the
    // remaining routes are passed without waiting and the method returns normally.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next) {
        // Objects that are no sob, and units without a path, leave the route null and are skipped.
        auto* unit = dynamic_cast<sob*>(e->object);
        apath* route = unit ? unit->path : nullptr;
        const auto settled = [&] {
            return networked ? (route->status.load() & apath::kDone) != 0 : route->isReady();
        };
        while (route && !settled() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void noteUnit(const char* scene, const char* what, commandObj* unit) {
    char line[256];
    // %a writes the floats in hexadecimal without rounding, so two records differ as soon as one
    // bit of a health or position does.
    std::snprintf(line, sizeof line, "%s: %s %d %s health %a at %a %a %a cargo %d", scene, what,
                  int(unit->handleRecord.handle), commandObj::getStateName(unit->state),
                  double(unit->health), double(unit->position.x), double(unit->position.y),
                  double(unit->position.z), unit->getCargoCount());
    note(line);
}

bool isWater(int x, int z) {
    const int side = attributeMap::getSide();
    // The bounds must be checked before either map is asked about the cell.
    if (!attributeMap::cells || x < 0 || z < 0 || x >= side || z >= side)
        return false;
    return (the3dEngine && the3dEngine->isWaterCell(x, z)) ||
           (attributeMap::getCell(x, z) & attributeMap::kWater) != 0;
}

commandObj* liveObject(int32_t handle) {
    return handle ? obj_index_list::getObject(handle) : nullptr;
}

std::string firstUnseen(std::initializer_list<Step> steps) {
    // The order of the list decides the verdict: when several steps are missing, the earliest one
    // is named.
    for (const Step& step : steps)
        if (!step.seen)
            return step.fault;
    return "";
}

void skipIntro(int32_t frame, int32_t from) {
    if (frame >= from && isTrackingCamRunning() && the3dEngine && the3dEngine->movie)
        the3dEngine->movie->setMode(oxANIMATOR_FINISHED);
}

player* enemyOf(const player* local) {
    // Slot 0 is left out, and a null local player ends the loop before isFriendOf is called on it.
    for (int32_t slot = 1; local && slot < player::kPlayers; ++slot)
        if (player* p = cJxGamePlayers::getPlayer(slot); p && p != local && !local->isFriendOf(p))
            return p;
    return nullptr;
}

objpos landCorner(const player* local) {
    // The start value lies beyond every sampled point, so it is returned unchanged when the player
    // owns none of them.
    objpos corner(1e9f, 0.0f, 1e9f);
    for (float x = 0.5f; x < 256.0f; x += 2.0f)
        for (float z = 0.5f; z < 256.0f; z += 2.0f)
            if (territory::isPositionOwnedBy(objpos(x, 0.0f, z), local)) {
                // The two minima are taken separately, so the corner need not be an owned point:
                // owning (10.5, 40.5) and (20.5, 30.5) gives (10.5, 30.5).
                corner.x = std::min(corner.x, x);
                corner.z = std::min(corner.z, z);
            }
    return corner;
}

void Loans::giveBackAll() {
    // Last first matters when a value is lent twice: 5 lent as 7, then as 9, goes back to 7 and
    // then to 5. The undo steps hold references, so the lent values must still exist here.
    while (!giveBack.empty()) {
        giveBack.back()();
        giveBack.pop_back();
    }
}

namespace {

// A combat component of the real class in place of the shared inert one (attaching gives it the
// type's weapon), so that the vehicle can take an attack order.
void armWithRealCombat(testVehicle& v) {
    // The inert component is shared between objects, so only one of the vehicle's own may be
    // deleted.
    if (v.combat != getDummyCombat())
        delete v.combat;
    v.combat = nullptr;
    (new ::combat())->attachTo(&v);
}

} // namespace

std::unique_ptr<testVehicle> vehicleAt(player* owner, int32_t type, const objpos& at, bool armed,
                                       float speed) {
    auto v = std::make_unique<testVehicle>(owner, type, speed);
    if (armed)
        armWithRealCombat(*v);
    v->placeAt(at);
    // The spatial grid, which the searches read, learns the new place.
    if (theObjectMap && v->mapEntry.cell)
        theObjectMap->move(v.get());
    // The store gets a plain pointer while the returned unique_ptr keeps ownership, so the caller
    // decides how long the vehicle lives.
    owner->storeObject(v.get());
    return v;
}

void lookAt(const objpos& place, float beyond, float height, float distance) {
    camera* view =
        the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
    if (!view)
        return;
    // The zoom is relative: from the farthest to the distance.
    view->zoom(camera::kMaxDistance);
    view->zoom(distance - camera::kMaxDistance);
    // This sets the look-at point outright and the lift below is added to it, so it has to come
    // first.
    view->setLookAt(place.x, 0.0f, place.z + beyond);
    // The look-at point is put on the map's floor: the view is lifted by the ground's height at
    // the place and the height asked for.
    const oxCVector3d lift(0.0f, the3dEngine->getGroundHeight(place.x, place.z) + height, 0.0f);
    view->getLookAtNode()->setTranslation(lift, OX_TRANSFORM_ADD);
    // Both nodes move by the same lift, which keeps the viewing angle and the distance set by the
    // zoom.
    view->getCameraNode()->setTranslation(lift, OX_TRANSFORM_ADD);
    view->keepAboveGround();
    view->select();
}

namespace {
// Counts requests, whether or not a file was saved or read afterwards.
int32_t askedPictures = 0;
}

std::string askForPicture() {
    char name[32];
    // The name is worked out before the file exists, from the game's current screenshot number, of
    // which the last three digits count: 1234 gives Jx_234. Nothing here advances that number.
    std::snprintf(name, sizeof name, "c:\\Jx_%03d.tga", int(screenshotNumber % 1000));
    screenshotCount = 1;
    ++askedPictures;
    return name;
}

int32_t picturesAsked() {
    return askedPictures;
}

std::string readPicture(const std::string& file, dx8golden::Picture& out) {
    std::string path;
    if (!sys::mapPath(file.c_str(), sys::PathUse::Read, path) || !dx8golden::loadTga(path, &out))
        return "the screenshot " + file + " cannot be read";
    return "";
}

dx8golden::Picture cutPicture(const dx8golden::Picture& whole, int x, int y, int width,
                              int height) {
    dx8golden::Picture rect;
    // The corner is clamped first, then the size to what is left: in a picture 640 wide, x 600
    // with width 100 gives 40 columns, and x 700 gives an empty picture.
    x = std::max(0, std::min(x, whole.width));
    y = std::max(0, std::min(y, whole.height));
    rect.width = std::max(0, std::min(width, whole.width - x));
    rect.height = std::max(0, std::min(height, whole.height - y));
    for (int row = 0; row < rect.height; ++row)
        for (int column = 0; column < rect.width; ++column)
            rect.pixels.push_back(whole.at(x + column, y + row));
    return rect;
}

std::string matchGolden(const dx8golden::Picture& picture, const char* copy, const char* name,
                        dx8golden::Tolerance tolerance) {
    // The copy is written before the comparison, so a picture that does not match is still there
    // to look at.
    if (copy && !dx8golden::savePng(copy, picture))
        return std::string("cannot write ") + copy;
    const testing::AssertionResult same = dx8golden::matchesGolden(
        picture, std::string(JX_SOURCE_DIR) + "/game/tests/runner/golden", name, tolerance);
    return same ? "" : same.message();
}

bool readNumber(const char* text, int32_t low, int32_t high, int32_t& out) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Text without digits leaves end at its start, and "12x" leaves it at the x; both are refused.
    if (end == text || *end != '\0' || n < low || n > high)
        return false;
    out = int32_t(n);
    return true;
}

std::vector<player*> computerPlayers() {
    std::vector<player*> out;
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i)
        if (player* p = cJxGamePlayers::getPlayer(i);
            p && p->isComputer() && p->getBoltOns() && p->getResourceManager())
            out.push_back(p);
    return out;
}

std::string pictureFault(const std::string& file, const char* copy, const char* name,
                         dx8golden::Tolerance tolerance, const std::string& what) {
    if (file.empty())
        return "no screenshot of " + what + " was asked for";
    dx8golden::Picture picture;
    if (std::string why = readPicture(file, picture); !why.empty())
        return why;
    const std::string why = matchGolden(picture, copy, name, tolerance);
    return why.empty() ? "" : "the picture of " + what + ": " + why;
}

int32_t Start::playFrame(int32_t earliest, bool waitForCamera, const std::function<void()>& make,
                         const std::string& setupFault) {
    if (!asked || over)
        return -1;
    const int32_t frame = gameClock.getFrameCount();
    // The gate takes the frame even while the scene still waits to be made, so lastFrame() moves
    // on before startFrame() is set.
    if (!gate.next(frame))
        return -1;
    if (!built) {
        if (frame >= earliest && !(waitForCamera && isCameraScripted())) {
            // Marked before make runs, so make can already use startFrame() and a failed set-up is
            // not tried again.
            built = true;
            madeIn = frame;
            make();
        }
        // The making frame is never played. With earliest 8 and a camera script running through
        // frame 11, make runs in frame 12 and the first frame returned is 13, one after
        // startFrame().
        return -1;
    }
    return setupFault.empty() ? frame : -1;
}

bool Start::endingNow() {
    if (!asked || over)
        return false;
    // Set even when the scene was never made, so a caller's clean-up must cope with things that do
    // not exist yet.
    over = true;
    return true;
}

void deleteLive(int32_t handle) {
    if (commandObj* object = liveObject(handle); object && theObjectHandler)
        theObjectHandler->deleteObject(object);
}

void deleteLive(const std::vector<int32_t>& handles) {
    // Each handle is looked up only at its turn, so an object that went with an earlier deletion
    // is skipped.
    for (int32_t handle : handles)
        deleteLive(handle);
}

std::string copyName(const std::string& copy, const char* suffix) {
    std::string name = copy;
    const size_t dot = name.rfind('.');
    // A dot followed by a slash belongs to a directory, not an extension: with suffix "_2",
    // "out/a.png" becomes "out/a_2.png", but "out.d/a" becomes "out.d/a_2".
    name.insert(dot == std::string::npos || name.find('/', dot) != std::string::npos ? name.size()
                                                                                     : dot,
                suffix);
    return name;
}

std::string sceneFault(const std::string& stepsFault, const std::string& file, const char* copy,
                       const char* name, dx8golden::Tolerance tolerance, const std::string& what) {
    // A fault in the steps comes first; the screenshot is then neither read nor copied.
    if (!stepsFault.empty())
        return stepsFault;
    return pictureFault(file, copy, name, tolerance, what);
}

} // namespace sceneKit
