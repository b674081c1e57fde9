// The sound-effect table. Declared here as far as the shell uses it (the five listener values
// the render front end passes each frame); its code comes with the audio.
#pragma once

extern float sfxDistanceFactor;
extern float sfxDopplerFactor;
extern float sfxRolloffFactor;
extern float sfxHorizontalScale;
extern float sfxVerticalScale;
