// The event list's block in a level script (the engine's token script): the symbol ids of its
// entries, which the level's symbol header names, and the writers of its one-value entries,
// which refuse a text the script could not give back whole.
#pragma once

class oxCScript;

enum eaEventSymbol : int {
    eaSYM_EVENTLIST = 17,
    eaSYM_EVENT = 18,
    eaSYM_DESCRIPTION = 19,
    eaSYM_ORCONDITIONS = 20,
    eaSYM_ONESHOT = 21,
    eaSYM_CONDITIONLIST = 22,
    eaSYM_CONDITION = 23,
    eaSYM_CONDITIONPARAMETER = 25,
    eaSYM_CONDITIONTYPE = 26,
    eaSYM_ACTIONTYPE = 27,
    eaSYM_EVENTTYPE = 28,
    eaSYM_EVENTNAME = 29,
    eaSYM_OWNERLIST = 30,
    eaSYM_OWNER = 31,
    eaSYM_OWNERTYPE = 33,
    eaSYM_OWNERPARAMETER = 34,
    eaSYM_ACTIONLIST = 35,
    eaSYM_ACTION = 36,
    eaSYM_ACTIONPARAMETER = 38
};

// The symbol and a list of one string, the text written as it is (never as a format). False,
// with a report and nothing written, for a text of 1,024 characters or more (the script's
// string writer holds 1,023) and, in the text form, for a text holding a double quote, a line
// feed or the byte 0xFF, which would end the string, the line or the file early. False also
// when the script fails to write.
bool eaWriteTextEntry(oxCScript* script, int symbol, const char* text);
// The symbol and a list of one number. False when the script fails to write.
bool eaWriteNumberEntry(oxCScript* script, int symbol, int value);
