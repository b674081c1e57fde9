// The music as the shell uses it (the song player and its stream), and the speech queue.
#pragma once

#include "audio/musicplayer.h"
#include "audio/streamoutput.h"

// The announcer checks its channels; the level-start speech is queued.
void checkSpeechChannels();
void queueLevelStartSpeech();
