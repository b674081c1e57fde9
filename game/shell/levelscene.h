// Level scene loading: the soundtrack cache of the level's cut-scene movie and the level's flags.
// The loading itself is C3dEngine's (shell/c3dengine.h); declared here as far as the front end
// uses it, its code comes with level loading.
#pragma once

#include "oxlist.h"

class soundSample;

// A sound of the cut-scene movie's soundtrack.
struct MovieSound {
    char* name;          // owned copy
    soundSample* sample; // owned by the sound system
    float duration;      // seconds
};

// The soundtrack cache: records owned here.
extern oxCList<MovieSound*> movieSounds;
