// The owned texts of the mission's records (objectives, messages): copies on the heap, and the
// archive form of such a field.
#pragma once

class poCArchive;

// A copy made with new[]; null gives the empty text.
char* copyMissionText(const char* text);
// The field as a string of the archive (its length with the terminator, 0 for none, then the
// bytes). Reading frees what the field held; with emptyForNone a text read as none is "".
void serializeMissionText(poCArchive& archive, char*& field, bool loading, bool emptyForNone);
