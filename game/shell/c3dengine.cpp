// C3dEngine: construction, the engine's start (device, context, window and viewports, scene and
// database, callbacks), the search-path lists, the scene clean-up and the teardown.
#include "shell/c3dengine.h"
#include "shell/languagewords.h"

#include "audio/soundsystem.h"
#include "buildings/effectcleanup.h"
#include "buildings/trails.h"
#include "gui/gameoptions.h"
#include "ingame/pathmarkers.h"
#include "oxanimator.h"
#include "oxcoreerror.h"
#include "oxfile.h"
#include "oxgeom.h"
#include "oxnode.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxviewport.h"
#include "players/arclines.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/jx.h"
#include "shell/levelscene.h"
#include "shell/trace.h"
#include "units/const_rob.h"
#include "world/fogofwar.h"
#include "world/objectmap.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

// The campaign folders of all the languages are listed here, so this list does not depend on the
// language setting, unlike the game's paths.
constexpr const char* kFrontEndPaths[] = {
    "..\\Symbols",
    "..\\savegames",
    "..\\sfx",
    "..\\GfxData\\Gui\\Fonts",
    "..\\GfxData\\Gui\\Images",
    "..\\WorldData\\Demo\\Campain",
    "..\\WorldData\\Demo\\Campain\\eng",
    "..\\WorldData\\Demo\\Campain\\fre",
    "..\\WorldData\\Demo\\Campain\\ger",
    "..\\WorldData\\Demo\\Campain\\spa",
    "..\\WorldData\\Demo\\Campain\\ita",
    "..\\WorldData\\Demo\\Campain\\pol",
    "..\\WorldData\\User",
    "..\\GfxData\\Gui\\statusbar",
    "..\\GfxData\\Gui\\statusbar\\textures",
    "..\\GfxData\\Gui\\newpanel\\",
    "..\\GfxData\\Gui\\newpanel\\models",
    "..\\GfxData\\Gui\\newpanel\\textures",
};

constexpr const char* kGamePaths[] = {
    "..\\sfx",
    "..\\Symbols",
    "..\\GfxData\\Common\\oxModels",
    "..\\GfxData\\Common\\oxTexture",
    "..\\GfxData\\Fx\\newFx",
    "..\\GfxData\\Race(A)\\Units\\Exp",
    "..\\GfxData\\Fx\\oxModels",
    "..\\GfxData\\Fx\\oxTexture",
    "..\\GfxData\\Race(A)\\Exp",
    "..\\GfxData\\Race(A)\\Buildings\\Ancillary",
    "..\\GfxData\\Race(A)\\Buildings\\Defensive",
    "..\\GfxData\\Race(A)\\Buildings\\Factory",
    "..\\GfxData\\Race(A)\\Units\\Air",
    "..\\GfxData\\Race(A)\\Units\\Ground",
    "..\\GfxData\\Race(A)\\Units\\Sea",
    "..\\GfxData\\Race(A)\\Units\\Robots",
    "..\\GfxData\\Race(A)\\Weapons",
    "..\\GfxData\\Race(A)\\Buildings\\Burntbuildings",
    "..\\GfxData\\Race(A)\\Units\\Burntunits",
    "..\\WorldData\\User",
    "..\\GfxData\\Race(A)\\oxTexture\\WorldA",
    "..\\WorldData\\Demo\\oxModels",
    "..\\WorldData\\Demo\\oxTexture",
};

// Kept apart from kGamePaths because setGameSearchPaths adds it last, after the folders that
// depend on the language.
constexpr const char* kGameGuiPaths[] = {
    "..\\GfxData\\Fx\\oxModels",
    "..\\GfxData\\Fx\\oxTexture",
    "..\\GfxData\\Gui\\Fonts",
    "..\\GfxData\\Gui\\Images",
    "..\\GfxData\\Gui\\MiniMaps",
    "..\\GfxData\\Gui\\NewPanel",
    "..\\GfxData\\Gui\\statusbar",
    "..\\GfxData\\Gui\\statusbar\\textures",
    "..\\GfxData\\Gui\\newpanel\\",
    "..\\GfxData\\Gui\\newpanel\\models",
    "..\\GfxData\\Gui\\newpanel\\textures",
};

// There is no Polish wave folder: Polish takes the Italian one.
constexpr const char* kWaveSuffixes[] = {"-eng", "-fre", "-ger", "-spa", "-ita", "-ita"};

// Appends in table order to the paths already set; callers that want a fresh list call
// oxCFile::resetPaths first.
void addPaths(const char* const* paths, size_t count) {
    for (size_t i = 0; i < count; ++i)
        oxCFile::addPath(paths[i]);
}

} // namespace

// The result is always 0 to 5, a valid index into kWaveSuffixes. Missing settings and values
// outside the range fall back to 0: a setting of 6 or -1 gives 0, while 5 stays 5.
int folderLanguage() {
    const gameOptions* settings = cJx::getSettings();
    const int language = settings ? settings->getLanguage() : 0;
    return language >= 1 && language <= 5 ? language : 0;
}

// Takes any number, since it applies the same fallback to 0 itself and so cannot read outside the
// word table.
const char* folderLanguageWord(int language) {
    return kLanguageWords[language >= 1 && language <= 5 ? language : 0];
}

// The paths are set here already, so files can be found before init is called. The splash callback
// is shared by all scenes rather than held by this one, which is why the destructor has to take it
// back.
C3dEngine::C3dEngine() {
    setFrontEndSearchPaths();
    oxCScene::setSplashCallback(nodeCallback::onSplash);
}

// Whatever hangs in the scene or points into it goes first, then the database and the scene, and
// the context and device last. The null tests let this run on an engine whose init was never
// called or stopped half way.
C3dEngine::~C3dEngine() {
    oxCScene::setSplashCallback(nullptr);
    releaseMovieSounds();
    // The level's camera list goes with the engine (a level may still be loaded).
    delete cameraList;
    cameraList = nullptr;
    delete leaderView;
    leaderView = nullptr;
    movie = nullptr;
    movieNode = nullptr;
    // The marker paths hang in the scene: they go with it, not after it.
    clearPathMarkers();
    // The database was initialised with the scene and the context, so it is emptied while both
    // still exist.
    database.clear();
    if (scene) {
        scene->clear();
        delete scene;
        scene = nullptr;
    }
    delete script;
    script = nullptr;
    if (device) {
        // The device made the context, so the context is destroyed through it, with the same
        // driver index, before the device itself goes. The context member is only set to null
        // afterwards.
        device->destroyContext(driverIndex);
        oxCRenderDevice::destroyDevice(device);
        device = nullptr;
    }
    context = nullptr;
    oxCFile::resetPaths();
}

// Returns false at the first step that fails and undoes nothing: a device or context already made
// stays in its member until the destructor releases it. The scene, script and database are set up
// only after the window and both viewports exist.
bool C3dEngine::init(void* window, int width, int height) {
    // Installed before the device is created, so that errors reported while it starts up reach the
    // trace as well.
    oxSetCoreErrorCallback(traceCallback);
    oxSetGeomErrorCallback(traceCallback);
    setFrontEndSearchPaths();

    device = oxCRenderDevice::createDevice();
    if (!device || device->getNumDrivers() == 0) {
        trace("No drivers found");
        return false;
    }
    driverIndex = 0;
    context = device->createContext(driverIndex);
    if (!context)
        return false;
    trace("Context created");

    context->setErrorCallback(traceCallback);
    const gameOptions* settings = cJx::getSettings();
    // The adapter must be chosen before the context is opened on it; without settings it is
    // adapter 0.
    context->selectAdapter(settings ? settings->getAdapterIndex() : 0);
    if (!context->open(window, width, height, 3, true, 640, 480)) {
        trace("Couldn't open screen");
        return false;
    }
    context->setGamma(0.8f);
    context->setFogMode(1);

    window2d = context->createWindow(oxCName("WINDOW2d"));
    if (!window2d)
        return false;
    window2d->setPosition(0, 0, true);
    window2d->setSize(width, height, true);
    // Both names stand for one window, so a change of position or size through either affects the
    // 2-D and the 3-D viewport alike.
    window3d = window2d;
    viewport2d = context->createViewport(oxCName("VIEWPORT2d"));
    if (!viewport2d)
        return false;
    viewport2d->setWindow(window2d);
    viewport3d = context->createViewport(oxCName("VIEWPORT3d"));
    if (!viewport3d)
        return false;
    viewport3d->setWindow(window3d);

    leaderView = new cam_map(0, 0, 2, 2, nullptr, nullptr, true, false);
    script = new oxCScript;
    scene = new oxCScene;
    // The database keeps working with this scene, so the scene has to be made first; cleanScene
    // therefore empties the scene object and does not replace it.
    database.initialize(scene, context);

    oxCNode::setRenderInfoCallback(nodeCallback::onRenderInfo);
    oxCAnimator::setCallback(nodeCallback::onAnimatorEvent);

    // An id of 0 and a null parking node mark a slot whose model is not loaded yet.
    for (int i = 0; i < kModelSlots; ++i) {
        modelIds[i] = 0;
        parkingNodes[i] = nullptr;
    }
    map = nullptr;
    return true;
}

// Empties the engine of a level but keeps the device, context, windows, viewports, script and the
// scene object, so another level can be loaded without a new init. Helpers that hold nodes or
// textures let go of them before the database and the scene are cleared.
void C3dEngine::cleanScene() {
    trace("3dEngine->cleanScene()");
    // The robots' building preview hangs in the scene that goes now.
    constRob::releasePlacementGhost();
    resetTrailTextures();
    nodeCallback::forgetAll();

    releaseFinishedMovieSounds();

    resetEffectVisuals();
    clearArcLines();

    delete cameraList;
    cameraList = nullptr;
    delete theFogOfWar;
    theFogOfWar = nullptr;
    delete theObjectMap;
    theObjectMap = nullptr;

    clearPathMarkers();
    // init does not install this callback, so a level that wants collisions reported has to set it
    // again after each clean-up.
    oxCNode::setCollisionCallback(nullptr);

    database.clear();
    if (scene) {
        scene->clear();
        for (oxCNode*& n : parkingNodes)
            n = nullptr;
    }
    // Only the counts are reset: the rings forget their nodes without freeing them, as the scene
    // has been cleared by now.
    for (oxCList<oxCNode*>& ring : effectRings)
        ring.count = 0;
    // The map, the movie and its node are forgotten here, not deleted.
    map = nullptr;
    movie = nullptr;
    movieNode = nullptr;
}

// Replaces the whole list instead of adding to it, so calling it from both the constructor and
// init leaves no path twice.
void C3dEngine::setFrontEndSearchPaths() {
    oxCFile::resetPaths();
    addPaths(kFrontEndPaths, std::size(kFrontEndPaths));
}

// Replaces the front end's list with, in this order, the common game folders, the campaign folder,
// the computer voices, the wave folder and the GUI folders. The language is read at the time of
// the call, so a later change of language takes effect only when this runs again.
void C3dEngine::setGameSearchPaths() {
    oxCFile::resetPaths();
    addPaths(kGamePaths, std::size(kGamePaths));
    addCampaignPath(true);
    const int language = folderLanguage();
    char path[128];
    for (const char* kind : {"ingame", "mission", "popups"}) {
        std::snprintf(path, sizeof path, "..\\sfx\\Generic\\wav\\%s\\computer\\%s",
                      kLanguageWords[language], kind);
        oxCFile::addPath(path);
    }
    // Language 2 gives "..\WorldData\Demo\Wav-ger"; language 5 gives "..\WorldData\Demo\Wav-ita".
    std::snprintf(path, sizeof path, "..\\WorldData\\Demo\\Wav%s", kWaveSuffixes[language]);
    oxCFile::addPath(path);
    addPaths(kGameGuiPaths, std::size(kGameGuiPaths));
}

// Adds one folder to the current list without resetting it. With withLanguage false the word of
// language 0 is used, whatever the settings say.
void C3dEngine::addCampaignPath(bool withLanguage) {
    char path[128];
    std::snprintf(path, sizeof path, "..\\WorldData\\Demo\\Campain\\%s",
                  kLanguageWords[withLanguage ? folderLanguage() : 0]);
    oxCFile::addPath(path);
}

void C3dEngine::debugNode(oxCNode*) {}

void C3dEngine::debugPoint(const objpos&) {}

int C3dEngine::loadScript(const char*) {
    oxCScript discarded;
    return 0;
}

// Returns the caller's own vector, so the call can stand directly as an argument; the reference is
// valid only as long as that vector lives.
oxCVector3d& C3dEngine::toVector3d(oxCVector3d& out, float x, float y, float z) {
    out = oxCVector3d(x, y, z);
    return out;
}
