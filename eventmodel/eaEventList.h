// eaCEventList: the events of a level, owned, with the event-list block of the level script:
// saveScript writes it, loadScript reads one back, resolving every event, owner, condition and
// action type by identifier against the front object's template lists.
#pragma once

#include "eaEvent.h"
#include "eaWrappedList.h"

class eaCPlotwright;
class oxCScript;

class eaCEventList : public eaCWrappedList<eaCEvent> {
  public:
    // An archive makes the list with an empty inner list too: its record holds no events.
    explicit eaCEventList(unsigned int slots = 256, bool owns = true,
                          eaAllocator alloc = eaRealloc);
    ~eaCEventList() override;

    // Swaps two events (indexes below the number of events).
    void exchange(unsigned int a, unsigned int b) {
        if (list)
            list->exchange(a, b);
    }

    // Writes the whole event-list block, its symbol included; true on failure (a text the
    // script cannot hold, a failed write).
    virtual bool saveScript(oxCScript* script);
    // Reads one event-list block whose symbol the caller took, appending every complete event
    // to the front object's event list; true on the first fault, the events completed before
    // it staying in the list. The event being read at a fault is freed.
    virtual bool loadScript(oxCScript* script, eaCPlotwright* front);

    void setOwner(eaCPlotwright* front) { owner = front; }
    eaCPlotwright* getOwner() const { return owner; }

    // The owner alone, as a reference; the events are not part of the record.
    void serialize(poCArchive& archive, bool loading) override;

  private:
    eaCPlotwright* owner;
};
