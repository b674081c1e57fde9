// Fuzz target of the scene script: the first byte picks the error level, child mode and the
// scene's reading flags; the rest is read as a scene script (text, or binary when it begins
// with the binary mark) into a fresh scene through the test driver's context. Whatever was read
// is run for a few frames, each updated and drawn through that context, written in binary and
// read back into a second scene, and every node is copied once.
#include "activecontext.h"
#include "fuzzframes.h"
#include "fuzzinput.h"
#include "oxkeywords.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A second memory file, for the binary copy.
std::string scratchFile() {
    static int fd = memfd_create("scene-copy", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        return {};
    return "/proc/self/fd/" + std::to_string(fd);
}

bool readInto(oxCScene& scene, const std::string& file, uint8_t mode) {
    static oxCScript& in = *new oxCScript; // destroying a script unloads the symbol table
    if (!in.openRead(file.c_str(), true))
        return false;
    in.setErrorLevel(oxScriptErrorLevel(mode >> 6 < 3 ? mode >> 6 : 0));
    const bool ok = (mode & 1) ? scene.readChildScript(&in, &scene) : scene.readScript(&in);
    in.close();
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const std::string file = oxfuzz::memoryFile(data + 1, size - 1, "scene");
    if (file.empty())
        return 0;
    static oxtest::ActiveContext& active = *new oxtest::ActiveContext;
    if (!active.get())
        abort(); // the test driver module did not load
    active->log().clear();
    if (!oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + JX_FUZZ_SYMBOLS).c_str(),
                                oxKEYWORD_PREFIX, -1))
        return 0;

    const uint8_t mode = data[0];
    // Maps keep their points in memory only; no image is read or written.
    uint32_t flags = OX_SCENE_MAP_NO_IMAGES;
    if (mode & 2)
        flags |= OX_SCENE_SKIP_CAMERAS;
    if (mode & 4)
        flags |= OX_SCENE_FOLD_DUMMIES;
    if (mode & 8)
        flags |= OX_SCENE_UNIQUE_TEXTURES | OX_SCENE_UNIQUE_KEYFRAME_LISTS;
    oxCScene scene;
    scene.setFlag(flags);
    readInto(scene, file, mode);

    const float times[] = {0.0f, 0.05f, 0.1f, 2.5f};
    oxfuzz::runFrames(scene, active.get(), times);
    active->log().clear();

    oxCNodeIterator it;
    it.setRootNode(&scene);
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext())
        delete scene.duplicateTree(*n);

    const std::string copy = scratchFile();
    if (copy.empty())
        return 0;
    {
        static oxCScript& out = *new oxCScript;
        if (!out.openWrite(copy.c_str(), true))
            return 0;
        scene.writeScript(&out);
        out.close();
    }
    oxCScene second;
    second.setFlag(OX_SCENE_MAP_NO_IMAGES);
    readInto(second, copy, 0);
    return 0;
}
