// Fuzz target of the front object's init: any text read as a grammar file through the nine
// rules, then everything built from it used as the library uses it: every type's values
// enumerated and a few texts validated, an instance of every template, and one event holding
// them all with its generated description. Ends with success or a report, never past a buffer.
#include "eaPlotwright.h"
#include "fuzzinput.h"

#include <cstdint>

namespace {

char g_items[3][8] = {"Red", "green", "BLUE"};
unsigned int userlistLength(unsigned int list) {
    return list & 3;
}
char* userlistItem(unsigned int, unsigned int index) {
    return index < 3 ? g_items[index] : nullptr;
}

template <class Instance, class Template>
void addInstances(eaCLogicTemplateList& templates, eaCList<Instance>* target) {
    for (unsigned int i = 0; i < templates.getNumItems(); ++i)
        if (Template* t = dynamic_cast<Template*>(templates.getItem(i)))
            target->append(new Instance(t));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    static const oxfuzz::MemoryFile file("plotwright_init_fuzz");
    if (!file.write(data, size))
        return 0;

    eaCPlotwright front;
    front.init(file.path().c_str(), userlistLength, userlistItem);
    static char texts[][48] = {"1",    "red", "tank",
                               "-5 s", "$7",  "0123456789012345678901234567890123456789x"};
    for (eaCParam* p = front.params.getFirstItem(); p; p = front.params.getNextItem()) {
        int n = 0;
        for (char* v = p->getFirstEntry(); v && n < 1000; v = p->getNextEntry())
            ++n;
        for (char* text : texts)
            p->validateString(text);
    }
    if (eaCEventTemplate* type = front.eventTemplates.getItem(0)) {
        eaCEvent* event = new eaCEvent(type);
        addInstances<eaCOwner, eaCOwnerTemplate>(front.ownerTemplates, event->getOwners());
        addInstances<eaCCondition, eaCConditionTemplate>(front.conditionTemplates,
                                                         event->getConditions());
        addInstances<eaCAction, eaCActionTemplate>(front.actionTemplates, event->getActions());
        event->setDescription();
        front.eventList.append(event);
    }
    return 0;
}
