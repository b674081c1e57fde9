// What the containers share about their items and slots: how an owned item is destroyed
// (persistent items and plain records are deleted, character strings made with new[] are
// released as arrays), how the slot array is made, how an owning container claims the items it
// read from an archive, and eaCSlots<T>, the fields and slot array of the list and the array.
#pragma once

#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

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

// The fields of eaCList<T> and eaCArray<T> in their order, and their slot array: made at
// construction from the allocator (nothing while `dyn` is set: an archive fills it), released
// only by the container.
template <class T> class eaCSlots : public poCPersistence {
  public:
    eaCSlots(const eaCSlots&) = delete;
    eaCSlots& operator=(const eaCSlots&) = delete;

    short version() const override { return 0; }

    // Null outside the slots.
    virtual T* getItem(unsigned int index) { return index < capacity ? items[index] : nullptr; }
    virtual unsigned int getNumItems() { return count; }

    unsigned int getCapacity() const { return capacity; }
    bool isOwning() const { return owning; }

  protected:
    eaCSlots(unsigned int slots, bool owns, eaAllocator alloc)
        : items(nullptr), count(0), capacity(0), cursor(0), allocator(alloc), owning(owns) {
        if (dyn)
            return;
        items = eaAllocateSlots<T>(allocator, slots);
        capacity = items ? slots : 0;
    }
    ~eaCSlots() override = default;

    // Gives the slot array back to its allocator; the container is then empty and has no slots.
    void releaseSlots() {
        if (items && allocator)
            allocator(items, 0);
        items = nullptr;
        capacity = 0;
        count = 0;
        cursor = 0;
    }

    T** items;
    uint32_t count;
    uint32_t capacity;
    uint32_t cursor;
    eaAllocator allocator;
    bool owning;
};
