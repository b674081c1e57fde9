// The song authoring side of CD-ROM XA ADPCM: the format levels, the encoders of every level,
// the integer preview decoders and the channel dump. Nothing in the running game calls them.
#pragma once

#include "audio/song/xadecode.h"

#include <cstdint>
#include <string>

// The level codes: 0..5 at 37800 or 18900 Hz, 6..9 at any rate.
//   0 37800 8-bit mono, 1 37800 8-bit stereo, 2 37800 4-bit mono, 3 37800 4-bit stereo,
//   4 18900 4-bit mono, 5 18900 4-bit stereo, 6 8-bit mono, 7 8-bit stereo, 8 4-bit mono,
//   9 4-bit stereo.
constexpr int kXaLevels = 10;
// The code of (rate, bits, channels), -1 when none matches; an exact rate finds its own level
// before the any-rate one.
int xaFormatCode(uint32_t rate, int bits, int channels);
// The same with the rate as an 80-bit extended float (big-endian, as sound files store it).
int xaFormatCodeExtended(const uint8_t rate[10], int bits, int channels);
int xaLevelChannels(int code);
int xaLevelBits(int code);
// Samples (all channels) one group holds at a level: 224 at 4 bits, 112 at 8.
int xaSamplesPerGroup(int code);

// Where the encoders' range and peak complaints go; none by default.
void setXaEncoderLog(void (*log)(const char* text));

// Encodes count groups of 128 bytes from interleaved 16-bit samples; the samples consumed, 0 for
// an unknown code. The channel states carry the history from group to group (left alone for a
// mono level).
int encodeGroups(uint8_t* output, const int16_t* samples, int count, int code, cdxaChannel& left,
                 cdxaChannel& right);

// The preview decoders, integer throughout: count groups into interleaved samples; the number of
// samples written. Codes 3 and 5 write 8-bit samples (the high byte plus 128) to a uint8_t
// output, every other code 16-bit samples to an int16_t output.
int decodeGroups(const uint8_t* groups, void* output, int count, int code, cdxaChannel& left,
                 cdxaChannel& right);

// The channel's fields as the dump shows them, three lines under its heading.
std::string channelDump(const cdxaChannel& channel);
