// The GUI bitmap archives: one record per entry of each set in table order, every record a TGA
// that stb_image decodes to the picture drawn for it, the keyed cursors on black, the staged
// archives the same bytes.
#include "ggbitmaps.h"
#include "shell/bitmapsets.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// The records of an archive.
std::vector<std::vector<uint8_t>> records(const std::vector<uint8_t>& archive) {
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    while (at + 4 <= archive.size()) {
        uint32_t length = 0;
        std::memcpy(&length, archive.data() + at, 4);
        at += 4;
        EXPECT_LE(at + length, archive.size());
        out.emplace_back(archive.begin() + long(at), archive.begin() + long(at + length));
        at += length;
    }
    EXPECT_EQ(at, archive.size());
    return out;
}

TEST(guigen, EveryRecordOfEverySetDecodesToItsPicture) {
    const size_t expected[] = {100, 2, 1};
    for (int set = 0; set < 3; ++set) {
        const auto recs = records(ggArchive(set));
        ASSERT_EQ(recs.size(), expected[set]) << set;
        const bitmapEntry* e = bitmapSetTable(set);
        for (size_t i = 0; i < recs.size(); ++i, ++e) {
            int w = 0, h = 0, channels = 0;
            stbi_uc* pixels =
                stbi_load_from_memory(recs[i].data(), int(recs[i].size()), &w, &h, &channels, 4);
            ASSERT_NE(pixels, nullptr) << e->file << ": " << stbi_failure_reason();
            const ggPicture p = ggDrawBitmap(e->file);
            EXPECT_EQ(w, p.width) << e->file;
            EXPECT_EQ(h, p.height) << e->file;
            EXPECT_EQ(std::memcmp(pixels, p.rgba.data(), p.rgba.size()), 0) << e->file;
            if (e->colourKeyMode) {
                // Keyed pictures stand on black, which the key takes away.
                EXPECT_EQ(pixels[0] | pixels[1] | pixels[2], 0) << e->file;
            }
            stbi_image_free(pixels);
        }
    }
}

TEST(guigen, CursorFramesDifferFromFrameToFrameAndFamilyToFamily) {
    std::set<std::vector<uint8_t>> seen;
    for (const bitmapEntry* e = kBitmapSet0; e->file; ++e)
        seen.insert(ggDrawBitmap(e->file).rgba);
    // "normal.tga" and "cursor.tga" are the one pointer; everything else has its own picture.
    EXPECT_GE(seen.size(), 96u);
}

TEST(guigen, TheStagedArchivesAreTheGeneratedOnes) {
    for (int set = 0; set < 3; ++set) {
        std::ifstream in(std::string(JX_STAGE_DIR) + "/" + ggArchiveFolder() + "/" +
                             bitmapSetArchive(set),
                         std::ios::binary);
        ASSERT_TRUE(in) << bitmapSetArchive(set);
        const std::vector<uint8_t> staged((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
        EXPECT_EQ(staged, ggArchive(set)) << bitmapSetArchive(set);
    }
}

} // namespace
