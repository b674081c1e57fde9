// The text strings: every text the game shows comes from one table, loaded from
// "..\Symbols\jxstrings.h" with the language's suffix and indexed by a JXSTRING_TYPE number.
// Around it: the language suffix of file names, the loaders of the game's symbol headers with
// their failure boxes, the terrain type names of level files, and the string copies.
//
// The file is plain text; only entries are read: an entry starts at the mark "//+" anywhere in
// the file, and its text is everything between the next double quote and the following one (a
// text may span lines; one left open runs to the end of the file). Entries are numbered 0, 1, 2
// ... in file order. Inside a text, backslash-n becomes a line feed and a carriage return.
#pragma once

#include <cstddef>
#include <cstdint>

using JXSTRING_TYPE = int32_t;

// The text-string file without its language suffix.
constexpr const char* kTextStringsFile = "..\\Symbols\\jxstrings.h";

// Reads the file with the suffix of the current settings (none without settings). A file that
// does not open leaves the table as it was; false then.
bool loadTextStrings();
// Reads the named file into a new table and only then drops the old one; false, the old table
// kept, when the file does not open.
bool reloadTextStrings(const char* fileName);
// The entry's text; "" for a number outside the table.
const char* getString(JXSTRING_TYPE number);
int32_t getNumStrings();
// Drops the table (every getString gives "").
void freeTextStrings();

// The suffix of a language value of the settings: 1 ".fre", 2 ".ger", 3 ".spa", 4 ".ita",
// 5 ".pol"; "" for every other value.
const char* languageSuffix(int32_t language);

// The symbol loaders: each unloads the current symbol table, loads its header, and on failure
// shows "File (<header>) Load Failure" captioned "Error" and answers false.
bool loadEngineSymbols();
bool loadEditorSymbols();
bool loadSaveInfoSymbols();
// Shows the engine header's failure box and asks the main window to close.
void reportSymbolFailure();

// The terrain type of a level header's name ("Desert" 0 ... "Outland" 5, exact); false, out
// unchanged, for any other name.
bool terrainTypeFromName(const char* name, int32_t& out);

// Copies the source into the buffer of size bytes, cut to fit and ended with a zero byte; an
// empty buffer when the source is null; nothing when the buffer is null or has no room.
void copyTextOrClear(const char* source, char* buffer, size_t size);
void copyText(char* buffer, const char* source, size_t size);
