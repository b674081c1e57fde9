// Fuzz target of the TGA reader: any bytes either decode into a consistent image or fail, and
// never read or write outside the input and the image.
#include "oximagefile.h"
#include "oxpalette.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    oxCImageFile image;
    const bool ok = image.loadMemory(data, int(size));
    if (!image.getRaw()) {
        if (ok)
            abort(); // a decoded image has pixels
        return 0;
    }
    const int w = image.getWidth(), h = image.getHeight();
    if (w < 1 || w > 0xFFFF || h < 1 || h > 0xFFFF)
        abort();
    if ((image.getPalette() != nullptr) != (image.getFormat() == oxIMAGEFILE_INDEXED))
        abort();
    if (image.getPalette() && image.getPalette()->getSize() != 256)
        abort();

    // Every pixel is readable (the sanitizer sees any read past the buffer); large images are
    // sampled along their edges to keep runs fast.
    const size_t pixels = size_t(w) * size_t(h);
    uint32_t sum = 0;
    if (pixels <= (1u << 16)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sum += image.getPixel(x, y).getARGB();
    } else {
        for (int x = 0; x < w; ++x)
            sum += image.getPixel(x, 0).getARGB() + image.getPixel(x, h - 1).getARGB();
    }
    image.hasAlpha();

    // A copy holds equal pixels in a buffer of its own.
    oxCImageFile copy(image);
    const size_t bytes = pixels * size_t(image.getRawBPP());
    if (copy.getRaw() == image.getRaw() || std::memcmp(copy.getRaw(), image.getRaw(), bytes) != 0)
        abort();
    return sum == 0x12345678u ? 1 : 0;
}
