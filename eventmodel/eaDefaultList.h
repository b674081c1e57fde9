// eaCDefaultList: a thin front for a list of character strings. The strings are owned when the
// list is owning and are released with delete[] (so they are made with new[]).
#pragma once

#include "eaList.h"

class eaCDefaultList {
  public:
    explicit eaCDefaultList(unsigned int slots = 256, bool owns = true,
                            eaAllocator alloc = eaRealloc);
    virtual ~eaCDefaultList();
    eaCDefaultList(const eaCDefaultList&) = delete;
    eaCDefaultList& operator=(const eaCDefaultList&) = delete;

    virtual bool insert(char* text, unsigned int index);
    virtual bool append(char* text);
    virtual void remove(unsigned int index);
    virtual void clear();
    virtual char* getItem(unsigned int index);
    virtual unsigned int getNumItems();
    virtual char* getFirstItem();
    virtual char* getNextItem();

  private:
    eaCList<char>* list_;
};
