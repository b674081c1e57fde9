// Fuzz target of the containers' archive records: any input read as an archive of lists,
// sparse arrays and a wrapped list fails cleanly or reads soundly, and no item ends up with
// two owners. Afterwards the roots are deleted; a failed read has deleted every object it made
// that nobody claimed, so that a leak shows a container that deletes what it did not claim.
#include "dString.h"
#include "eaArray.h"
#include "eaIdent.h"
#include "eaList.h"
#include "eaWrappedList.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdint>
#include <vector>

namespace {

class FuzzItem : public poCPersistence {
  public:
    void serialize(poCArchive& ar, bool loading) override { ar.serialize(value, loading); }
    int32_t value = 0;
};

class FuzzWrapped : public eaCWrappedList<FuzzItem> {};

poNDynCreate::factory<FuzzItem> g_item("FuzzItem");
poNDynCreate::factory<eaCList<FuzzItem>> g_list("eaCList<FuzzItem>");
poNDynCreate::factory<eaCArray<FuzzItem>> g_array("eaCArray<FuzzItem>");
poNDynCreate::factory<FuzzWrapped> g_wrapped("FuzzWrapped");
poNDynCreate::factory<eaCList<eaCIdent>> g_identList("eaCList<eaCIdent>");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    poCArchive ar;
    std::vector<poCPersistence*> roots;
    if (ar.openMemory(data, size)) {
        eaCList<FuzzItem>* list = nullptr;
        eaCArray<FuzzItem>* array = nullptr;
        FuzzWrapped* wrapped = nullptr;
        eaCList<eaCIdent>* idents = nullptr;
        eaCArray<dCString>* strings = nullptr;
        ar.serialize(list, true);
        ar.serialize(array, true);
        ar.serialize(wrapped, true);
        ar.serialize(idents, true);
        ar.serialize(strings, true);
        for (poCPersistence* p :
             {static_cast<poCPersistence*>(list), static_cast<poCPersistence*>(array),
              static_cast<poCPersistence*>(wrapped), static_cast<poCPersistence*>(idents),
              static_cast<poCPersistence*>(strings)})
            if (p && ar.claim(p))
                roots.push_back(p);
        // Walk what was read, as a user would.
        if (list)
            for (FuzzItem* i = list->getFirstItem(); i; i = list->getNextItem())
                (void)i->value;
        if (array)
            for (FuzzItem* i = array->getFirstItem(); i; i = array->getNextItem())
                (void)i->value;
        if (wrapped)
            for (FuzzItem* i = wrapped->getFirstItem(); i; i = wrapped->getNextItem())
                (void)i->value;
    }
    const bool sound = ar.close();
    for (poCPersistence* p : roots)
        delete p;
    // A sound archive leaves what nobody claimed to its reader: here the unclaimed items.
    if (sound)
        for (size_t i = 0; i < ar.getNumObjects(); ++i)
            if (!ar.isClaimed(ar.getObject(i)))
                delete ar.getObject(i);
    return 0;
}
