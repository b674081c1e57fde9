/*
 * Expands 128-byte XA groups into interleaved stereo words that are added to the output,
 * predicting in floating point. decodeSoundGroup loads a unit's parameters into both channels
 * through setUnit, then passes each nibble to step, which emits the channel's previous sample
 * before working out the next. The two channel structures carry the history, so consecutive groups
 * need the same pair, in order.
 */
#include "audio/song/xadecode.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

const int32_t kXaFilters[4][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}};

namespace {

int16_t getLe16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

void setUnit(cdxaChannel& channel, uint8_t parameter) {
    // Parameters of 64 and above fall back to filter 0, which keeps the index inside the four-row
    // table.
    channel.filter = parameter < 64 ? parameter >> 4 : 0;
    channel.shift = parameter & 15;
    channel.cof0 = kXaFilters[channel.filter][0];
    channel.cof1 = kXaFilters[channel.filter][1];
}

// The channel's newest sample goes out, then the nibble's sample becomes the newest.
void step(cdxaChannel& channel, int32_t nibble, int32_t* frame) {
    // The default rounding mode rounds ties to even; the products are exact in a double.
    frame[0] += int32_t(std::lrint(double(channel.valcur) * double(channel.volleft)));
    frame[1] += int32_t(std::lrint(double(channel.valcur) * double(channel.volright)));
    // The nibble sits in the top four bits, so the right shift extends its sign: nibble 15 with
    // shift 0 gives -4096.
    const int32_t d = int32_t(uint32_t(nibble) << 28) >> (16 + channel.shift);
    const double prediction =
        channel.cof0 / 64.0 * channel.valcur + channel.cof1 / 64.0 * channel.valprev;
    int64_t sample = int64_t(d) + std::llrint(prediction);
    if (sample > 32767)
        sample = 32767;
    else if (sample < -32768)
        sample = -32768;
    channel.valprev = channel.valcur;
    channel.valcur = int32_t(sample);
}

} // namespace

void resetXaGains(cdxaChannel& left, cdxaChannel& right) {
    left.volleft = 0.999f;
    left.volright = 0.0f;
    right.volleft = 0.0f;
    right.volright = 0.999f;
}

int32_t* decodeSoundGroup(const uint8_t* group, int32_t* output, cdxaChannel& left,
                          cdxaChannel& right) {
    if (std::memcmp(group + 8, group + 12, 4) != 0) {
        left.valprev = left.valcur = getLe16(group + 12);
        right.valprev = right.valcur = getLe16(group + 14);
    }
    for (int q = 0; q < 4; ++q) {
        setUnit(left, group[4 + 2 * q]);
        setUnit(right, group[5 + 2 * q]);
        for (int k = 0; k < 28; ++k, output += 2) {
            const uint8_t both = group[16 + 4 * k + q];
            step(left, both & 15, output);
            step(right, both >> 4, output);
        }
    }
    return output;
}
