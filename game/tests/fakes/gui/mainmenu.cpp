// Fake of the main menu (gui/mainmenu.h) until its screen lands: a bare menu whose calls go to
// the journal.
#include "gui/mainmenu.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

mainMenu::mainMenu(const dInfo& layout) : jxcMenu(layout) {
    jxtest::note("mainMenu::mainMenu");
}

mainMenu::~mainMenu() {
    jxtest::note("mainMenu::~mainMenu");
}

void mainMenu::draw(int32_t layer) {
    jxcMenu::draw(layer);
}

int32_t mainMenu::command(int32_t message, jxComponant*, int32_t key, int32_t buttons) {
    jxtest::note("mainMenu::command " + std::to_string(message) + "," + std::to_string(key) + "," +
                 std::to_string(buttons));
    return kNothing;
}
