// Level scene loading: the soundtrack cache of the level's cut-scene movie, the movie callback and
// the level's flags. The loading itself is C3dEngine's (shell/c3dengine.h: loadLevelScene,
// findMovieSound, startTrackingCam, setMapScale, updateFrame, updateTerritories).
#pragma once

#include "oxlist.h"
#include "oxmovie.h"

#include <cstdint>

class C3dEngine;
class soundSample;

// A sound of the cut-scene movie's soundtrack.
struct MovieSound {
    char* name;          // owned copy
    soundSample* sample; // owned by the sound system
    float duration;      // seconds
};

// The soundtrack cache: records owned here.
extern oxCList<MovieSound*> movieSounds;
// Set when the level's movie was found (cleared before each look for it).
extern bool trackingCamPresent;
// Makes the level load read only the demo base scene.
extern bool demoBaseScene;
// Rendered frames counted since the level load, up to the frame the territories are drawn on.
extern int32_t territoryFrames;

// The frame on which the territories are first put on the map.
constexpr int32_t kTerritoryFirstFrame = 20;
// Where a soundtrack's first sound starts, in seconds.
constexpr float kSoundtrackStart = 0.1f;

// The movie callback: a soundtrack entry that begins plays its cached sound once at the speech
// volume; other events are ignored.
void onMovieEvent(oxMovieEvent event, const char* text, int number);
// Releases the soundtrack cache (samples, names, records) when none of its sounds still plays;
// true when it was released.
bool releaseFinishedMovieSounds();
// Releases the whole soundtrack cache, sounds still playing or not: the engine's end, where a
// movie cut short by the program's end would otherwise keep its sounds for good.
void releaseMovieSounds();
// Gives each soundtrack entry whose sound can be had the next start on a step boundary after the
// previous sound, and the sound's length; the others keep their own times. Nothing for a step
// rate of 0 or less.
void timeSoundtrack(C3dEngine& engine, oxCMovie& movie);
// The movie file of a scene file: its name up to and including the first '.' of its last path
// component, then "movie"; the list file: the last three characters replaced by "dbs". Empty
// when the name has no such place.
bool movieFileName(const char* sceneFile, char* out, size_t outSize);
bool databaseListName(const char* sceneFile, char* out, size_t outSize);
