// Fake of the message box (ingame/ingamemessage.h): a question goes to the journal with its texts,
// runs the test's hook (standing for the ticks that run while the box waits) and gets the test's
// answer. It goes when "In-game III: the minimap and its panel, path markers, the in-game message
// boxes" lands.
#include "ingame/ingamemessage.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

int32_t ingameMessage::ask(const char* title, const char* text, const char* caption1,
                           const char* caption2, const char* caption3) {
    const auto shown = [](const char* t) { return std::string(t ? t : "(none)"); };
    jxtest::note("ingameMessage::ask " + shown(title) + "|" + shown(text) + "|" + shown(caption1) +
                 "|" + shown(caption2) + "|" + shown(caption3));
    fakes::ingame::State& s = fakes::ingame::state();
    if (s.whileAsking)
        s.whileAsking();
    return s.askAnswer;
}
