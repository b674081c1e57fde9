/*
 * Encodes 16-bit samples into 128-byte ADPCM groups at ten format levels and decodes such groups
 * back with integer arithmetic. encodeGroups hands each group to encode4 or encode8, which split
 * it into units of 28 samples for encodeUnit; decodeGroups reverses this through setPreviewUnit
 * and previewSample. Both directions share predict and clamp16, so the encoder can follow what the
 * preview will rebuild. The history lives in the caller's channel structures, so groups have to be
 * passed in order with the same pair.
 */
#include "audio/song/xaencode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

namespace {

struct Level {
    uint32_t rate; // 0: any
    int bits;
    int channels;
};
// The row number is the level code and xaFormatCode takes the first match, so the fixed-rate rows
// must stay ahead of the rows with rate 0.
const Level kLevels[kXaLevels] = {{37800, 8, 1}, {37800, 8, 2}, {37800, 4, 1}, {37800, 4, 2},
                                  {18900, 4, 1}, {18900, 4, 2}, {0, 8, 1},     {0, 8, 2},
                                  {0, 4, 1},     {0, 4, 2}};

void (*encoderLog)(const char*) = nullptr;

// A format passed here must take two int arguments, in the order a, b; text beyond 95 characters
// is cut.
void logf(const char* format, int a, int b) {
    if (!encoderLog)
        return;
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    encoderLog(text);
}

// Clips are counted only when a channel is given. previewSample passes null, so decoding leaves
// the encoder's counters alone.
int32_t clamp16(int64_t v, cdxaChannel* channel) {
    if (v > 32767) {
        if (channel)
            ++channel->cliphi;
        return 32767;
    }
    if (v < -32768) {
        if (channel)
            ++channel->clip_lo;
        return -32768;
    }
    return int32_t(v);
}

int32_t predict(int filter, int32_t s1, int32_t s2) {
    // The shift rounds down, unlike the rounding to nearest in xadecode.cpp: filter 1 with s1 = 1
    // and s2 = 0 gives 60 >> 6 = 0 here, but 1 there.
    return (kXaFilters[filter][0] * s1 + kXaFilters[filter][1] * s2) >> 6;
}

// One unit of 28 samples (every stride-th of src): the filter and range chosen, the codes
// quantised in a closed loop against the reconstruction, the history carried on. The parameter
// byte is the result.
uint8_t encodeUnit(const int16_t* src, int stride, int bits, cdxaChannel& ch, int8_t* codes) {
    const int limit = bits == 4 ? 7 : 127;
    const int maxRange = bits == 4 ? 12 : 8;
    int best = 0;
    int32_t bestPeak = 0;
    int64_t rawPeak = 0;
    for (int f = 0; f < 4; ++f) {
        // The trial starts from the rebuilt history but goes on with the source samples, so the
        // peak is an estimate of the error in the closed loop below, not its exact value.
        int32_t s1 = ch.valcur, s2 = ch.valprev;
        int64_t peak = 0;
        for (int i = 0; i < 28; ++i) {
            const int32_t s = src[i * stride];
            const int64_t error = std::llabs(int64_t(s) - predict(f, s1, s2));
            if (error > peak)
                peak = error;
            s2 = s1;
            s1 = s;
        }
        // Capping the peak bounds the range: 32767 >> 12 is 7 and 32767 >> 8 is 127, the limits
        // for 4 and 8 bits. On a tie the lower filter number wins.
        const int32_t capped = peak > 32767 ? 32767 : int32_t(peak);
        if (f == 0 || capped < bestPeak) {
            best = f;
            bestPeak = capped;
            rawPeak = peak;
        }
    }
    int range = 0;
    // Counts the halvings needed until the peak fits a code. At 4 bits a peak of 100 goes 50, 25,
    // 12, 6, so the range is 4.
    for (int32_t p = bestPeak; p > limit; p >>= 1)
        ++range;
    if (rawPeak > 32767)
        logf("peak error, peak=%d, range=%d\n", int(rawPeak), range);
    if (range > maxRange) {
        logf("range error, range=%d, peak=%d\n", range, int(bestPeak));
        // Beyond it the parameter byte's shift would run into the filter's nibble.
        range = maxRange;
    }
    ch.filter = best;
    ch.cof0 = kXaFilters[best][0];
    ch.cof1 = kXaFilters[best][1];
    // The stored shift is the complement of the range, because the decoder scales a code up fully
    // and then shifts it down. Range 4 at 4 bits is stored as 8, and code * 4096 >> 8 equals code
    // * 16.
    ch.shift = maxRange - range;
    for (int i = 0; i < 28; ++i) {
        const int32_t p = predict(best, ch.valcur, ch.valprev);
        // The shift rounds down, so a difference of -100 at range 4 becomes code -7. The clamp is
        // needed because the closed loop can meet a larger error than the trial did.
        int32_t code = (int32_t(src[i * stride]) - p) >> range;
        if (code > limit)
            code = limit;
        else if (code < -limit - 1)
            code = -limit - 1;
        // Prediction goes on from the rebuilt value, as it will in the decoder, so quantising
        // errors do not pile up over the unit.
        const int32_t rebuilt = clamp16(int64_t(p) + int64_t(code) * (int64_t(1) << range), &ch);
        ch.valprev = ch.valcur;
        ch.valcur = rebuilt;
        ch.checksum = uint16_t(ch.checksum + uint16_t(rebuilt));
        codes[i] = int8_t(code);
    }
    // Filter 2 with range 4 at 4 bits gives 8 | 2 << 4 = 0x28.
    return uint8_t((maxRange - range) | best << 4);
}

void putLe16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v));
    p[1] = uint8_t(uint16_t(v) >> 8);
}

int16_t getLe16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// The group's 4-bit units: count units, unit u from src + offset(u) with the stride, on the
// channel of channelOf(u).
void encode4(uint8_t* g, const int16_t* src, bool stereo, cdxaChannel& left, cdxaChannel& right) {
    for (int u = 0; u < 8; ++u) {
        int8_t codes[28];
        const int pair = u / 2;
        // A stereo pair of units covers 56 interleaved samples, the even unit taking the left ones
        // and the odd unit the right. Unit 5 therefore starts at sample 2 * 56 + 1 = 113.
        const int16_t* from = stereo ? src + pair * 56 + (u & 1) : src + u * 28;
        cdxaChannel& ch = stereo && (u & 1) ? right : left;
        g[4 + u] = encodeUnit(from, stereo ? 2 : 1, 4, ch, codes);
        // Two units share each byte, the even one in the low nibble. The OR relies on encodeGroups
        // having zeroed the group.
        for (int k = 0; k < 28; ++k)
            g[16 + 4 * k + pair] |= uint8_t((codes[k] & 15) << (4 * (u & 1)));
    }
    // Bytes 0..3 repeat the parameters of units 0..3. Bytes 12..15 are left for encodeGroups to
    // fill.
    std::memcpy(g, g + 4, 4);
}

void encode8(uint8_t* g, const int16_t* src, bool stereo, cdxaChannel& left, cdxaChannel& right) {
    for (int u = 0; u < 4; ++u) {
        int8_t codes[28];
        const int16_t* from = stereo ? src + (u / 2) * 56 + (u & 1) : src + u * 28;
        cdxaChannel& ch = stereo && (u & 1) ? right : left;
        g[4 + u] = encodeUnit(from, stereo ? 2 : 1, 8, ch, codes);
        for (int k = 0; k < 28; ++k)
            g[16 + 4 * k + u] = uint8_t(codes[k]);
    }
    std::memcpy(g, g + 4, 4);
    std::memcpy(g + 8, g + 4, 4);
    std::memcpy(g + 12, g + 4, 4);
}

int32_t previewSample(int32_t code, int bits, cdxaChannel& ch) {
    // Brings the code to the top of a 16-bit word, so that one right shift by the stored value
    // undoes the encoder's range at either width.
    const int32_t scaled = bits == 4 ? code * (1 << 12) : code * (1 << 8);
    const int32_t sample =
        clamp16(int64_t(scaled >> ch.shift) + predict(ch.filter, ch.valcur, ch.valprev), nullptr);
    ch.valprev = ch.valcur;
    ch.valcur = sample;
    return sample;
}

void setPreviewUnit(cdxaChannel& ch, uint8_t parameter) {
    // The mask keeps the index in the table by wrapping: 0x50 selects filter 1 here, whereas
    // setUnit in xadecode.cpp would take filter 0.
    ch.filter = (parameter >> 4) & 3;
    ch.shift = parameter & 15;
    ch.cof0 = kXaFilters[ch.filter][0];
    ch.cof1 = kXaFilters[ch.filter][1];
}

} // namespace

int xaFormatCode(uint32_t rate, int bits, int channels) {
    for (int code = 0; code < kXaLevels; ++code)
        if ((kLevels[code].rate == 0 || kLevels[code].rate == rate) && kLevels[code].bits == bits &&
            kLevels[code].channels == channels)
            return code;
    return -1;
}

int xaFormatCodeExtended(const uint8_t r[10], int bits, int channels) {
    const int exponent = ((r[0] & 0x7F) << 8 | r[1]) - 16383;
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = mantissa << 8 | r[i];
    // The mantissa has an explicit integer bit, hence the 63. For 37800 the exponent is 15 and the
    // mantissa 37800 * 2^48, and scaling by 2^(15 - 63) gives 37800 back.
    double rate = (r[0] & 0x80) ? -1.0 : std::ldexp(double(mantissa), exponent - 63);
    // Negative and oversized rates become 0, which matches only the any-rate levels.
    if (!(rate >= 0.0 && rate < 4294967296.0))
        rate = 0.0;
    return xaFormatCode(uint32_t(std::lrint(rate)), bits, channels);
}

int xaLevelChannels(int code) {
    return code >= 0 && code < kXaLevels ? kLevels[code].channels : 0;
}

int xaLevelBits(int code) {
    return code >= 0 && code < kXaLevels ? kLevels[code].bits : 0;
}

int xaSamplesPerGroup(int code) {
    const int bits = xaLevelBits(code);
    return bits == 4 ? 224 : bits == 8 ? 112 : 0;
}

void setXaEncoderLog(void (*log)(const char* text)) {
    encoderLog = log;
}

int encodeGroups(uint8_t* output, const int16_t* samples, int count, int code, cdxaChannel& left,
                 cdxaChannel& right) {
    const int per = xaSamplesPerGroup(code);
    if (per == 0 || count <= 0)
        return 0;
    const bool stereo = xaLevelChannels(code) == 2;
    for (int n = 0; n < count; ++n, output += 128, samples += per) {
        std::memset(output, 0, 128);
        if (xaLevelBits(code) == 8) {
            encode8(output, samples, stereo, left, right);
            continue;
        }
        if (stereo) {
            // The group carries each channel's first sample: both histories start there.
            left.valprev = left.valcur = samples[0];
            right.valprev = right.valcur = samples[1];
        }
        encode4(output, samples, stereo, left, right);
        if (stereo) {
            putLe16(output + 12, samples[0]);
            putLe16(output + 14, samples[1]);
        } else {
            // Equal copies tell the decoders that the group carries no starting samples, so a mono
            // history runs on from the group before.
            std::memcpy(output + 12, output + 8, 4);
        }
    }
    return count * per;
}

int decodeGroups(const uint8_t* groups, void* output, int count, int code, cdxaChannel& left,
                 cdxaChannel& right) {
    const int bits = xaLevelBits(code);
    if (bits == 0 || count <= 0)
        return 0;
    const bool stereo = xaLevelChannels(code) == 2;
    const bool eightBitOut = code == 3 || code == 5;
    int16_t* out16 = static_cast<int16_t*>(output);
    uint8_t* out8 = static_cast<uint8_t*>(output);
    int written = 0;
    auto put = [&](int32_t sample, int at) {
        // The high byte moves to unsigned form: -32768 gives 0, 0 gives 128 and 32767 gives 255.
        if (eightBitOut)
            out8[at] = uint8_t((sample >> 8) + 128);
        else
            out16[at] = int16_t(sample);
    };
    for (int n = 0; n < count; ++n, groups += 128) {
        const uint8_t* g = groups;
        // Only 4-bit groups can carry starting samples; encode8 fills these bytes with parameter
        // copies.
        if (bits == 4 && std::memcmp(g + 8, g + 12, 4) != 0) {
            left.valprev = left.valcur = getLe16(g + 12);
            right.valprev = right.valcur = getLe16(g + 14);
        }
        const int units = bits == 4 ? 8 : 4;
        for (int u = 0; u < units; ++u) {
            cdxaChannel& ch = stereo && (u & 1) ? right : left;
            setPreviewUnit(ch, g[4 + u]);
            for (int k = 0; k < 28; ++k) {
                int32_t code4or8;
                if (bits == 4) {
                    const int nibble = (g[16 + 4 * k + u / 2] >> (4 * (u & 1))) & 15;
                    code4or8 = nibble >= 8 ? nibble - 16 : nibble;
                } else {
                    code4or8 = int8_t(g[16 + 4 * k + u]);
                }
                const int32_t sample = previewSample(code4or8, bits, ch);
                // Stereo: unit pairs interleave frame by frame; mono: units follow each other.
                const int at =
                    stereo ? written + (u / 2) * 56 + 2 * k + (u & 1) : written + u * 28 + k;
                put(sample, at);
            }
        }
        written += units * 28;
    }
    return written;
}

// The address in the heading is cut to 32 bits, so on a 64-bit build it identifies a channel only
// by its low half.
std::string channelDump(const cdxaChannel& c) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "CDXA_ADPCM CHANNEL DUMP  0x%08x\n"
                  "valprev %5d  valcur %5d  volleft %5f  volright %5f\n"
                  "cof0 %5d    cof1 %5d    shift %5d    filter %5d\n"
                  "   bits %5d  cliphi %5d  clip_lo %5d  checksum 0x%04x\n",
                  unsigned(reinterpret_cast<uintptr_t>(&c)), c.valprev, c.valcur, double(c.volleft),
                  double(c.volright), c.cof0, c.cof1, c.shift, c.filter, c.bits, c.cliphi,
                  c.clip_lo, unsigned(c.checksum));
    return text;
}
