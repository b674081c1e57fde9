// ingameMessage: the modal message box of the interface (dialog 53 or 54), titled and with up to
// three buttons. Declared here as far as the front end's screens use it; its code comes with the
// in-game interface.
#pragma once

#include <cstdint>

class ingameMessage {
  public:
    // Opens the box modal, runs the main tick until a button is chosen and closes the box; the
    // chosen button's index (0 the first). A null caption leaves its button out.
    static int32_t ask(const char* title, const char* text, const char* caption1,
                       const char* caption2, const char* caption3);
};
