// eaCDefaultList: every operation passes on to the inner list of strings.
#include "eaDefaultList.h"

// No archive record fills the list: it is made whole even while an archive makes the owner.
eaCDefaultList::eaCDefaultList(unsigned int slots, bool owns, eaAllocator alloc)
    : list_(eaMakeWholeList<char>(slots, owns, alloc)) {}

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
