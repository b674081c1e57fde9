// The file names of a level's parts, from the level list's script name or the "current"
// folder's numbering.
#include "ingame/levelfiles.h"

#include "shell/jx.h"
#include "shell/levellist.h"

#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

namespace {

constexpr int kParts = 4;
constexpr size_t kNameSize = 260;
char names[kParts][kNameSize];

// The script name with the text after its last dot (in the last path component) replaced by the
// extension; a name without one gets ".extension". Cut to the buffer.
void replaceExtension(char* out, const char* script, const char* extension) {
    const char* slash = std::strrchr(script, '\\');
    const char* dot = std::strrchr(script, '.');
    size_t stem = std::strlen(script);
    if (dot && (!slash || dot > slash))
        stem = size_t(dot - script);
    std::snprintf(out, kNameSize, "%.*s.%s", int(stem), script, extension);
}

} // namespace

const char* getLevelFileName(int32_t part, int32_t levelIndex) {
    if (part < 0 || part >= kParts)
        return nullptr;
    const oxCList<levelData*>& levels = theJx.levels;
    if (levelIndex == -1 || levelIndex >= levels.count)
        levelIndex = campaignLevelIndex;
    char* out = names[part];
    if (levelIndex < 0) {
        // Two digits as the folder's files are numbered; a larger number prints whole.
        const long long n = -static_cast<long long>(levelIndex);
        static const char* const kFormats[kParts] = {
            "current\\level%02lld.qlv.map", "current\\level%02lld.qlv", "current\\level%02lld.oxc",
            "current\\level%02lld.oxh"};
        std::snprintf(out, kNameSize, kFormats[part], n);
        return out;
    }
    const levelData* level = levelIndex < levels.count ? levels[levelIndex] : nullptr;
    const char* script = level && level->fileName ? level->fileName : "";
    switch (part) {
    case LEVEL_FILE_MAP:
        std::snprintf(out, kNameSize, "%s.map", script);
        break;
    case LEVEL_FILE_SCRIPT:
        std::snprintf(out, kNameSize, "%s", script);
        break;
    case LEVEL_FILE_COLOUR:
        replaceExtension(out, script, "oxc");
        break;
    default:
        replaceExtension(out, script, "oxh");
        break;
    }
    return out;
}
