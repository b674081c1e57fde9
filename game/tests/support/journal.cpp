// The tests' journal.
#include "tests/support/journal.h"

#include "tests/support/resets.h"

namespace jxtest {

namespace {

// Never destroyed: objects that tests keep until the program ends still note their
// destruction.
std::vector<std::string>& entries() {
    static auto* list = new std::vector<std::string>;
    return *list;
}

Reset registered("journal", clearJournal);

} // namespace

void note(const std::string& entry) {
    entries().push_back(entry);
}

const std::vector<std::string>& journal() {
    return entries();
}

void clearJournal() {
    entries().clear();
}

std::vector<std::string> journalOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : entries())
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    return out;
}

bool journalInOrder(const std::vector<std::string>& names) {
    size_t next = 0;
    for (const std::string& e : entries())
        if (next < names.size() && e == names[next])
            ++next;
    return next == names.size();
}

} // namespace jxtest
