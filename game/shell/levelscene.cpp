// Level scene loading: the base and level scenes, the intro movie with its timed soundtrack, the
// terrain map's settings and cached measures, lights, models, markers and the tracking camera;
// the soundtrack cache, the movie callback, the per-frame scene hook and the territory display.
#include "shell/levelscene.h"

#include "audio/soundsystem.h"
#include "buildings/effectmodels.h"
#include "buildings/trails.h"
#include "gui/gameoptions.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxcrypt.h"
#include "oxfile.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxshadow.h"
#include "oxsprite.h"
#include "oxtexture.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/jx.h"
#include "shell/sceneaids.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "world/shot.h"
#include "world/tflag.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "oxlockstep.h"

oxCList<MovieSound*> movieSounds;
bool trackingCamPresent = false;
bool demoBaseScene = false;
int32_t territoryFrames = 0;
bool levelHasWater = false;

namespace {

// The WAV header is looked for within this many bytes of the sound file.
constexpr int kWaveHeaderBytes = 512;
// How far (in steps) below a step boundary a sound's end still counts as on it.
constexpr double kBoundaryTolerance = 1e-3;

// Every read of a scene script is preceded by the engine symbols.
void loadSceneSymbols() {
    if (!oxCScript::loadSymbols("oxc_symbols.h", "oxID_", 22))
        reportSymbolFailure();
}

// Reads the file into the scene through the script; false when it does not open.
bool readSceneFile(oxCScript* script, oxCScene* scene, const char* file) {
    if (!script->openRead(file, false))
        return false;
    script->setUserPtr(scene);
    scene->readScript(script);
    script->close();
    return true;
}

// The seconds of sound in the first bytes of a WAV file; 0 when they hold no usable header.
float waveDuration(oxCFile& file) {
    uint8_t header[kWaveHeaderBytes] = {};
    const int length = file.getLength();
    const int got = file.read(header, kWaveHeaderBytes);
    if (got <= 0)
        return 0.0f;
    if (oxCFile::useEncryption())
        oxDecrypt(header, length, got);
    sndFormat format;
    uint32_t dataBytes = 0;
    if (!soundSample::parseWave(header, uint32_t(got), &format, nullptr, &dataBytes) ||
        dataBytes == 0 || format.avgBytesPerSecond == 0)
        return 0.0f;
    return float(dataBytes) / float(format.avgBytesPerSecond);
}

void selectMovieCamera(oxCScene* scene, oxCNode* movieNode) {
    oxCNode* first = movieNode ? movieNode->getFirstChild() : nullptr;
    if (first && first->getNodeType() == OX_NODE_TYPE_CAMERA)
        scene->selectCamera(static_cast<oxCCamera*>(first));
}

// The team a territory's flag shows: its owner's colour, 8 without one.
int32_t flagTeam(const territory& t) {
    const player* owner = t.currentFlag ? t.currentFlag->owner : nullptr;
    return owner ? owner->getColourIndex() : 8;
}

// The map's edge bits of a territory's borders: first edge bit 1, second bit 2, third bit 0,
// fourth bit 3.
uint8_t territoryEdges(const territory& t) {
    return uint8_t((t.borderFlags[1] == 1 ? 2 : 0) | (t.borderFlags[3] == 1 ? 1 : 0) |
                   (t.borderFlags[2] == 1 ? 4 : 0) | (t.borderFlags[4] == 1 ? 8 : 0));
}

} // namespace

bool movieFileName(const char* sceneFile, char* out, size_t outSize) {
    if (!sceneFile || !out || outSize == 0)
        return false;
    out[0] = '\0';
    // A dot in a folder ("..\") is not the file's.
    const char* base = sceneFile;
    for (const char* p = sceneFile; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    const char* dot = std::strchr(base, '.');
    if (!dot)
        return false;
    const size_t keep = size_t(dot - sceneFile) + 1;
    if (keep + 5 >= outSize)
        return false;
    std::memcpy(out, sceneFile, keep);
    std::memcpy(out + keep, "movie", 6);
    return true;
}

bool databaseListName(const char* sceneFile, char* out, size_t outSize) {
    if (!sceneFile || !out || outSize == 0)
        return false;
    out[0] = '\0';
    const size_t length = std::strlen(sceneFile);
    if (length < 3 || length >= outSize)
        return false;
    std::memcpy(out, sceneFile, length - 3);
    std::memcpy(out + length - 3, "dbs", 4);
    return true;
}

void releaseMovieSounds() {
    // A sound system that has shut down deleted its samples with it: only the records are left.
    const bool samplesLive = theSoundSystem.isInitialised();
    for (int i = 0; i < movieSounds.count; ++i) {
        MovieSound* sound = movieSounds[i];
        if (samplesLive)
            theSoundSystem.releaseSample(sound->sample);
        delete[] sound->name;
        delete sound;
    }
    movieSounds.count = 0;
}

bool releaseFinishedMovieSounds() {
    if (!theSoundSystem.isInitialised()) {
        releaseMovieSounds();
        return true;
    }
    for (int i = 0; i < movieSounds.count; ++i) {
        soundSample* sample = movieSounds[i]->sample;
        if (sample && !sample->isFinished())
            return false;
    }
    releaseMovieSounds();
    return true;
}

void timeSoundtrack(C3dEngine& engine, oxCMovie& movie) {
    const float rate = movie.getStepRate();
    if (!(rate > 0.0f))
        return;
    const double step = 1.0 / double(rate);
    double t = kSoundtrackStart;
    for (int i = 0; i < movie.getSoundtrackSize(); ++i) {
        oxCMovieSound* entry = movie.getSound(i);
        const MovieSound* sound = entry ? engine.findMovieSound(entry->name.c_str()) : nullptr;
        if (!sound)
            continue;
        entry->start = float(t);
        entry->length = sound->duration;
        // The nearest boundary to the end plus half a step (halves up) is the first boundary
        // after the end: counted so, an end that lies on a boundary but for the rounding of its
        // sum still moves on a whole step.
        const double end = t + double(sound->duration);
        t = (std::floor(end / step + kBoundaryTolerance) + 1.0) * step;
    }
}

void onMovieEvent(oxMovieEvent event, const char* text, int) {
    if (event != OX_MOVIE_EVENT_SOUND || !text)
        return;
    const gameOptions* settings = cJx::getSettings();
    const float volume = (settings ? settings->getSpeechVolume() : 127.0f) * (1.0f / 127.0f);
    for (int i = 0; i < movieSounds.count; ++i) {
        MovieSound* sound = movieSounds[i];
        if (sound->sample && strcasecmp(sound->name, text) == 0) {
            sound->sample->play(volume, false);
            return;
        }
    }
}

MovieSound* C3dEngine::findMovieSound(const char* name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < movieSounds.count; ++i)
        if (strcasecmp(movieSounds[i]->name, name) == 0)
            return movieSounds[i];
    oxCFile file;
    if (!file.open(name, oxFILE_READ))
        return nullptr;
    const float duration = waveDuration(file);
    file.close();
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    MovieSound* sound = new MovieSound{copy, theSoundSystem.loadSample(name, 0), duration};
    movieSounds.add(sound);
    return sound;
}

void C3dEngine::setMapScale(float x, float y, float z) {
    mapScale = oxCVector3d(x, y, z);
}

bool C3dEngine::loadLevelScene(const char* fileName, bool noMovie) {
    if (!scene || !script || !fileName)
        return false;
    // 1. A clean scene and a new camera list.
    cleanScene();
    cameraList = new cam_list;
    oxCNode::setRenderInfoCallback(nodeCallback::onRenderInfo);
    oxCAnimator::setTime(0.0f, true);

    // 2, 3. The base scene.
    loadSceneSymbols();
    bool based = false;
    if (demoBaseScene) {
        based = readSceneFile(script, scene, "sorrelbase.oxs");
    } else {
        if (driverIndex == 1)
            based = readSceneFile(script, scene, "desertBase512.oxs");
        if (!based)
            based = readSceneFile(script, scene, "desertBase.oxs");
        oxCShadow::setDefaultParams(32, 32, 150, 1);
        if (!based)
            based = readSceneFile(script, scene, "sorrelbase.oxs");
    }
    levelHasWater = false;
    oxCScript::unloadSymbols();

    // 4. The level's own scene.
    loadSceneSymbols();
    if (!script->openRead(fileName, false)) {
        levelLoaded = false;
        return false;
    }
    script->setUserPtr(scene);
    scene->readScript(script);
    script->close();
    movie = nullptr;
    movieNode = nullptr;

    // 5. The intro movie with its soundtrack.
    char name[oxCFile::kMaxName + 1];
    if (!noMovie) {
        trackingCamPresent = false;
        loadSceneSymbols();
        if (movieFileName(fileName, name, sizeof name) && readSceneFile(script, scene, name)) {
            oxCNodeIterator movies;
            movies.setRootNode(scene);
            if (oxCNode* found = movies.findFirst(OX_NODE_TYPE_MOVIE)) {
                movieNode = found;
                oxCMovie* m = static_cast<oxCMovie*>(found);
                selectMovieCamera(scene, movieNode);
                timeSoundtrack(*this, *m);
                oxCMovie::setCallback(onMovieEvent);
                movie = m;
                const int frames = m->getNumFrames();
                m->insertFrame(frames - 2, nullptr);
                m->insertFrame(frames - 2, nullptr);
                trackingCamPresent = true;
            }
        }
    }

    // 6, 7. Team palettes and the robot shadow.
    loadSceneSymbols();
    if (script->openRead("teamcolours.oxp", false)) {
        script->setUserPtr(scene);
        scene->readTeamPaletteScript(script);
        script->close();
    }
    shadowTexture = scene->createTexture();
    if (shadowTexture) {
        shadowTexture->setFilename("robshad_a.tga");
        shadowTexture->getName() = oxCName("robotshadow");
        shadowTexture->reload();
        scene->addTexture(shadowTexture);
        shadowTexture->select();
        if (oxCDeviceTexture* device = shadowTexture->getDeviceTexture())
            device->buildMipMaps(true, true);
    }

    // 8. Camera transforms made current.
    oxCNodeIterator nodes;
    nodes.setRootNode(scene);
    for (oxCNode* n = nodes.findFirst(OX_NODE_TYPE_CAMERA); n; n = nodes.findNext())
        n->setTranslation(oxCVector3d(n->getPosition()), OX_TRANSFORM_SET);

    // 9. The terrain map's settings and the level's measures of it.
    map = static_cast<oxCMap*>(nodes.findFirst(OX_NODE_TYPE_MAP));
    if (map) {
        mapLessFlag = 1;
        map->setFlag(OX_MAP_OPTION_TWO);
        map->setFlag(OX_MAP_REFLECTION);
        map->setScale(oxCVector3d(map->getScale()), OX_TRANSFORM_SET);
        const oxCVector3d scale = map->getScale();
        setMapScale(scale.x, scale.y, scale.z);
        gridSize[0] = gridSize[1] = gridSize[2] = map->getGridDim();
        map->setFlag(OX_MAP_REFLECTION);
        const gameOptions* settings = cJx::getSettings();
        const videoOptions* display = settings ? settings->getCurrentDisplay() : nullptr;
        // Reflections as the video options give them: on only for the switch's on value.
        if (display && display->reflections == VIDEO_SWITCH_ON)
            map->setFlag(OX_MAP_REFLECTION);
        else
            map->clearFlag(OX_MAP_REFLECTION);
        waterHeight = scale.y * map->getHeightScale() * float(map->getWaterHeight()) +
                      map->getModel(OX_TRANSFORM_POSITION).y;
        oxCMapDetailOptions& detail = map->getDetailOptions();
        detail.distanceFade = true;
        detail.fadeStart = 30.0f;
        detail.fadeEnd = 50.0f;
        map->showLayer(OX_MAP_LAYER_MARKERS, true);
        for (oxMapMarkerType m : {OX_MAP_MARKER_0, OX_MAP_MARKER_1, OX_MAP_MARKER_2})
            map->clearMarkerLayer(m);
        map->showMarkerLayer(OX_MAP_MARKER_1, false);
        map->showMarkerLayer(OX_MAP_MARKER_2, false);
        map->setFlag(OX_MAP_TERRITORY_BORDERS);
        scene->setFogMode(0);
        map->setFlag(OX_MAP_CHECKERBOARD);
        map->clearFlag(OX_MAP_CHECKERBOARD);
    } else {
        mapLessFlag = 0;
        waterHeight = 0.0f;
        setMapScale(1.0f, 1.0f, 1.0f);
        gridSize[0] = gridSize[1] = gridSize[2] = 64;
    }

    // 10. The camera list takes the scene's cameras.
    cameraList->addSceneCameras(scene, 1);
    if (movieNode)
        selectMovieCamera(scene, movieNode);

    // 11. Lights; the first is the sun.
    for (oxCLight*& l : lights)
        l = nullptr;
    int lightCount = 0;
    for (oxCNode* n = nodes.findFirst(OX_NODE_TYPE_LIGHT); n; n = nodes.findNext()) {
        n->clearOption(0x8);
        if (lightCount < kLights)
            lights[lightCount++] = static_cast<oxCLight*>(n);
    }
    oxCShadow::setSunLight(lights[0]);

    // 12, 13. The model cache starts empty; the level's model database list.
    for (int i = 0; i < kModelSlots; ++i) {
        modelIds[i] = 0;
        parkingNodes[i] = nullptr;
    }
    loadSceneSymbols();
    if (databaseListName(fileName, name, sizeof name) && script->openRead(name, false)) {
        script->setUserPtr(scene);
        database.readScript(script);
        script->close();
    }

    // 14. The models.
    cJxGamePlayers::setLoadingBar(0.1f);
    preloadEffectModels();
    preloadModels();
    loadSharedTextures(scene);

    // 15. The parking nodes of the three placement models stand in the scene.
    for (int slot : {272, 273, 274}) {
        if (oxCNode* parked = parkingNodes[slot]) {
            parked->relink(scene);
            parked->clearOption(OX_NODE_HIDDEN);
        }
    }

    // 16. The two ground markers.
    std::memset(placementGridData, 0, sizeof placementGridData);
    for (oxCNode*& marker : markerNodes) {
        marker = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
        if (!marker)
            continue;
        oxCName unique;
        scene->makeUniqueName(OX_TRANSLATE_NODE, oxCName("sprites_00"), unique);
        marker->rename(unique);
        scene->addChild(marker);
    }

    // 17. Nodes drawn plainly; animated sprites face the camera.
    for (oxCNode* n = nodes.findFirst(OX_NODE_TYPE_ANY); n; n = nodes.findNext()) {
        n->clearOption(0x100000);
        if (n->isAnimated() && n->getNodeType() == OX_NODE_TYPE_SPRITE)
            static_cast<oxCSprite*>(n)->setBillboardMode(OX_SPRITE_BILLBOARD_FACING);
    }

    // 18. The tracking camera for the leader view.
    {
        oxCScript tracking;
        tracking.setUserPtr(scene);
        if (tracking.openRead("TrackingCam.oxs", false)) {
            scene->readChildScript(&tracking, scene);
            tracking.close();
            if (oxCNode* node = scene->findNode(oxCName("TrackingCam"))) {
                if (leaderView)
                    leaderView->selectCamera(node);
            } else {
                trace("TrackingCam  NODE not found");
            }
        } else {
            trace("TrackingCam.oxs not found");
        }
    }

    // 19. The player camera's box.
    waterHeightCopy = waterHeight;
    scene->setGridMode(0);
    if (camera* player = cameraList->getCamera())
        player->buildCameraBox();

    // 20. No camera rides a unit; the map's resolution.
    attachedCameraNode = nullptr;
    cameraAttached = false;
    if (map) {
        map->setMinimumGlobalRes(2.0f);
        map->invalidate();
        map->setDesiredGlobalRes(12.0f, 8.0f);
    }

    // 21. Collisions reach the game; one update makes everything current.
    oxCNode::setCollisionCallback(shotCollisionHandler);
    territoryCount = 0;
    territoryFrames = 0;
    scene->update();
    levelLoaded = true;
    return true;
}

oxCMovie* C3dEngine::startTrackingCam() {
    if (!movie)
        return nullptr;
    movie->setMode(oxANIMATOR_PLAYONCE);
    if (scene)
        selectMovieCamera(scene, movieNode);
    oxCMovie::setCallback(onMovieEvent);
    return movie;
}

void C3dEngine::updateFrame() {
    if (map)
        map->clearFlag(OX_MAP_WIREFRAME);
    if (GAME_STATE != GAME_RUNNING && GAME_STATE != GAME_PAUSED && GAME_STATE != GAME_END_STATS)
        return;
    if (isTrackingCamDone())
        releaseFinishedMovieSounds();
    if (camera* player = cameraList ? cameraList->getCamera() : nullptr)
        player->update();
    if (GAME_STATE == GAME_PAUSED || GAME_STATE == GAME_END_STATS)
        return;
    if (map)
        map->showLayer(OX_MAP_LAYER_WATER, levelHasWater);
    if (isTrackingCamDone())
        releaseFinishedMovieSounds();
}

void C3dEngine::updateTerritories() {
    if (!showTerritories)
        return;
    if (territoryFrames < kTerritoryFirstFrame && ++territoryFrames < kTerritoryFirstFrame)
        return;
    if (!map)
        return;
    const bool first = territoryFrames == kTerritoryFirstFrame;
    if (first) {
        map->clearTerritories();
        territoryCount = 0;
    }
    bool changed = first;
    const int32_t inUse = numTerritories + numJoinedTerritories;
    for (int32_t i = 0; i < inUse && i < MAX_TERRITORIES; ++i) {
        territory* t = territories[i];
        if (!t)
            continue;
        const int32_t team = flagTeam(*t);
        if (first) {
            const int x = int(t->boxMin.x), z = int(t->boxMin.z);
            const uint8_t edges = territoryEdges(*t);
            map->addTerritory(x, z, int(t->boxMax.x - float(x)), int(t->boxMax.z - float(z)), team,
                              edges);
            t->edgeBits = edges;
            t->mapIndex = territoryCount++;
            // The team is sent again on the next frame.
            t->mapTeam = 7;
        } else if (team != t->mapTeam) {
            map->changeTerritoryTeam(t->mapIndex, team, uint8_t(t->edgeBits));
            t->mapTeam = team;
            changed = true;
        }
    }
    if (changed) {
        map->updateTerritories();
        territoryFrames = kTerritoryFirstFrame + 1;
    }
}
