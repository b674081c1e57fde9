// eaCList<T>: the event model's dense, persistent list of pointers. Its capacity is fixed at
// construction and never grows; it holds at most capacity - 1 items, so that the null slot
// after the last item ends an iteration. An owning list destroys the items it removes.
// Storing past the last usable slot is refused and reported, and an owned item refused is
// destroyed rather than leaked, so that loaders notice (the operations then answer false).
#pragma once

#include "eaSlots.h"

#include <cstdint>
#include <cstdlib>
#include <type_traits>

template <class T> class eaCList : public eaCSlots<T> {
  protected:
    using eaCSlots<T>::items;
    using eaCSlots<T>::count;
    using eaCSlots<T>::capacity;
    using eaCSlots<T>::cursor;
    using eaCSlots<T>::allocator;
    using eaCSlots<T>::owning;
    using eaCSlots<T>::releaseSlots;

  public:
    // While `dyn` is set (an archive makes the list) nothing is allocated: serialize fills it.
    explicit eaCList(unsigned int slots = 256, bool owns = true, eaAllocator alloc = eaRealloc)
        : eaCSlots<T>(slots, owns, alloc) {}
    ~eaCList() override {
        for (uint32_t i = count; i > 0; --i)
            remove(i - 1);
        releaseSlots();
    }
    eaCList(const eaCList&) = delete;
    eaCList& operator=(const eaCList&) = delete;

    void serialize(poCArchive& archive, bool loading) override;

    // Moves the items from index on one slot up and stores the item at index (index <= count).
    virtual bool insert(T* item, unsigned int index) {
        if (index > count || !hasRoom())
            return refuse(item, index);
        for (uint32_t i = count; i > index; --i)
            items[i] = items[i - 1];
        items[index] = item;
        ++count;
        return true;
    }
    virtual bool append(T* item) {
        if (!hasRoom())
            return refuse(item, count);
        items[count++] = item;
        return true;
    }
    // Destroys an owned item, moves the later items one slot down. Indexes from count on are
    // left alone.
    virtual void remove(unsigned int index) {
        if (index >= count)
            return;
        if (owning && items[index])
            eaDestroyItem(items[index]);
        --count;
        for (uint32_t i = index; i < count; ++i)
            items[i] = items[i + 1];
        items[count] = nullptr;
    }
    virtual void clear() {
        for (uint32_t i = count; i > 0; --i)
            remove(i - 1);
    }
    virtual T* getFirstItem() {
        cursor = 0;
        return getNextItem();
    }
    // The item at the cursor, then the cursor moves on; null past the last item.
    virtual T* getNextItem() {
        if (cursor >= capacity)
            return nullptr;
        return items[cursor++];
    }
    // Swaps two items (indexes below count; others change nothing).
    virtual void exchange(unsigned int a, unsigned int b) {
        if (a >= count || b >= count)
            return;
        T* t = items[a];
        items[a] = items[b];
        items[b] = t;
    }
    // qsort over the items; compare receives pointers to two item pointers.
    virtual void sort(int (*compare)(const void*, const void*)) {
        if (count > 1 && compare)
            std::qsort(items, count, sizeof(T*), compare);
    }

  private:
    bool hasRoom() const { return uint64_t(count) + 1 < capacity; }
    bool refuse(T* item, unsigned int index) {
        eaErr.setData(kEaErrorLevel, "eaList", __LINE__);
        eCError::handle("List of capacity %u is full: item refused at index %u.", capacity, index);
        if (owning && item)
            eaDestroyItem(item);
        return false;
    }
};

// The record: the allocator (a function pointer, realloc made known first), count, capacity,
// the items as capacity references to persistent objects, cursor, the owning flag as one byte.
template <class T> void eaCList<T>::serialize(poCArchive& archive, bool loading) {
    if constexpr (!std::is_base_of_v<poCPersistence, T>) {
        archive.fail("a list of plain items cannot be archived");
        return;
    } else {
        archive.addFunction(kEaReallocName, eaRealloc);
        if (!loading) {
            archive.serialize(allocator, false);
            archive.serialize(count, false);
            archive.serialize(capacity, false);
            archive.serialize(items, capacity, false);
            archive.serialize(cursor, false);
            archive.serialize(owning, false);
            return;
        }
        eaAllocator readAllocator = nullptr;
        uint32_t readCount = 0, readCapacity = 0;
        archive.serialize(readAllocator, true);
        archive.serialize(readCount, true);
        archive.serialize(readCapacity, true);
        if (archive.isFailed())
            return;
        // At most capacity - 1 items; a list without slots (its array could not be made) holds
        // none.
        if (!readAllocator || (readCapacity == 0 ? readCount != 0 : readCount >= readCapacity)) {
            archive.fail("list of %u items in %u slots", readCount, readCapacity);
            return;
        }
        // Each slot is at least a four-byte reference: a forged capacity cannot make a huge
        // allocation.
        if (!archive.checkCount(readCapacity, 4, "list"))
            return;
        clear();
        releaseSlots();
        allocator = readAllocator;
        items = eaAllocateSlots<T>(allocator, readCapacity);
        if (!items && readCapacity > 0) {
            archive.fail("no memory for a list of %u slots", readCapacity);
            return;
        }
        capacity = readCapacity;
        archive.serialize(items, capacity, true);
        count = readCount;
        for (uint32_t i = count; i < capacity; ++i) {
            if (items[i]) {
                archive.fail("list slot %u beyond its %u items holds an item", i, count);
                items[i] = nullptr;
            }
        }
        archive.serialize(cursor, true);
        if (cursor > capacity) {
            archive.fail("list cursor %u beyond its %u slots", cursor, capacity);
            cursor = 0;
        }
        archive.serialize(owning, true);
        if (owning)
            eaClaimItems(archive, items, count);
    }
}

// A list with its slots even while an archive makes its owner (`dyn` set): for owners whose
// archive record never fills the list.
template <class T> eaCList<T>* eaMakeWholeList(unsigned int slots, bool owns, eaAllocator alloc) {
    const bool wasDyn = dyn;
    dyn = false;
    eaCList<T>* list = new eaCList<T>(slots, owns, alloc);
    dyn = wasDyn;
    return list;
}
