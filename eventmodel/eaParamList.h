// The list of parameter types: eaCParamList, a wrapped list of eaCParam that can print itself
// to the library's error object, and eaCParamListSearchable, the front object's list, kept
// sorted by key so that grammars and grammar rules find a type by binary search.
#pragma once

#include "eaParam.h"
#include "eaWrappedList.h"

class eaCParamList : public eaCWrappedList<eaCParam> {
  public:
    explicit eaCParamList(unsigned int slots = 256, bool owns = true, eaAllocator alloc = eaRealloc)
        : eaCWrappedList<eaCParam>(slots, owns, alloc) {}

    // One report per type, in list order: "Entry %d: ident %c%c%c%c name %s".
    virtual void dumpList();
};

class eaCParamListSearchable : public eaCParamList {
  public:
    eaCParamListSearchable() : eaCParamList(256, true, eaRealloc) {}

    // Sorts the types by ascending key.
    virtual void sortByKey();
    // The type of the key in the sorted list; null when none has it (one of several that do).
    virtual eaCParam* getParamByKey(unsigned int key);

    // Orders two item pointers by the keys of their types (unsigned comparison).
    static int compare(const void* a, const void* b);

    // The base part through the archive's base-class step: the owned list.
    void serialize(poCArchive& archive, bool loading) override;

  private:
    // 1 when the key of the type at index is greater than key, -1 when smaller, 0 when equal.
    int testKey(unsigned int index, unsigned int key);
    eaCParam* binarySearch(int64_t low, int64_t high, unsigned int key);
};
