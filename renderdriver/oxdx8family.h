// The rules every family of device objects shares (windows, viewports, textures, fonts,
// materials, meshes, vertex buffers, images): look-up by name, by index, and removal from the
// family's list.
#pragma once

#include "oxlist.h"
#include "oxname.h"

// The first object, in list order, with the name (hash first, then the text).
template <class T> T* oxDX8FindByName(const oxCList<T*>& list, const oxCName& name) {
    for (int i = 0; i < list.count; ++i)
        if (list[i] && list[i]->getName() == name)
            return list[i];
    return nullptr;
}

// A negative index answers the current object, an index below the count that item, any other
// index null.
template <class T, class C> T* oxDX8GetByIndex(const oxCList<T*>& list, int index, C* current) {
    if (index < 0)
        return current;
    if (index < list.count)
        return list[index];
    return nullptr;
}

// An index outside 0..count-1 answers null.
template <class T> T* oxDX8GetInRange(const oxCList<T*>& list, int index) {
    if (index < 0 || index >= list.count)
        return nullptr;
    return list[index];
}

// Removes every occurrence, keeping the order of the others.
template <class T> void oxDX8RemoveFromFamily(oxCList<T*>& list, T* object) {
    list.removeAll(object);
}
