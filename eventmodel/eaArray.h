// eaCArray<T>: the event model's sparse array of pointers with numbered slots. Its capacity is
// fixed at construction; any slot may be empty. An owning array destroys the items it removes.
// A slot index past the capacity is refused and reported, an owned item refused is destroyed
// (set then answers false).
#pragma once

#include "eaSlots.h"

#include <cstdint>
#include <type_traits>

template <class T> class eaCArray : public eaCSlots<T> {
  protected:
    using eaCSlots<T>::items;
    using eaCSlots<T>::count;
    using eaCSlots<T>::capacity;
    using eaCSlots<T>::cursor;
    using eaCSlots<T>::allocator;
    using eaCSlots<T>::owning;
    using eaCSlots<T>::releaseSlots;

  public:
    // While `dyn` is set (an archive makes the array) nothing is allocated: serialize fills it.
    explicit eaCArray(unsigned int slots = 256, bool owns = true, eaAllocator alloc = eaRealloc)
        : eaCSlots<T>(slots, owns, alloc) {}
    // While `dyn` is set nothing is released.
    ~eaCArray() override {
        if (dyn)
            return;
        clear();
        releaseSlots();
    }
    eaCArray(const eaCArray&) = delete;
    eaCArray& operator=(const eaCArray&) = delete;

    void serialize(poCArchive& archive, bool loading) override;

    // Stores the item at the slot, removing what the slot held first.
    virtual bool set(T* item, unsigned int index) {
        if (index >= capacity) {
            eaErr.setData(kEaErrorLevel, "eaArray", __LINE__);
            eCError::handle("Array of capacity %u: item refused at index %u.", capacity, index);
            if (owning && item)
                eaDestroyItem(item);
            return false;
        }
        if (items[index] == item)
            return true;
        remove(index);
        items[index] = item;
        if (item)
            ++count;
        return true;
    }
    // Empties the slot, destroying an owned item; an empty slot is left alone.
    virtual void remove(unsigned int index) {
        if (index >= capacity || !items[index])
            return;
        if (owning)
            eaDestroyItem(items[index]);
        items[index] = nullptr;
        --count;
    }
    virtual void clear() {
        for (uint32_t i = 0; i < capacity; ++i)
            remove(i);
    }
    virtual T* getFirstItem() {
        cursor = 0;
        return getNextItem();
    }
    // The next occupied slot from the cursor on; null once the cursor reaches the capacity.
    virtual T* getNextItem() {
        while (cursor < capacity && !items[cursor])
            ++cursor;
        if (cursor >= capacity)
            return nullptr;
        return items[cursor++];
    }
};

// The record: count, capacity, the items as capacity references to persistent objects, cursor,
// the allocator (a function pointer, realloc made known first), the owning flag as one byte.
template <class T> void eaCArray<T>::serialize(poCArchive& archive, bool loading) {
    if constexpr (!std::is_base_of_v<poCPersistence, T>) {
        archive.fail("an array of plain items cannot be archived");
        return;
    } else {
        archive.addFunction(kEaReallocName, eaRealloc);
        if (!loading) {
            archive.serialize(count, false);
            archive.serialize(capacity, false);
            archive.serialize(items, capacity, false);
            archive.serialize(cursor, false);
            archive.serialize(allocator, false);
            archive.serialize(owning, false);
            return;
        }
        uint32_t readCount = 0, readCapacity = 0;
        archive.serialize(readCount, true);
        archive.serialize(readCapacity, true);
        if (archive.isFailed())
            return;
        if (readCount > readCapacity) {
            archive.fail("array of %u items in %u slots", readCount, readCapacity);
            return;
        }
        if (!archive.checkCount(readCapacity, 4, "array"))
            return;
        clear();
        releaseSlots();
        // The allocator comes after the items: the slots are made with the default one and
        // moved when the record names another.
        allocator = eaRealloc;
        if (readCapacity > 0) {
            items = eaAllocateSlots<T>(allocator, readCapacity);
            if (!items) {
                archive.fail("no memory for an array of %u slots", readCapacity);
                return;
            }
        }
        capacity = readCapacity;
        archive.serialize(items, capacity, true);
        count = 0;
        for (uint32_t i = 0; i < capacity; ++i)
            if (items[i])
                ++count;
        if (count != readCount)
            archive.fail("array of %u items holds %u", readCount, count);
        archive.serialize(cursor, true);
        if (cursor > capacity) {
            archive.fail("array cursor %u beyond its %u slots", cursor, capacity);
            cursor = 0;
        }
        eaAllocator readAllocator = nullptr;
        archive.serialize(readAllocator, true);
        if (readAllocator && readAllocator != allocator && capacity > 0) {
            T** moved = eaAllocateSlots<T>(readAllocator, capacity);
            if (moved) {
                for (uint32_t i = 0; i < capacity; ++i)
                    moved[i] = items[i];
                allocator(items, 0);
                items = moved;
                allocator = readAllocator;
            } else {
                archive.fail("no memory for an array of %u slots", capacity);
            }
        } else if (!readAllocator && !archive.isFailed()) {
            archive.fail("array without an allocator");
        }
        archive.serialize(owning, true);
        if (owning)
            count -= eaClaimItems(archive, items, capacity);
    }
}
