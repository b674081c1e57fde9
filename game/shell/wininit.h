// The start-up module's error reporter: the warnings of start-up and of the few game failures
// that a player must see.
#pragma once

namespace wininit {

// Joins the caption and the text into one message of at most 80 characters and, when show is
// 1, shows it in a warning message box.
void report_error(const char* caption, int show, const char* text);

} // namespace wininit
