// The tests' journal: each call of a test class that a test may want to see notes its name (and
// what it was given) here, in order. Emptied before every test.
#pragma once

#include <string>
#include <vector>

namespace jxtest {

void note(const std::string& entry);
const std::vector<std::string>& journal();
void clearJournal();
// The entries that begin with the prefix, in order.
std::vector<std::string> journalOf(const std::string& prefix);
// Whether the names occur in this order (others may come between).
bool journalInOrder(const std::vector<std::string>& names);

} // namespace jxtest
