// The front end's globals of the game selection that the screens share. Declared here as far as
// the main menu uses them; their code comes with the front end.
#pragma once

#include <cstdint>

// The dialog a screen returns to when it is left backwards in a network game (16 the main menu).
extern int32_t returnDialogId;
