// The data-file scrambler and the run-length codec, including RLE packets inside a type-11 TGA
// file that ImageMagick decoded (committed fixture and its decoded pixels).
#include "oxcrypt.h"
#include "oxrle.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

namespace {

// With no capacity given, the buffer holds twice the input plus three bytes, so 10 input bytes get
// 23, and the encoder is told that full size. With a capacity given, the encoder is told exactly
// that number and the vector keeps one spare byte.
Bytes encode(const Bytes& in, int capacity = -1) {
    Bytes out(size_t(capacity < 0 ? int(in.size()) * 2 + 2 : capacity) + 1);
    const int n = oxEncodeRLE(in.data(), int(in.size()), out.data(),
                              capacity < 0 ? int(out.size()) : capacity);
    // A refused encode comes back as two marker bytes, so a comparison with the expected packets
    // fails visibly. Passing -1 on to the resize below would ask for an enormous vector.
    if (n < 0)
        return Bytes{0xDE, 0xAD};
    out.resize(size_t(n));
    return out;
}

Bytes withTail(Bytes b, unsigned char tail) {
    b.push_back(tail);
    return b;
}

// The size of out is the decoder's capacity, so callers size it before the call. The result is the
// number of bytes decoded, or -1.
int decodeInto(const Bytes& in, Bytes& out) {
    return oxDecodeRLE(in.data(), int(in.size()), out.data(), int(out.size()));
}

} // namespace

TEST(oxRLE, EncoderVectors) {
    struct Case {
        const char* what;
        Bytes in;
        Bytes out;
    };
    // The values 0 to 129 hold no equal neighbours, so no run can form. A literal packet holds at
    // most 128 bytes, which splits them into header 127 with 128 bytes and header 1 with the last
    // two.
    Bytes distinct130(130);
    for (int i = 0; i < 130; ++i)
        distinct130[size_t(i)] = static_cast<unsigned char>(i);
    Bytes want130;
    want130.push_back(127);
    want130.insert(want130.end(), distinct130.begin(), distinct130.begin() + 128);
    want130.push_back(1);
    want130.insert(want130.end(), distinct130.begin() + 128, distinct130.end());
    // A header below 128 is followed by header + 1 literal bytes; one from 128 up repeats the next
    // byte header - 127 times. So 130, 5 means three fives, and 300 nines become 128 + 128 + 44,
    // the last with header 171. A single byte left over from a run is written as a literal, as in
    // the 129 case.
    const Case cases[] = {
        {"run then single", {5, 5, 5, 7}, {130, 5, 0, 7}},
        {"300 equal", Bytes(300, 9), {255, 9, 255, 9, 171, 9}},
        {"129 equal", Bytes(129, 4), {255, 4, 0, 4}},
        {"130 distinct", distinct130, want130},
        {"pair is a run", {1, 1}, {129, 1}},
        {"single", {8}, {0, 8}},
        {"literal, run, literal", {1, 2, 3, 3, 4}, {1, 1, 2, 129, 3, 0, 4}},
        {"a run's remainder of one opens a literal that goes on",
         withTail(Bytes(129, 6), 7),
         {255, 6, 1, 6, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode(c.in), c.out) << c.what;
}

TEST(oxRLE, DecoderVectorsAndRoundTrips) {
    Bytes out(4);
    EXPECT_EQ(decodeInto({130, 5, 0, 7}, out), 4);
    EXPECT_EQ(out, (Bytes{5, 5, 5, 7}));

    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        // Lengths run from 1 to 700. Zero is left out because the encoder answers empty input with
        // -1.
        Bytes in(size_t(1 + rng() % 700));
        // About a quarter of the trials draw from 256 values, which gives mostly literals. The
        // others draw from one to three values, which gives many runs, some longer than the 128 a
        // packet can hold.
        const int alphabet = 1 + int(rng() % 4 == 0 ? 255 : rng() % 3);
        for (auto& b : in)
            b = static_cast<unsigned char>(rng() % unsigned(alphabet));
        const Bytes packed = encode(in);
        // The buffer is exactly as long as the original, so the decoder must accept output that
        // fills its capacity to the last byte.
        Bytes back(in.size());
        ASSERT_EQ(decodeInto(packed, back), int(in.size())) << trial;
        ASSERT_EQ(back, in) << trial;
    }
}

TEST(oxRLE, FailuresGiveMinusOne) {
    struct Case {
        const char* what;
        Bytes in;
        int capacity;
    };
    // The first two packets each produce three bytes for a capacity of two. The next two end
    // before their data: 130 lacks its value, and 3 promises four literals but has two. In the
    // last, the first packet is complete, yet the whole call must still give -1.
    const Case cases[] = {
        {"run into a too small buffer", {130, 5}, 2},
        {"literal into a too small buffer", {2, 1, 2, 3}, 2},
        {"run cut off", {130}, 8},
        {"literal cut off", {3, 1, 2}, 8},
        {"second packet cut off", {0, 1, 129}, 8},
    };
    for (const Case& c : cases) {
        Bytes out(size_t(c.capacity));
        EXPECT_EQ(decodeInto(c.in, out), -1) << c.what;
    }
    unsigned char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(oxDecodeRLE(nullptr, 2, buf, 4), -1);
    EXPECT_EQ(oxDecodeRLE(buf, 0, buf, 4), -1);
    EXPECT_EQ(oxDecodeRLE(buf, 2, nullptr, 4), -1);
    EXPECT_EQ(oxDecodeRLE(buf, 2, buf, 0), -1);
    EXPECT_EQ(oxEncodeRLE(buf, 0, buf, 4), -1);
    EXPECT_EQ(oxEncodeRLE(nullptr, 2, buf, 4), -1);
    // Every encoder capacity below the packed size fails, and never writes past it.
    const Bytes in = {1, 2, 3, 3, 3, 4, 5, 5};
    // The input packs to nine bytes: 1, 1, 2 for the literals, 130, 3 for the run, 0, 4 for the
    // single and 129, 5 for the pair. The loop therefore tries capacities 1 to 8.
    const Bytes packed = encode(in);
    for (int cap = 1; cap < int(packed.size()); ++cap) {
        // Eight guard bytes follow the stated capacity. 0xEE occurs neither in the input nor in
        // its packets, so an overrun cannot go unnoticed by writing the same value.
        Bytes out(size_t(cap) + 8, 0xEE);
        EXPECT_EQ(oxEncodeRLE(in.data(), int(in.size()), out.data(), cap), -1) << cap;
        for (size_t i = size_t(cap); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << cap;
    }
}

// A grey image of runs, gradients and noise, encoded into a type-11 (run-length grey) TGA.
// The committed fixture was written by this code; ImageMagick decoded it into the committed
// PGM (see tga_rle_gray.txt). Set JX_REGENERATE_FIXTURES=1 to write the TGA anew.
TEST(oxRLE, PacketsInATgaFileDecodeWithImageMagick) {
    const int w = 64, h = 40;
    Bytes pixels(size_t(w * h));
    // The standard fixes the output of mt19937 for a given seed, so the noise is the same on every
    // platform. The byte comparison with the committed file depends on that, and on the order of
    // the draws below.
    std::mt19937 rng(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char v;
            if (y < 10)
                v = static_cast<unsigned char>(x < 40 ? 200 : 30); // long runs across rows
            else if (y < 20)
                v = static_cast<unsigned char>(x * 4); // all literals
            else if (y < 30)
                v = static_cast<unsigned char>((x / 3) * 20); // runs of three
            else
                v = static_cast<unsigned char>(rng() % 4 ? 128 : rng()); // noise in runs
            pixels[size_t(y * w + x)] = v;
        }
    // The TGA header is 18 bytes long. Width and height are little-endian 16-bit fields whose high
    // bytes stay 0, which is enough for 64 and 40. Then come 8 bits per pixel and the flag for
    // rows stored from the top down, the order of the pixel array.
    Bytes tga = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), 0, uint8_t(h), 0, 8, 0x20};
    const Bytes packets = encode(pixels);
    tga.insert(tga.end(), packets.begin(), packets.end());

    const std::string dir = JX_TEST_DATA_DIR;
    const char* regen = std::getenv("JX_REGENERATE_FIXTURES");
    // The write comes before the read below, so a regenerating run compares against the file it
    // has just written. The PGM is not rewritten here and still has to match the pixels.
    if (regen && *regen == '1')
        oxtest::writeBytes(dir + "/tga_rle_gray.tga", std::string(tga.begin(), tga.end()));
    const std::string committed = oxtest::readBytes(dir + "/tga_rle_gray.tga");
    ASSERT_EQ(committed, std::string(tga.begin(), tga.end())) << "the encoder's output changed";

    // ImageMagick's decoding: a binary PGM "P5\n64 40\n255\n" followed by the pixels.
    const std::string pgm = oxtest::readBytes(dir + "/tga_rle_gray.pgm");
    const std::string header = "P5\n64 40\n255\n";
    ASSERT_EQ(pgm.substr(0, header.size()), header);
    const std::string magick = pgm.substr(header.size());
    ASSERT_EQ(magick.size(), pixels.size());
    EXPECT_EQ(magick, std::string(pixels.begin(), pixels.end()));

    Bytes decoded(pixels.size());
    // The packets start after the 18 header bytes. They are taken from the committed file, so the
    // decoder is checked on the same bytes that ImageMagick read.
    const Bytes fromFile(committed.begin() + 18, committed.end());
    ASSERT_EQ(decodeInto(fromFile, decoded), int(pixels.size()));
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), magick);
}

TEST(oxScrambler, DescramblesWholeBuffersAndPrefixes) {
    std::mt19937 rng(5);
    // The lengths lie on and around 64, 256 and 512, the last being the prefix length used below.
    // 70000 no longer fits in 16 bits.
    for (int length : {1, 2, 63, 64, 65, 255, 256, 511, 512, 513, 1000, 70000}) {
        Bytes plain(static_cast<size_t>(length));
        for (auto& b : plain)
            b = static_cast<unsigned char>(rng());
        Bytes s = plain;
        oxEncrypt(s.data(), length);
        if (length >= 16) {
            EXPECT_NE(s, plain) << length;
        }
        Bytes whole = s;
        // A count of -1 descrambles the whole buffer.
        oxDecrypt(whole.data(), length, -1);
        EXPECT_EQ(whole, plain) << length;
        Bytes prefix = s;
        // The total length is passed even though only 512 bytes are wanted, because the key is
        // derived from it.
        oxDecrypt(prefix.data(), length, 512);
        const size_t n = std::min<size_t>(512, size_t(length));
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.begin() + long(n), plain.begin())) << length;
        // Bytes after the prefix must still be scrambled. For lengths up to 512, n equals the
        // length and this range is empty.
        EXPECT_TRUE(std::equal(prefix.begin() + long(n), prefix.end(), s.begin() + long(n)))
            << length;
    }
}

TEST(oxScrambler, KeyDependsOnTheTotalLength) {
    // Every buffer has the same fill, so a difference in the first 16 bytes can come only from the
    // total length. The total must be at least 16 for the copy to stay in range.
    auto scrambledPrefix = [](int total) {
        Bytes b(size_t(total), 0x41);
        oxEncrypt(b.data(), total);
        return Bytes(b.begin(), b.begin() + 16);
    };
    // In hex 300 is 0x12C, 400 is 0x190 and 600 is 0x258, hence the second bytes 1, 1 and 2. For
    // 20 and 100 that byte is 0 in both, so only the threshold tells them apart.
    EXPECT_NE(scrambledPrefix(300), scrambledPrefix(600)); // second bytes 1 and 2
    EXPECT_NE(scrambledPrefix(20), scrambledPrefix(100));  // either side of the threshold
    EXPECT_EQ(scrambledPrefix(300), scrambledPrefix(400)); // same second byte, same side
    Bytes nothing = {1, 2};
    // A zero length, a negative length and a count below -1 must each leave the buffer as it was.
    oxEncrypt(nothing.data(), 0);
    oxDecrypt(nothing.data(), -5, -1);
    oxDecrypt(nothing.data(), 2, -2);
    EXPECT_EQ(nothing, (Bytes{1, 2}));
    // A count beyond the length is held to the length.
    Bytes b = {9, 9, 9};
    oxEncrypt(b.data(), 3);
    oxDecrypt(b.data(), 3, 100);
    EXPECT_EQ(b, (Bytes{9, 9, 9}));
}
