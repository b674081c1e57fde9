// netCList: the library's growable array of pointers or ids. A full list grows to capacity 1
// when it had none, else to twice its capacity. It never owns what it holds: the owner
// deletes the items.
#pragma once

#include <cstddef>
#include <vector>

template <class T> class netCList {
  public:
    netCList() = default;
    netCList(const netCList&) = default;
    netCList& operator=(const netCList&) = default;
    virtual ~netCList() = default;

    int getSize() const { return int(items_.size()); }
    int getCapacity() const { return capacity_; }
    bool isEmpty() const { return items_.empty(); }
    // The index must be valid.
    T& operator[](int index) { return items_[size_t(index)]; }
    const T& operator[](int index) const { return items_[size_t(index)]; }

    void add(const T& item) {
        if (int(items_.size()) == capacity_) {
            capacity_ = capacity_ == 0 ? 1 : capacity_ * 2;
            items_.reserve(size_t(capacity_));
        }
        items_.push_back(item);
    }
    // The index of the first equal item, -1 when none.
    int find(const T& item) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item)
                return int(i);
        return -1;
    }
    bool contains(const T& item) const { return find(item) >= 0; }
    // Later items move up one place; an invalid index changes nothing.
    void removeAt(int index) {
        if (index >= 0 && index < int(items_.size()))
            items_.erase(items_.begin() + index);
    }
    // Empties the list; the capacity stays.
    void clear() { items_.clear(); }

  private:
    std::vector<T> items_;
    int capacity_ = 0;
};
