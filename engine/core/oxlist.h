// oxCList<T>: the growable array that the engine and the game use for their lists. Elements
// are pointers (not owned) or small values. Capacity grows 1, 2, 4, 8 ... on add and never
// shrinks, so that clearing (count = 0) keeps the storage for the next frame.
#pragma once

#include <climits>
#include <cstddef>
#include <utility>

template <class T> class oxCList {
  public:
    oxCList() = default;
    // A copy gets storage of its own: two lists never share one array.
    oxCList(const oxCList& other) { copyFrom(other); }
    oxCList& operator=(const oxCList& other) {
        if (this != &other) {
            T* old = items;
            items = nullptr;
            count = capacity = 0;
            copyFrom(other);
            delete[] old;
        }
        return *this;
    }
    virtual ~oxCList() { delete[] items; }

    // Appends and returns the new count; -1 when the list cannot grow any further.
    int add(const T& element) {
        if (count == capacity) {
            if (capacity > INT_MAX / 2)
                return -1;
            grow(capacity == 0 ? 1 : capacity * 2);
        }
        items[count++] = element;
        return count;
    }

    // Makes the capacity n; nothing when n <= 0 or n < count.
    void reserve(int n) {
        if (n <= 0 || n < count)
            return;
        grow(n);
    }

    void removeAt(int index) {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i + 1 < count; ++i)
            items[i] = std::move(items[i + 1]);
        --count;
    }

    int find(const T& element) const {
        for (int i = 0; i < count; ++i)
            if (items[i] == element)
                return i;
        return -1;
    }

    // Removes every element equal to the argument, keeping the order of the rest; returns the
    // count left.
    int removeAll(const T& element) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (!(items[i] == element)) {
                if (kept != i)
                    items[kept] = std::move(items[i]);
                ++kept;
            }
        }
        count = kept;
        return count;
    }

    T& itemAt(int index) { return items[index]; }
    const T& itemAt(int index) const { return items[index]; }
    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }

    // Read directly by callers, as the engine has always done.
    T* items = nullptr;
    int count = 0;
    int capacity = 0;

  private:
    void grow(int n) {
        T* fresh = new T[size_t(n)]();
        for (int i = 0; i < count; ++i)
            fresh[i] = std::move(items[i]);
        delete[] items;
        items = fresh;
        capacity = n;
    }

    void copyFrom(const oxCList& other) {
        if (other.capacity > 0) {
            items = new T[size_t(other.capacity)]();
            for (int i = 0; i < other.count; ++i)
                items[i] = other.items[i];
        }
        count = other.count;
        capacity = other.capacity;
    }
};
