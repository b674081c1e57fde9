// jxpicturecheck: compares a picture the game wrote (a TGA screenshot) with its golden image, as
// the tests' drawings are compared (JX_UPDATE_GOLDEN=1 writes the golden image instead).
//   jxpicturecheck <picture.tga> <golden folder> <name>
// Exit 0 when it matches, 1 when it differs or cannot be read, 2 for a wrong command line.
#include "golden.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: jxpicturecheck <picture.tga> <golden folder> <name>\n");
        return 2;
    }
    dx8golden::Picture picture;
    if (!dx8golden::loadTga(argv[1], &picture)) {
        std::fprintf(stderr, "jxpicturecheck: %s cannot be read as a picture\n", argv[1]);
        return 1;
    }
    // Stretched texels, edges and glyphs may fall a pixel apart with other rounding.
    const dx8golden::Tolerance tolerance{8, 1, 40};
    const testing::AssertionResult same =
        dx8golden::matchesGolden(picture, argv[2], argv[3], tolerance);
    if (!same) {
        std::fprintf(stderr, "jxpicturecheck: %s: %s\n", argv[3], same.message());
        return 1;
    }
    return 0;
}
