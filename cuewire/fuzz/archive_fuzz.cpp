// Fuzz target of the event system's archive reader: any input read as a root that owns a
// system, its records and the conditions and actions it refers to fails cleanly or reads
// soundly; a sound one that was read runs a few updates (polling its blocks, going on with its
// actions) without fault.
#include "cuewiretest.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cwtest::world() = cwtest::World();
    cwtest::world().released = {"h@1", "h@3"};
    cwtest::world().passing["a"] = {1, 2};
    poCArchive ar;
    if (!ar.openMemory(data, size))
        return 0;
    cwtest::TestRoot* root = nullptr;
    ar.serialize(root, true);
    if (!ar.claim(root))
        root = nullptr;
    // What a sound read made that nobody claimed is the caller's.
    std::vector<poCPersistence*> unclaimed;
    for (size_t i = 0; i < ar.getNumObjects(); ++i)
        if (ar.getObject(i) != root && !ar.isClaimed(ar.getObject(i)))
            unclaimed.push_back(ar.getObject(i));
    const bool sound = ar.close();
    if (sound && root && root->system && root->system->isRead())
        for (int i = 0; i < 3; ++i)
            root->system->update();
    cwtest::world().log.clear();
    delete root;
    if (sound)
        for (poCPersistence* p : unclaimed)
            delete p;
    return 0;
}
