// Fake of the drop-down menu (gui/jxcdropdownmenu.h) until the editable texts land: a componant
// that draws nothing; calls go to the journal.
#include "gui/jxcdropdownmenu.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

jxcDropDownMenu::jxcDropDownMenu(const dInfo& layout, const char*, const char* const*, jxcMenu*,
                                 const textStyleParams&, bool)
    : jxComponant(layout, kText) {}

void jxcDropDownMenu::draw(int32_t) {}

void jxcDropDownMenu::choose(const char* text) {
    jxtest::note(std::string("jxcDropDownMenu::choose ") + (text ? text : "(null)"));
}

void jxcDropDownMenu::close() {
    jxtest::note("jxcDropDownMenu::close");
}
