// oxCQueue: the pointer queue's chain of links.
#include "oxqueue.h"

#include <new>

oxCQueue::~oxCQueue() {
    clear();
}

bool oxCQueue::addItem(void* item) {
    Link* link = new (std::nothrow) Link{item, nullptr};
    if (!link)
        return false;
    // An empty queue has null head and tail, so the first link becomes both.
    if (tail)
        tail->next = link;
    else
        head = link;
    tail = link;
    ++size;
    return true;
}

void* oxCQueue::removeItem() {
    if (!head)
        return nullptr;
    Link* link = head;
    head = link->next;
    // Taking the last link must clear tail too, or the next addItem would write through a deleted
    // link.
    if (!head)
        tail = nullptr;
    void* item = link->item;
    delete link;
    --size;
    return item;
}

bool oxCQueue::removeItem(void* item) {
    Link* before = nullptr;
    for (Link* link = head; link; before = link, link = link->next) {
        if (link->item != item)
            continue;
        if (before)
            before->next = link->next;
        else
            head = link->next;
        // Removing the last link makes its predecessor the tail, or null when it was the only
        // link.
        if (tail == link)
            tail = before;
        delete link;
        --size;
        return true;
    }
    return false;
}

void oxCQueue::clear() {
    while (head) {
        // The next link is read before this one is deleted. The items themselves are left to the
        // caller.
        Link* link = head;
        head = link->next;
        delete link;
    }
    tail = nullptr;
    size = 0;
}
