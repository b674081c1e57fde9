// Library-wide state of the event-script model: its one error object, named "Plotwright",
// which every report of the library goes to (a host hooks it through a callback sink), the
// allocator with the contract of the C run-time realloc that its containers use, and the
// handling of the owned texts its classes keep.
#pragma once

#include "eError.h"

#include <cstddef>

// The library's error object; made when the library is loaded, without sinks.
extern eCError eaErr;

// Allocator of the containers' item arrays: a null block allocates `bytes`, zero bytes
// releases the block (and gives null), otherwise the block is resized.
using eaAllocator = void* (*)(void* block, unsigned int bytes);

// The default allocator: the C run-time realloc with the contract above spelt out (realloc
// itself takes a size_t, and leaves a zero size to the implementation). Archives know it as
// "realloc".
void* eaRealloc(void* block, unsigned int bytes);

// The name under which containers make eaRealloc known to an archive.
inline constexpr const char* kEaReallocName = "realloc";

// The error level the library reports at when it places a report with setData.
inline constexpr int kEaErrorLevel = 5;

class poCArchive;

// An owned copy of a text, made with new[] as the archives make the texts they read; null for
// null.
char* eaCopyText(const char* text);
// Releases the text a field owns and keeps a copy of the new one.
void eaReplaceText(char*& field, const char* text);
// A text field the object owns through an archive: reading releases the old text first.
bool eaSerializeText(poCArchive& archive, char*& field, bool loading);

// Texts compared without regard to the case of ASCII letters (no locale): the first n
// characters, and whole texts (null equals nothing).
bool eaSameIgnoringCase(const char* a, const char* b, size_t n);
bool eaEqualIgnoringCase(const char* a, const char* b);

// The report of a persistent class's default constructor used outside a factory (through the
// archives' error object).
void eaReportDefaultConstruction();
