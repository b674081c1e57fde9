// eaCDefaultList: every operation passes on to the inner list of strings.
#include "eaDefaultList.h"

eaCDefaultList::eaCDefaultList(unsigned int slots, bool owns, eaAllocator alloc) {
    // Made whole even while an archive makes the owner: no archive record will fill it.
    const bool wasDyn = dyn;
    dyn = false;
    list_ = new eaCList<char>(slots, owns, alloc);
    dyn = wasDyn;
}

eaCDefaultList::~eaCDefaultList() {
    delete list_;
}

bool eaCDefaultList::insert(char* text, unsigned int index) {
    return list_->insert(text, index);
}

bool eaCDefaultList::append(char* text) {
    return list_->append(text);
}

void eaCDefaultList::remove(unsigned int index) {
    list_->remove(index);
}

void eaCDefaultList::clear() {
    list_->clear();
}

char* eaCDefaultList::getItem(unsigned int index) {
    return list_->getItem(index);
}

unsigned int eaCDefaultList::getNumItems() {
    return list_->getNumItems();
}

char* eaCDefaultList::getFirstItem() {
    return list_->getFirstItem();
}

char* eaCDefaultList::getNextItem() {
    return list_->getNextItem();
}
