// Small services of the game root's module that the rest of the game shares: wrapping a text
// into lines that fit a width in one of the five fonts, a heap string in an archive, and a
// predicate that always holds.
#pragma once

#include <cstdint>

class poCArchive;

// Words longer than this are cut; lines too.
constexpr int32_t kWrapMaxWord = 255;
constexpr int32_t kWrapMaxLine = 1023;

// Cuts the text at spaces into lines no wider than maxWidth in the font, greedily (a word that
// fits on no line stands on its own). 0 when the whole text fits: the caller draws it as it is.
// Each line is a new char array the caller frees with delete[]; at most maxLines are made.
int32_t wrapText(int32_t maxWidth, int32_t font, const char* text, char** lines, int32_t maxLines);

// A heap string in an archive: the int32 length with its ending zero (0 for null), then the
// bytes. Loading allocates with new[]; a length below 0 or past the bytes left fails the archive
// and gives null; a loaded text always ends with a zero.
void serializeString(poCArchive& archive, char*& text, bool loading);

bool alwaysTrue();
