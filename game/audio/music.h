// The music as the shell uses it: the song player and its stream.
#pragma once

#include "audio/musicplayer.h"
#include "audio/streamoutput.h"
