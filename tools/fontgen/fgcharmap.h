// The character map of the bitmap fonts: which text byte draws which glyph slot, which
// character each slot of a font image must therefore show, and the Unicode character of a
// Windows-1252 byte, in which all text is stored.
#pragma once

#include <array>
#include <cstdint>

// map[c] is the glyph slot that text byte c draws: the identity, changed by the driver's
// fixed list of (from, to) pairs applied in order, so that a later pair wins.
using fgCharMap = std::array<uint8_t, 256>;

fgCharMap fgBuildCharMap();

// For every slot, the text byte whose glyph it must hold, or -1 when no byte reaches it.
// Where a pair moved a byte into a slot, that byte wins over the slot's own byte (if the
// latter still maps there): the pair exists to show it.
std::array<int, 256> fgSlotCharacters(const fgCharMap& map);

// The Unicode character of a Windows-1252 byte; 0 for the five undefined bytes and for the
// control characters (below 32 and 127), which have no glyph of their own.
uint32_t fgCp1252ToUnicode(uint8_t byte);
