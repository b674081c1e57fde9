// rfCList<T>: the path-finding library's growable array. It grows four items at a time, which
// suits its many short lists (a leaf's links, a route's points). A copy has its own array.
#pragma once

#include <utility>

template <class T> class rfCList {
  public:
    rfCList() = default;
    rfCList(const rfCList& other) { copyFrom(other); }
    rfCList& operator=(const rfCList& other) {
        if (this != &other) {
            T* old = items;
            items = nullptr;
            count = capacity = 0;
            copyFrom(other);
            delete[] old;
        }
        return *this;
    }
    virtual ~rfCList() { delete[] items; }

    void add(const T& item) {
        if (count == capacity)
            grow();
        items[count++] = item;
    }

    // Index 0 .. count; anything else is ignored. Items from the index on move one place up.
    void insertAt(int index, const T& item) {
        if (index < 0 || index > count)
            return;
        if (count == capacity)
            grow();
        for (int i = count; i > index; --i)
            items[i] = std::move(items[i - 1]);
        items[index] = item;
        ++count;
    }

    // Index 0 .. count - 1; anything else is ignored.
    void removeAt(int index) {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i + 1 < count; ++i)
            items[i] = std::move(items[i + 1]);
        --count;
    }

    // Removes every item equal to the argument, keeping the order of the rest.
    void removeAll(const T& item) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (!(items[i] == item)) {
                if (kept != i)
                    items[kept] = std::move(items[i]);
                ++kept;
            }
        }
        count = kept;
    }

    int find(const T& item) const {
        for (int i = 0; i < count; ++i)
            if (items[i] == item)
                return i;
        return -1;
    }

    // Frees the array: count and capacity 0.
    void clear() {
        delete[] items;
        items = nullptr;
        count = capacity = 0;
    }

    // Makes room for n items at once; nothing when n does not exceed the capacity.
    void reserve(int n) {
        if (n > capacity)
            resize(n);
    }

    // Exchanges the arrays of two lists.
    void swap(rfCList& other) {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }

    int getCount() const { return count; }
    int getCapacity() const { return capacity; }
    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }

    T* items = nullptr;
    int count = 0;
    int capacity = 0;

  private:
    // New items start as default values (route points at (0, 0) on the ground).
    void grow() { resize(capacity == 0 ? 4 : capacity + 4); }

    void resize(int n) {
        T* fresh = new T[n]();
        for (int i = 0; i < count; ++i)
            fresh[i] = std::move(items[i]);
        delete[] items;
        items = fresh;
        capacity = n;
    }

    void copyFrom(const rfCList& other) {
        if (other.capacity > 0) {
            items = new T[other.capacity]();
            for (int i = 0; i < other.count; ++i)
                items[i] = other.items[i];
        }
        count = other.count;
        capacity = other.capacity;
    }
};
