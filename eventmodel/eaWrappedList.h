// eaCWrappedList<T>: the pattern of the model's public list classes (event list, template
// lists, parameter list): a persistent object that owns one eaCList<T> and passes every list
// operation on to it. An archive makes a wrapped list without an inner list; until serialize
// has read one, the operations find nothing and store nothing.
#pragma once

#include "eaList.h"

template <class T> class eaCWrappedList : public poCPersistence {
  public:
    // While `dyn` is set no inner list is made.
    explicit eaCWrappedList(unsigned int slots = 256, bool owns = true,
                            eaAllocator alloc = eaRealloc)
        : list(dyn ? nullptr : new eaCList<T>(slots, owns, alloc)) {}
    // While `dyn` is set nothing is released.
    ~eaCWrappedList() override {
        if (dyn)
            return;
        delete list;
        list = nullptr;
    }
    eaCWrappedList(const eaCWrappedList&) = delete;
    eaCWrappedList& operator=(const eaCWrappedList&) = delete;

    // The inner list as one reference to a persistent object (its class needs a factory).
    void serialize(poCArchive& archive, bool loading) override {
        if (!loading) {
            archive.serialize(list, false);
            return;
        }
        eaCList<T>* read = nullptr;
        archive.serialize(read, true);
        if (read != list && archive.claim(read)) {
            delete list;
            list = read;
        }
    }
    short version() const override { return 0; }

    virtual bool insert(T* item, unsigned int index) {
        return list ? list->insert(item, index) : refuse(item);
    }
    virtual bool append(T* item) { return list ? list->append(item) : refuse(item); }
    virtual void remove(unsigned int index) {
        if (list)
            list->remove(index);
    }
    virtual void clear() {
        if (list)
            list->clear();
    }
    virtual T* getItem(unsigned int index) { return list ? list->getItem(index) : nullptr; }
    virtual unsigned int getNumItems() { return list ? list->getNumItems() : 0; }
    virtual T* getFirstItem() { return list ? list->getFirstItem() : nullptr; }
    virtual T* getNextItem() { return list ? list->getNextItem() : nullptr; }

    eaCList<T>* getList() const { return list; }

  protected:
    eaCList<T>* list;

  private:
    // Without an inner list there is no owner for the item: it is destroyed, as a full list does.
    bool refuse(T* item) {
        eaErr.setData(kEaErrorLevel, "eaWrappedList", __LINE__);
        eCError::handle("List not loaded: item refused.");
        if (item)
            eaDestroyItem(item);
        return false;
    }
};
