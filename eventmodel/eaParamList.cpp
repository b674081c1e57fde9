// The parameter list: the dump of its types, the sort by key and the binary search.
#include "eaParamList.h"

#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

namespace {
poNDynCreate::factory<eaCParamList> g_paramListFactory("eaCParamList");
poNDynCreate::factory<eaCParamListSearchable> g_searchableFactory("eaCParamListSearchable");
} // namespace

void eaCParamList::dumpList() {
    int number = 0;
    for (eaCParam* p = getFirstItem(); p; p = getNextItem(), ++number) {
        const unsigned int key = p->getIdent();
        eaErr.ignore("Entry %d: ident %c%c%c%c name %s", number, char(key & 0xFF),
                     char(key >> 8 & 0xFF), char(key >> 16 & 0xFF), char(key >> 24 & 0xFF),
                     p->getName() ? p->getName() : "");
    }
}

// Unsigned, as testKey compares: a difference of keys would wrap for keys with the top bit set
// and leave the list out of the order the search assumes.
int eaCParamListSearchable::compare(const void* a, const void* b) {
    const eaCParam* pa = *static_cast<eaCParam* const*>(a);
    const eaCParam* pb = *static_cast<eaCParam* const*>(b);
    const unsigned int ka = pa ? pa->getIdent() : 0;
    const unsigned int kb = pb ? pb->getIdent() : 0;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

void eaCParamListSearchable::sortByKey() {
    if (list)
        list->sort(compare);
}

int eaCParamListSearchable::testKey(unsigned int index, unsigned int key) {
    const eaCParam* p = getItem(index);
    const unsigned int k = p ? p->getIdent() : 0;
    return k > key ? 1 : k < key ? -1 : 0;
}

eaCParam* eaCParamListSearchable::binarySearch(int64_t low, int64_t high, unsigned int key) {
    while (low <= high) {
        const int64_t mid = (low + high) / 2;
        const int r = testKey(unsigned(mid), key);
        if (r == 0)
            return getItem(unsigned(mid));
        if (low == high)
            return nullptr;
        if (r > 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

eaCParam* eaCParamListSearchable::getParamByKey(unsigned int key) {
    return binarySearch(0, int64_t(getNumItems()) - 1, key);
}

void eaCParamListSearchable::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        eaCParamList::serialize(archive, loading);
}
