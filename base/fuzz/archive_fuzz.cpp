// Fuzz target of the archive reader: any input read as an archive of a graph of nodes that use
// every kind of value (path nodes included) fails cleanly or reads soundly; what reads soundly
// writes back, and the graph read from that writes the same bytes again.
#include "dString.h"
#include "oxpath.h"
#include "oxvector.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

int first(int x) {
    return x + 1;
}
int second(int x) {
    return x - 1;
}

class FuzzLeaf : public poCPersistence {
  public:
    void serialize(poCArchive& ar, bool loading) override {
        ar.serialize(value, loading);
        ar.serialize(name, loading);
    }
    int32_t value = 0;
    dCString name;
};

// Nodes reference one another without owning: the target deletes every node it finds alive.
class FuzzNode : public poCPersistence {
  public:
    FuzzNode() { live().insert(this); }
    ~FuzzNode() override {
        live().erase(this);
        delete[] text;
    }
    static std::set<FuzzNode*>& live() {
        static std::set<FuzzNode*> nodes;
        return nodes;
    }
    void serialize(poCArchive& ar, bool loading) override {
        if (ar._isFirstSerialize("FuzzNode"))
            ar.serialize(classWide, loading);
        ar.addFunction("first", first);
        ar.addFunction("second", second);
        ar.serialize(flag, loading);
        ar.serialize(u8, loading);
        ar.serialize(i8, loading);
        ar.serialize(i16, loading);
        ar.serialize(u16, loading);
        ar.serialize(i32, loading);
        ar.serialize(u32, loading);
        ar.serialize(i64, loading);
        ar.serialize(real, loading);
        if (loading)
            delete[] text;
        ar.serialize(text, loading);
        ar.serialize(raw, sizeof raw[0], 3, loading);
        ar.serialize(vector, loading);
        ar.serialize(function, loading);
        ar.serialize(leaf, loading);
        ar.serialize(next, loading);
        ar.serialize(pair, 2, loading);
        ar.serialize(path, loading);
    }
    static int32_t classWide;
    bool flag = false;
    unsigned char u8 = 0;
    signed char i8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    float real = 0;
    char* text = nullptr;
    int32_t raw[3] = {};
    oxCVector3d vector{0, 0, 0};
    int (*function)(int) = nullptr;
    FuzzLeaf leaf;
    FuzzNode* next = nullptr;
    FuzzNode* pair[2] = {};
    oxCPath path;
};
int32_t FuzzNode::classWide = 0;

// A derived class behind the base-class gate, of another version.
class FuzzDerived : public FuzzNode {
  public:
    void serialize(poCArchive& ar, bool loading) override {
        if (ar.serializeBase(*this, loading))
            FuzzNode::serialize(ar, loading);
        ar.serialize(extra, loading);
    }
    short version() const override { return 2; }
    int16_t extra = 0;
};

poNDynCreate::factory<FuzzLeaf> g_leaf("FuzzLeaf");
poNDynCreate::factory<FuzzNode> g_node("FuzzNode");
poNDynCreate::factory<FuzzDerived> g_derived("FuzzDerived");

// Reads two roots; false when the archive failed.
bool readRoots(const unsigned char* data, size_t size, FuzzNode* roots[2]) {
    poCArchive ar;
    roots[0] = roots[1] = nullptr;
    if (ar.openMemory(data, size)) {
        ar.serialize(roots[0], true);
        ar.serialize(roots[1], true);
    }
    return ar.close();
}

std::vector<unsigned char> writeRoots(FuzzNode* roots[2]) {
    poCArchive ar;
    ar.openMemory();
    ar.serialize(roots[0], false);
    ar.serialize(roots[1], false);
    if (!ar.close())
        abort(); // a graph read soundly always writes
    return ar.getBytes();
}

void deleteAllNodes() {
    while (!FuzzNode::live().empty())
        delete *FuzzNode::live().begin();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    FuzzNode* roots[2];
    const bool sound = readRoots(data, size, roots);
    if (sound) {
        const std::vector<unsigned char> once = writeRoots(roots);
        deleteAllNodes();
        if (!readRoots(once.data(), once.size(), roots))
            abort();
        if (writeRoots(roots) != once)
            abort();
    }
    deleteAllNodes();
    return 0;
}
