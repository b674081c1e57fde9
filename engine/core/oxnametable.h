// oxCNameTable: the engine's hashed table of names (257 buckets of short lists, plus the list
// of all entries in the order added, which makes an entry's id its index). The script symbol
// table is one; the scene's node-name table is another.
#pragma once

#include "oxlist.h"

#include <cstddef>
#include <cstdint>

struct oxScriptSymbol {
    static constexpr int kMaxText = 67;
    char text[kMaxText + 1]; // zero-terminated
    uint32_t id;
};

class oxCNameTable {
  public:
    static constexpr int kBuckets = 257;

    oxCNameTable() = default;
    virtual ~oxCNameTable();
    oxCNameTable(const oxCNameTable&) = delete;
    oxCNameTable& operator=(const oxCNameTable&) = delete;

    // Adds a copy of the text (cut to 67 characters) with the id = number of entries held;
    // returns the id, or -1 when it could not be added.
    int add(const char* text);
    // The id of the first entry with exactly this text, or -1.
    int find(const char* text) const;
    int find(const char* text, size_t length) const;
    // Removes the first entry with exactly this text; nothing when there is none.
    void remove(const char* text);
    void clear();

    int getCount() const { return ordered.count; }
    // The entry at position `index` of the ordered list, or null.
    const oxScriptSymbol* entryAt(int index) const;

    // The bucket of a text: h = (h * 64 + c - 32) mod 257 over its characters (signed).
    static int bucketOf(const char* text, size_t length);

  private:
    oxCList<oxScriptSymbol*> buckets[kBuckets];
    oxCList<oxScriptSymbol*> ordered;
};
