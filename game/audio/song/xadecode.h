// The game's decoder of CD-ROM XA sound groups (4-bit, stereo): 128 bytes give 112 stereo
// frames, added into 224 output words. Each channel's output lags its decoded samples by one
// sample, across units and groups, and goes out at its channel's gains.
#pragma once

#include <cstdint>

// One channel of a decoder or an encoder.
struct cdxaChannel {
    int32_t valprev = 0; // the sample before the newest
    int32_t valcur = 0;  // the newest sample
    float volleft = 0.0f;
    float volright = 0.0f;
    int32_t cof0 = 0;
    int32_t cof1 = 0;
    int32_t shift = 0;
    int32_t filter = 0;
    int32_t bits = 4;
    int32_t cliphi = 0;
    int32_t clip_lo = 0;
    uint16_t checksum = 0;
};

// The four filter pairs (k0, k1), in 64ths.
extern const int32_t kXaFilters[4][2];

constexpr int kXaFramesPerGroup = 112;
constexpr int kXaWordsPerGroup = 224;

// The gains of the music: each channel to its own word at 0.999.
void resetXaGains(cdxaChannel& left, cdxaChannel& right);

// Decodes one group into output[0..223] (left, right interleaved), adding to what is there;
// returns output + 224. A group whose bytes 12..15 differ from bytes 8..11 carries each
// channel's starting sample there, and both histories start from it.
int32_t* decodeSoundGroup(const uint8_t* group, int32_t* output, cdxaChannel& left,
                          cdxaChannel& right);
