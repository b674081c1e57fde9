// The runner's effects scene: a bunker set alight beside the level's creatures, its fire model at
// its fire node and its range rings round it, two tanks' death exploders, the creatures roaming
// with their bodies, and the picture of it all.
#include "effectscene.h"

#include "buildings/alife.h"
#include "buildings/bunker.h"
#include "buildings/effectmodels.h"
#include "buildings/objburn.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include "oxmovie.h"
#include "oxnode.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kEarliestStart = 8;
constexpr int32_t kIntroSkipFrame = 10;
// The level's two dinosaurs ("alife00_02") spawn about this point of the south-western land.
const objpos kCreatureHome(30.0f, 0.0f, 90.0f);
// The bunker a few steps from the creatures' home, the tanks on either side of it.
const objpos kBunkerAt(35.5f, 0.0f, 85.5f);
const objpos kTankAt[] = {objpos(39.5f, 0.0f, 88.5f), objpos(31.5f, 0.0f, 81.5f)};
constexpr int32_t kLightTank = 11;
// What the level gives each player: a teleporter, a bunker, a defence tower, a force generator,
// a radar and a comms tower.
constexpr int32_t kPlayersOwn[] = {44, 46, 40, 49, 32, 64};
// The frames (of the scene) the tanks are killed at, and how long the bunker is heated.
constexpr int32_t kKillFrames[] = {4, 10};
constexpr int32_t kHeatFrames = 40;
constexpr int kHeat = 100;
// The creatures watched: those within this distance of their home at the start.
constexpr float kNearHome = 15.0f;
// A creature has roamed once it stands this far from where it began.
constexpr float kRoamed = 0.3f;
// A ring model stands on its circle to within this (the height aside).
constexpr float kOnCircle = 0.01f;
constexpr int32_t kPictureAfterView = 16;
constexpr float kLookFrom = 16.0f;
constexpr const char* kPictureName = "effects_frame";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

struct Watched {
    qALife* creature;
    objpos start;
};

struct Steps {
    int32_t burning = -1;
    int32_t fireAtNode = -1;
    int32_t hurtByFire = -1;
    int32_t ringsPlaced = -1;
    int32_t explodersFlying = -1;
    int32_t killed = 0;
    int32_t bodies = 0;
    int32_t roamed = 0;
};

struct Scene {
    int32_t viewFrame = -1;
    int32_t bunkerHandle = 0;
    int32_t tankHandles[2] = {0, 0};
    int32_t explodersAtStart = 0;
    float healthAtFire = 0.0f;
    std::vector<Watched> creatures;
    std::string pictureFile;
    Steps steps;
    std::string setupFault = "the scene was never made";
};

Scene scene;

std::string place(const objpos& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", double(p.x), double(p.z));
    return text;
}

void note(int32_t f, const std::string& what) {
    sceneKit::note("effects frame " + std::to_string(f) + ": " + what);
}

float flatDistance(const objpos& a, const objpos& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

commandObj* liveObject(int32_t handle) {
    return handle ? obj_index_list::getObject(handle) : nullptr;
}

void make() {
    player* local = getLocalPlayer();
    if (!local) {
        scene.setupFault = "the scene has no local player";
        return;
    }
    // The level's own buildings of each player (in the live-object list): its teleporter, the
    // two garrisons, its force generator, radar and comms tower.
    int32_t made[5][std::size(kPlayersOwn)] = {};
    int32_t cursor = 0;
    while (commandObj* o = obj_index_list::iterator::next(cursor)) {
        const int32_t number = o->owner ? o->owner->getPlayerNumber() : 0;
        for (size_t k = 0; k < std::size(kPlayersOwn); ++k)
            if (number >= 1 && number <= 4 && o->objType == kPlayersOwn[k])
                ++made[number][k];
        if (cursor == 0)
            break;
    }
    for (int32_t number = 1; number <= 4; ++number)
        for (size_t k = 0; k < std::size(kPlayersOwn); ++k)
            if (made[number][k] != 1) {
                scene.setupFault = "player " + std::to_string(number) + " has " +
                                   std::to_string(made[number][k]) + " of type " +
                                   std::to_string(kPlayersOwn[k]) + ", not one";
                return;
            }
    note(0, "every player has its teleporter, bunker, defence tower, force generator, radar and "
            "comms tower");
    auto* shelter = dynamic_cast<bunker*>(local->makeObject(bunker::kType, kBunkerAt, 0, 1, 0, 1));
    if (!shelter || !shelter->node) {
        scene.setupFault = "no bunker with a model was made";
        return;
    }
    scene.bunkerHandle = shelter->handleRecord.handle;
    // Selected, it shows its ranges in rings round it.
    shelter->add_select(-1);
    for (int i = 0; i < 2; ++i) {
        commandObj* tank = local->makeObject(kLightTank, kTankAt[i], 0, 1, 0, 1);
        if (!tank) {
            scene.setupFault = "no tank was made";
            return;
        }
        scene.tankHandles[i] = tank->handleRecord.handle;
    }
    for (int32_t i = 0; i < qALife::count(); ++i) {
        qALife* c = qALife::at(i);
        if (c && flatDistance(c->home, kCreatureHome) < kNearHome)
            scene.creatures.push_back({c, c->position});
    }
    if (scene.creatures.empty()) {
        scene.setupFault = "the level has no creatures about " + place(kCreatureHome);
        return;
    }
    scene.explodersAtStart = explodersInFlight().count;
    scene.setupFault.clear();
    note(0, "a bunker at " + place(kBunkerAt) + ", two tanks beside it, " +
                std::to_string(scene.creatures.size()) + " creatures about " +
                place(kCreatureHome));
    for (const Watched& w : scene.creatures) {
        const bool body = w.creature->node && w.creature->node->getNodeType() == OX_NODE_TYPE_MORPH;
        scene.steps.bodies += body;
        note(0, "creature of kind " + std::to_string(w.creature->kind) + " at " + place(w.start) +
                    (body ? " with its body" : " without a body"));
    }
}

void watchFire(int32_t f, bunker& shelter) {
    Steps& s = scene.steps;
    if (f < kHeatFrames)
        shelter.setOnFire(kHeat);
    objburn* burn = shelter.burn;
    if (!burn || !burn->isBurning())
        return;
    if (s.burning < 0) {
        s.burning = f;
        scene.healthAtFire = shelter.health;
        note(f, "the bunker burns");
    }
    oxCNode* fire = burn->getFireModel();
    oxCNode* anchor = burn->getAnchor();
    if (s.fireAtNode < 0 && fire && anchor && anchor != shelter.node &&
        !fire->getOption(OX_NODE_HIDDEN)) {
        const oxCVector3d at = fire->getTranslation();
        const oxCVector3d node = anchor->getGlobalCentre(false);
        if (std::fabs(at.x - node.x) < 1e-3f && std::fabs(at.z - node.z) < 1e-3f) {
            s.fireAtNode = f;
            note(f, "its fire model stands at its fire node");
        }
    }
    if (s.hurtByFire < 0 && shelter.health < scene.healthAtFire) {
        s.hurtByFire = f;
        note(f, "the fire hurts the bunker");
    }
}

// The selection's rings round the bunker: each shown ring's models all on one circle about
// it, the first at the bunker's sight; a ring of radius 0 is hidden whole.
bool ringsRound(const bunker& shelter) {
    const oxCVector3d c = shelter.node->getPosition();
    const float sight = shelter.info ? shelter.info->visibleRange : 0.0f;
    for (int ring = 0; ring < 3; ++ring) {
        const oxCList<oxCNode*>& models = rangeRing(0, ring);
        if (models.count == 0)
            return false;
        float radius = ring == 0 ? sight : -1.0f;
        int shown = 0;
        for (int i = 0; i < models.count; ++i) {
            if (models[i]->getOption(OX_NODE_HIDDEN))
                continue;
            ++shown;
            const oxCVector3d at = models[i]->getTranslation();
            const float d = std::hypot(at.x - c.x, at.z - c.z);
            if (radius < 0.0f)
                radius = d;
            if (std::fabs(d - radius) > kOnCircle)
                return false;
        }
        if (shown != 0 && shown != models.count)
            return false;
        if (ring == 0 && shown == 0)
            return false;
    }
    return true;
}

void watchRings(int32_t f, const bunker& shelter) {
    if (scene.steps.ringsPlaced < 0 && ringsRound(shelter)) {
        scene.steps.ringsPlaced = f;
        note(f, "the bunker's range rings circle it");
    }
}

void watchTanks(int32_t f) {
    for (int i = 0; i < 2; ++i) {
        commandObj* tank = liveObject(scene.tankHandles[i]);
        if (f == kKillFrames[i] && tank) {
            tank->kill(0);
            ++scene.steps.killed;
            note(f, "the tank at " + place(kTankAt[i]) + " is killed");
        } else if (f > kKillFrames[i] && !tank && scene.tankHandles[i]) {
            scene.tankHandles[i] = 0;
            note(f, "the tank at " + place(kTankAt[i]) + " is gone, " +
                        std::to_string(explodersInFlight().count - scene.explodersAtStart) +
                        " exploders flying");
        }
    }
    const int32_t flying = explodersInFlight().count - scene.explodersAtStart;
    if (scene.steps.explodersFlying < 0 && flying >= 2) {
        scene.steps.explodersFlying = f;
        note(f, "both tanks' death exploders fly");
    }
}

std::string stepsFault() {
    const Steps& s = scene.steps;
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (s.bodies != int32_t(scene.creatures.size()))
        return "a creature near the bunker has no body";
    if (s.burning < 0)
        return "the bunker never burned";
    if (s.fireAtNode < 0)
        return "the bunker's fire model never stood at its fire node";
    if (s.hurtByFire < 0)
        return "the fire never hurt the bunker";
    if (s.ringsPlaced < 0)
        return "the bunker's range rings never circled it";
    if (s.killed != 2 || s.explodersFlying < 0)
        return "the tanks' death exploders never flew";
    if (s.roamed != int32_t(scene.creatures.size()))
        return "a creature stood still";
    return "";
}

std::string stepsFaultText = "the level never ended";

} // namespace

namespace effectScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kEarliestStart, false, make, scene.setupFault);
    if (frame < 0)
        return;
    // The intro flight is ended early (without a key event), so that the view turns to the
    // bunker while it burns.
    if (frame >= kIntroSkipFrame && isTrackingCamRunning() && the3dEngine && the3dEngine->movie)
        the3dEngine->movie->setMode(oxANIMATOR_FINISHED);
    const int32_t f = frame - start.startFrame();
    auto* shelter = dynamic_cast<bunker*>(liveObject(scene.bunkerHandle));
    if (!shelter) {
        scene.setupFault = "the bunker went before the scene ended";
        return;
    }
    watchFire(f, *shelter);
    watchRings(f, *shelter);
    watchTanks(f);
    if (scene.viewFrame < 0 && !isCameraScripted()) {
        scene.viewFrame = frame;
        sceneKit::lookAt(kBunkerAt, 0.0f, 0.0f, kLookFrom);
        note(f, "the view turns to the bunker");
    }
    if (scene.viewFrame >= 0 && frame - scene.viewFrame >= kPictureAfterView &&
        scene.pictureFile.empty()) {
        scene.pictureFile = sceneKit::askForPicture();
        note(f, "the picture is asked for");
    }
}

void end() {
    if (!start.endingNow())
        return;
    const int32_t f = start.lastFrame() - start.startFrame();
    for (const Watched& w : scene.creatures) {
        // The creatures are the level's; one the list has let go of counts as still.
        bool listed = false;
        for (int32_t i = 0; i < qALife::count() && !listed; ++i)
            listed = qALife::at(i) == w.creature;
        const bool moved = listed && flatDistance(w.creature->position, w.start) >= kRoamed;
        scene.steps.roamed += moved;
        note(f, "creature " + std::string(moved ? "roamed to " + place(w.creature->position)
                                                : "stood still"));
    }
    stepsFaultText = stepsFault();
    scene.creatures.clear();
}

std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the burning bunker");
}

} // namespace effectScene
