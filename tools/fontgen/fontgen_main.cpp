// fontgen: renders the game's bitmap font images from outline fonts at build time.
#include "fgfontset.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The caller picks the stream: asked-for help goes to stdout with exit code 0, a bad command line
// to stderr with 2.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: fontgen --out DIR --regular FONT.ttf --bold FONT.ttf\n"
                 "Writes the bitmap fonts font8a, font12a, font16a (regular) and font24,\n"
                 "font32 (bold) with their page-1 images (name + \"b\") into DIR, each with a\n"
                 ".rects file listing every glyph's rectangle (slot x y width height).\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::string regular;
    std::string bold;
    for (int i = 1; i < argc; ++i) {
        // False for the last argument, so a flag that ends the line without its value falls
        // through to the unexpected-argument branch.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        }
        // The value is taken as it stands, even if it begins with dashes, and ++i keeps the loop
        // from reading it as a flag. A repeated flag overwrites the earlier value.
        if (!std::strcmp(argv[i], "--out") && hasValue)
            outDir = argv[++i];
        else if (!std::strcmp(argv[i], "--regular") && hasValue)
            regular = argv[++i];
        else if (!std::strcmp(argv[i], "--bold") && hasValue)
            bold = argv[++i];
        else {
            std::fprintf(stderr, "fontgen: unexpected argument \"%s\"\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    // An empty value counts as missing too.
    if (outDir.empty() || regular.empty() || bold.empty()) {
        usage(stderr);
        return 2;
    }
    std::error_code ec;
    // With an error_code this reports failure through ec instead of throwing; a directory that
    // already exists is no error.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "fontgen: cannot create %s: %s\n", outDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::string error;
    if (!fgWriteFonts(outDir, regular, bold, stdout, error)) {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
