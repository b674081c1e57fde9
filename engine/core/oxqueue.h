// oxCQueue: a small first-in first-out queue of untyped pointers for the host. The queue owns
// its chain of links, never the items.
#pragma once

class oxCQueue {
  public:
    oxCQueue() = default;
    // Frees every link.
    virtual ~oxCQueue();
    // Not copyable: two queues would free one chain twice.
    oxCQueue(const oxCQueue&) = delete;
    oxCQueue& operator=(const oxCQueue&) = delete;

    // Appends at the tail; false (nothing added) when no link can be allocated.
    bool addItem(void* item);
    // The head's item, unlinked; null when the queue is empty.
    void* removeItem();
    // Unlinks the first link holding the item; false when there is none.
    bool removeItem(void* item);
    unsigned getSize() const { return size; }
    void clear();

  private:
    struct Link {
        void* item;
        Link* next;
    };

    Link* head = nullptr;
    Link* tail = nullptr;
    unsigned size = 0;
};
