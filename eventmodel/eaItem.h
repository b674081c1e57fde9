// How a container destroys an item it owns: persistent items and plain records are deleted,
// character strings (allocated with new[]) are released as arrays.
#pragma once

template <class T> inline void eaDestroyItem(T* item) {
    delete item;
}
template <> inline void eaDestroyItem<char>(char* item) {
    delete[] item;
}
