// What the containers share about their items and slots: how an owned item is destroyed
// (persistent items and plain records are deleted, character strings made with new[] are
// released as arrays), how the slot array is made, and how an owning container claims the
// items it read from an archive.
#pragma once

#include "eaLibrary.h"
#include "poArchive.h"

#include <cstdint>
#include <type_traits>

template <class T> inline void eaDestroyItem(T* item) {
    delete item;
}
template <> inline void eaDestroyItem<char>(char* item) {
    delete[] item;
}

// n empty slots from the allocator; null when there is no allocator, n is 0 or too large for
// the allocator's byte count, or the allocation fails.
template <class T> T** eaAllocateSlots(eaAllocator alloc, uint32_t n) {
    if (!alloc || n == 0 || n > 0xFFFFFFFFu / sizeof(T*))
        return nullptr;
    T** slots = static_cast<T**>(alloc(nullptr, unsigned(n * sizeof(T*))));
    if (slots)
        for (uint32_t i = 0; i < n; ++i)
            slots[i] = nullptr;
    return slots;
}

// An owning container deletes its items: it claims those it read, and empties the slot of an
// item that another owner claimed first. Returns how many slots were emptied.
template <class T> uint32_t eaClaimItems(poCArchive& archive, T** items, uint32_t n) {
    uint32_t emptied = 0;
    if constexpr (std::is_base_of_v<poCPersistence, T>) {
        for (uint32_t i = 0; i < n; ++i) {
            if (items[i] && !archive.claim(items[i])) {
                items[i] = nullptr;
                ++emptied;
            }
        }
    }
    return emptied;
}
