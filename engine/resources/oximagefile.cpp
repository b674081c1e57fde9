// oxCImageFile: pixels in memory, the TGA decoder (types 1, 2, 3 and their run-length forms 9,
// 10, 11) and the uncompressed true-colour writer.
#include "oximagefile.h"

#include "oxfile.h"
#include "oxpalette.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Holds an image as one byte per pixel (grey or palette index) or as four bytes in the order blue,
// green, red, alpha, with rows stored from the top down. Both load and loadMemory end in decode,
// which validates the header, sizes the image through setSize and then expands the file's rows
// into it. setSize is the one place that allocates the buffer and the palette, and clear releases
// both, so copying and decoding go through them. save writes from the same buffer, using getPixel
// where the stored bytes are not yet the final colours.
constexpr size_t kHeaderSize = 18;

uint16_t le16(const unsigned char* p) {
    // Built from single bytes, so neither the alignment of p nor the byte order of the machine
    // matters: 0x00, 0x04 gives 1024.
    return uint16_t(p[0] | p[1] << 8);
}

// How the file stores a pixel, and so how it becomes one of the image's.
enum class Source { Byte, Rgb16, Rgb24, Rgba32 };

// A1R5G5B5: each channel shifted left by 3; alpha from the top bit alone.
void rgb16(uint16_t v, unsigned char* dst) {
    // Blue is in the low five bits and red in bits 10 to 14. The shift leaves the low three bits
    // zero, so a full channel of 31 becomes 248 and not 255.
    dst[0] = static_cast<unsigned char>((v & 0x1F) << 3);
    dst[1] = static_cast<unsigned char>(((v >> 5) & 0x1F) << 3);
    dst[2] = static_cast<unsigned char>(((v >> 10) & 0x1F) << 3);
    dst[3] = (v & 0x8000) ? 255 : 0;
}

// n file pixels into n image pixels.
void convertPixels(Source source, const unsigned char* src, unsigned char* dst, int n) {
    // Byte sources fill one image byte per pixel and the others four, so dst needs n or 4n bytes.
    // Nothing is checked here; decode makes sure of the input and output room before it calls.
    switch (source) {
    case Source::Byte:
        std::memcpy(dst, src, size_t(n));
        break;
    case Source::Rgba32:
        std::memcpy(dst, src, size_t(n) * 4);
        break;
    case Source::Rgb16:
        for (int i = 0; i < n; ++i, src += 2, dst += 4)
            rgb16(le16(src), dst);
        break;
    case Source::Rgb24:
        for (int i = 0; i < n; ++i, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
        break;
    }
}

// One file pixel repeated into n image pixels.
void fillPixels(Source source, const unsigned char* src, unsigned char* dst, int n) {
    if (source == Source::Byte) {
        std::memset(dst, src[0], size_t(n));
        return;
    }
    // The pixel is converted once and then copied, so a long run costs no repeated conversion.
    unsigned char pixel[4];
    convertPixels(source, src, pixel, 1);
    for (int i = 0; i < n; ++i, dst += 4)
        std::memcpy(dst, pixel, 4);
}

// One colour-map entry of 1 to 4 bytes; alpha is dropped, palette colours are opaque.
oxCColour mapEntry(const unsigned char* p, int bytes) {
    switch (bytes) {
    case 1:
        return oxCColour(p[0], p[0], p[0], 255);
    case 2: {
        unsigned char c[4];
        rgb16(le16(p), c);
        return oxCColour(c[2], c[1], c[0], 255);
    }
    // Takes entries of 3 and 4 bytes. decode admits only map depths that give 1 to 4 bytes.
    default:
        return oxCColour(p[2], p[1], p[0], 255);
    }
}

} // namespace

int oxCImageFile::bytesPerPixel(oxImageFileFormat format) {
    switch (format) {
    case oxIMAGEFILE_GREY:
    case oxIMAGEFILE_INDEXED:
        return 1;
    case oxIMAGEFILE_COLOUR:
        return 4;
    }
    return 0;
}

oxCImageFile::oxCImageFile() = default;

oxCImageFile::oxCImageFile(const oxCImageFile& other) {
    *this = other;
}

oxCImageFile& oxCImageFile::operator=(const oxCImageFile& other) {
    if (this == &other)
        return *this;
    if (!other.data) {
        // A source without pixels still passes on its size and format.
        clear();
        width = other.width;
        height = other.height;
        format = other.format;
    } else if (setSize(other.width, other.height, other.format)) {
        // setSize has just allocated for the same size and format, so the lengths match. The
        // palette is copied by content into this image's own object, since each image deletes its
        // own.
        std::memcpy(data, other.data, size_t(width) * size_t(height) * size_t(getRawBPP()));
        if (palette && other.palette)
            *palette = *other.palette;
    }
    alpha_only = other.alpha_only;
    return *this;
}

oxCImageFile::~oxCImageFile() {
    clear();
}

void oxCImageFile::clear() {
    // Size and format stay as they were, so code that reads pixels has to test data and not width.
    // Nulling the pointers makes a second call harmless.
    delete palette;
    palette = nullptr;
    delete[] data;
    data = nullptr;
}

bool oxCImageFile::setSize(int newWidth, int newHeight, oxImageFileFormat newFormat) {
    clear();
    format = newFormat;
    // The size stays 0 x 0 until everything is allocated, so a failed call leaves an empty image.
    // The old pixels are gone by then in either case.
    width = height = 0;
    const int bpp = bytesPerPixel(newFormat);
    // A format without pixel storage only records its size and succeeds with data still null.
    if (bpp == 0) {
        width = newWidth;
        height = newHeight;
        return true;
    }
    // Dividing keeps the test itself from overflowing, and the checks for zero come first so that
    // the height can be a divisor.
    if (newWidth <= 0 || newHeight <= 0 ||
        size_t(newWidth) > SIZE_MAX / size_t(bpp) / size_t(newHeight))
        return false;
    const size_t bytes = size_t(newWidth) * size_t(newHeight) * size_t(bpp);
    data = new (std::nothrow) unsigned char[bytes];
    if (!data)
        return false;
    if (newFormat == oxIMAGEFILE_INDEXED) {
        palette = new (std::nothrow) oxCPalette(256);
        if (!palette || palette->getSize() != 256) {
            clear();
            return false;
        }
    }
    // Colour images start as opaque white. Grey and indexed pixels are left uninitialised until
    // the caller writes them.
    if (newFormat == oxIMAGEFILE_COLOUR)
        std::memset(data, 0xFF, bytes);
    width = newWidth;
    height = newHeight;
    return true;
}

void oxCImageFile::setPixel(int x, int y, const oxCColour& colour) {
    if (!data || x < 0 || y < 0 || x >= width || y >= height)
        return;
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    switch (format) {
    case oxIMAGEFILE_GREY:
        data[i] = static_cast<unsigned char>(colour.getIntensity());
        break;
    case oxIMAGEFILE_INDEXED:
        // An indexed image stores the closest palette entry, so getPixel may return a different
        // colour from the one set here.
        data[i] = static_cast<unsigned char>(palette->findColourNearest(colour));
        break;
    case oxIMAGEFILE_COLOUR: {
        unsigned char* p = data + i * 4;
        p[0] = static_cast<unsigned char>(colour.getBlue());
        p[1] = static_cast<unsigned char>(colour.getGreen());
        p[2] = static_cast<unsigned char>(colour.getRed());
        p[3] = static_cast<unsigned char>(colour.getAlpha());
        break;
    }
    }
}

oxCColour oxCImageFile::getPixel(int x, int y) const {
    if (!data || x < 0 || y < 0 || x >= width || y >= height)
        return oxCColour(0, 0, 0, 255);
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    switch (format) {
    case oxIMAGEFILE_GREY:
        return oxCColour(data[i], data[i], data[i], 255);
    case oxIMAGEFILE_INDEXED:
        return palette->getColour(data[i]);
    case oxIMAGEFILE_COLOUR: {
        const unsigned char* p = data + i * 4;
        // The red byte stands for all three colours here; the stored blue and green are ignored.
        if (alpha_only)
            return oxCColour(p[2], p[2], p[2], p[3]);
        return oxCColour(p[2], p[1], p[0], p[3]);
    }
    }
    return oxCColour(0, 0, 0, 255);
}

bool oxCImageFile::hasAlpha() const {
    if (!data || format != oxIMAGEFILE_COLOUR)
        return false;
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i)
        if (data[i * 4 + 3] != 255)
            return true;
    return false;
}

// ---- reading -------------------------------------------------------------------------------

bool oxCImageFile::load(const char* name, bool noAlphaRule) {
    if (!name)
        return false;
    oxCFile file;
    if (!file.open(name, oxFILE_MEMORY) || !file.getData() || file.getSize() <= 0)
        return false;
    if (oxCFile::use_encryption)
        file.decryptBuffer();
    // The marker is matched anywhere in the name and is case-sensitive. The result 0 clears the
    // image's alpha-only flag, whereas the -1 passed by loadMemory leaves the flag as it was.
    const int alphaOnly = (!noAlphaRule && std::strstr(name, "_a.tga")) ? 1 : 0;
    return decode(file.getData(), size_t(file.getSize()), alphaOnly);
}

bool oxCImageFile::loadMemory(const unsigned char* bytes, int length) {
    if (!bytes || length <= 0)
        return false;
    return decode(bytes, size_t(length), -1);
}

bool oxCImageFile::decode(const unsigned char* bytes, size_t length, int alphaOnly) {
    if (length < kHeaderSize)
        return false;
    const int idLength = bytes[0];
    const int mapType = bytes[1];
    const int type = bytes[2];
    const int mapFirst = le16(bytes + 3);
    const int mapLength = le16(bytes + 5);
    const int mapBits = bytes[7];
    const int fileWidth = le16(bytes + 12);
    const int fileHeight = le16(bytes + 14);
    const int depth = bytes[16];
    const bool topDown = (bytes[17] & 0x20) != 0;

    size_t pos = kHeaderSize + size_t(idLength);
    if (pos > length || fileWidth == 0 || fileHeight == 0)
        return false;

    // Run-length types 9 to 11 map onto 1 to 3. Other values, such as 0 or 12 (which gives 4),
    // match no branch below and are refused.
    const bool rle = type >= 9;
    const int kind = rle ? type - 8 : type;
    oxImageFileFormat fileFormat;
    Source source;
    if (kind == 1 && mapType == 1 && mapFirst + mapLength <= 256 && depth == 8) {
        // Indices wider than a byte could not address the 256-entry palette.
        fileFormat = oxIMAGEFILE_INDEXED;
        source = Source::Byte;
    } else if (kind == 2 && (depth == 15 || depth == 16)) {
        fileFormat = oxIMAGEFILE_COLOUR;
        source = Source::Rgb16;
    } else if (kind == 2 && (depth == 24 || depth == 32)) {
        fileFormat = oxIMAGEFILE_COLOUR;
        source = depth == 24 ? Source::Rgb24 : Source::Rgba32;
    } else if (kind == 3 && depth == 8) {
        fileFormat = oxIMAGEFILE_GREY;
        source = Source::Byte;
    } else {
        return false;
    }

    // The colour map is checked before the image is touched; indexed images keep it.
    oxCColour table[256];
    // Palette entries that the file does not define stay opaque black.
    for (oxCColour& c : table)
        c = oxCColour(0, 0, 0, 255);
    // A true-colour or grey file may carry a map too. It is checked and stepped over so that pos
    // reaches the pixels.
    if (mapType != 0) {
        if (mapBits < 7 || mapBits > 38)
            return false;
        // Rounds odd depths up to whole bytes: 15 and 16 bits give 2, 24 gives 3, 32 gives 4.
        const int entryBytes = (mapBits + 1) / 8;
        const size_t mapBytes = size_t(mapLength) * size_t(entryBytes);
        // pos is at most length here, so the subtraction cannot wrap.
        if (mapBytes > length - pos)
            return false;
        if (fileFormat == oxIMAGEFILE_INDEXED)
            for (int i = 0; i < mapLength; ++i)
                table[mapFirst + i] =
                    mapEntry(bytes + pos + size_t(i) * size_t(entryBytes), entryBytes);
        pos += mapBytes;
    }

    // Refuse sizes the bytes cannot hold before allocating for them: an uncompressed image
    // needs all its bytes, and a run-length packet of 1 + pixel bytes gives at most 128 pixels.
    const int fileBpp = (depth + 1) / 8;
    const size_t pixels = size_t(fileWidth) * size_t(fileHeight);
    const size_t available = length - pos;
    if (!rle && pixels * size_t(fileBpp) > available)
        return false;
    // With 1000 bytes left at 24 bits the limit is (1000 / 4 + 1) * 128 = 32128 pixels. This is
    // only an upper bound; the packet checks below still catch input that ends early.
    if (rle && pixels > (available / size_t(1 + fileBpp) + 1) * 128)
        return false;

    // Up to this point a refused file leaves the image unchanged. From setSize on the old pixels
    // are lost, even if decoding then fails.
    if (alphaOnly >= 0)
        alpha_only = alphaOnly != 0;
    if (!setSize(fileWidth, fileHeight, fileFormat))
        return false;
    if (palette)
        for (int i = 0; i < 256; ++i)
            palette->setColour(i, table[i]);

    const unsigned char* in = bytes + pos;
    const unsigned char* const end = bytes + length;
    const int outBpp = getRawBPP();
    const size_t rowBytes = size_t(fileWidth) * size_t(outBpp);
    // Run-length packets carry over from one row into the next.
    int remaining = 0;
    bool repeat = false;
    const unsigned char* value = nullptr;
    for (int row = 0; row < fileHeight; ++row) {
        // Without the top-down bit the file's first row is the bottom one, so it goes to
        // fileHeight - 1.
        const int y = topDown ? row : fileHeight - 1 - row;
        unsigned char* dst = data + size_t(y) * rowBytes;
        if (!rle) {
            // No bounds test is needed per row, because the size check above covered all the
            // uncompressed bytes.
            convertPixels(source, in, dst, fileWidth);
            in += size_t(fileWidth) * size_t(fileBpp);
            continue;
        }
        for (int x = 0; x < fileWidth;) {
            if (remaining == 0) {
                if (in >= end)
                    return false;
                const int h = *in++;
                remaining = (h & 0x7F) + 1;
                repeat = (h & 0x80) != 0;
                if (repeat) {
                    if (end - in < fileBpp)
                        return false;
                    // Points into the input instead of copying the pixel, and stays in use when
                    // the packet runs on into later rows.
                    value = in;
                    in += fileBpp;
                }
            }
            // Cuts the packet at the row end: with 10 pixels remaining and 4 left in the row, 4
            // are written now and 6 start the next row.
            const int n = remaining < fileWidth - x ? remaining : fileWidth - x;
            unsigned char* out = dst + size_t(x) * size_t(outBpp);
            if (repeat) {
                fillPixels(source, value, out, n);
            } else {
                // Each part of a raw packet is checked before it is read. Failing here returns
                // false but keeps the rows decoded so far in the image.
                if (end - in < ptrdiff_t(n) * fileBpp)
                    return false;
                convertPixels(source, in, out, n);
                in += ptrdiff_t(n) * fileBpp;
            }
            remaining -= n;
            x += n;
        }
    }
    // Bytes after the last pixel are ignored.
    return true;
}

// ---- writing -------------------------------------------------------------------------------

bool oxCImageFile::save(const char* name) const {
    // The header has 16 bits for each size, so larger images cannot be written.
    if (!name || !data || width > 0xFFFF || height > 0xFFFF)
        return false;
    const bool alpha = hasAlpha();
    const int bpp = alpha ? 4 : 3;

    oxCFile file;
    if (!file.open(name, oxFILE_WRITE))
        return false;
    unsigned char header[kHeaderSize] = {};
    // Type 2 is uncompressed true colour. The descriptor byte stays 0, which means bottom row
    // first, and so the loop below runs from the last row up.
    header[2] = 2;
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = static_cast<unsigned char>(bpp * 8);
    if (file.write(header, int(kHeaderSize)) != int(kHeaderSize))
        return false;

    // Rows are gathered into blocks of about 64 KB so that large images take few writes.
    const size_t rowBytes = size_t(width) * size_t(bpp);
    // A row of 1000 pixels at 3 bytes gives 65536 / 3000 = 21 rows per block. rowBytes is not
    // zero, since setSize allocates data only for a positive width.
    const size_t rowsPerBlock = rowBytes >= 65536 ? 1 : 65536 / rowBytes;
    std::vector<unsigned char> block;
    block.reserve(rowsPerBlock * rowBytes);
    // Grey, indexed and alpha-only images go through getPixel, so the file receives the resolved
    // colours and not the stored bytes.
    const bool direct = format == oxIMAGEFILE_COLOUR && !alpha_only;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            unsigned char bgra[4];
            if (direct) {
                std::memcpy(bgra, data + (size_t(y) * size_t(width) + size_t(x)) * 4, 4);
            } else {
                const oxCColour c = getPixel(x, y);
                bgra[0] = static_cast<unsigned char>(c.getBlue());
                bgra[1] = static_cast<unsigned char>(c.getGreen());
                bgra[2] = static_cast<unsigned char>(c.getRed());
                bgra[3] = static_cast<unsigned char>(c.getAlpha());
            }
            // With bpp 3 the alpha byte is left out.
            block.insert(block.end(), bgra, bgra + bpp);
        }
        // The test for row 0 writes out the last block, which may be only partly filled.
        if (block.size() >= rowsPerBlock * rowBytes || y == 0) {
            if (file.write(block.data(), int(block.size())) != int(block.size()))
                return false;
            block.clear();
        }
    }
    return true;
}
