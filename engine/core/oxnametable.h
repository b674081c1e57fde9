// oxCNameTable: the engine's hashed table of names, plus the list of all entries in the order
// added, which makes an entry's id its index. The script symbol table is one; the scene's
// node-name table is another, where names come and go with the nodes: the table grows with the
// names, and adding, finding and removing a name take the same short time however many there
// are, whether they differ or are all the same.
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

    oxCNameTable();
    virtual ~oxCNameTable();
    oxCNameTable(const oxCNameTable&) = delete;
    oxCNameTable& operator=(const oxCNameTable&) = delete;

    // Adds a copy of the text (cut to 67 characters) with the id = number of entries held;
    // returns the id, or -1 when it could not be added.
    int add(const char* text);
    // The id of the first entry with exactly this text, or -1.
    int find(const char* text) const;
    int find(const char* text, size_t length) const;
    // Whether exactly one entry has this text.
    bool isUnique(const char* text) const;
    // Removes the first entry with exactly this text; nothing (false) when there is none.
    bool remove(const char* text);
    void clear();

    int getCount() const { return ordered.count - holes; }
    // The entry at position `index` of the ordered list (later entries move down as earlier
    // ones are removed), or null.
    const oxScriptSymbol* entryAt(int index) const;

    // The 257-bucket hash of a text: h = (h * 64 + c - 32) mod 257 over its characters
    // (signed). The table itself hashes with a wider function, so that it can grow.
    static int bucketOf(const char* text, size_t length);

  private:
    struct Entry {
        oxScriptSymbol symbol;
        int position;           // in ordered
        Entry* later = nullptr; // the next entry with the same text
    };
    // The entries of one text, first added first: the first is the one found and removed. A
    // slot without a first entry is free.
    struct Group {
        uint32_t hash = 0;
        Entry* first = nullptr;
        Entry* last = nullptr;
    };

    // The slot of the text's group, or -1 (open addressing with linear probing).
    int findSlot(const char* text, size_t length, uint32_t hash) const;
    // A free slot for a new group of that hash (the table grown first when half full), or -1.
    int freeSlot(uint32_t hash);
    // Frees a slot, moving later members of its run back so that probing finds them.
    void releaseSlot(int slot);
    // Drops the places of removed entries once they are as many as the entries left.
    void compact();

    Group* slots = nullptr;
    uint32_t slot_count = 0; // a power of two
    int groups = 0;
    // Every entry in the order added; a removed entry leaves a null until compact.
    oxCList<Entry*> ordered;
    int holes = 0;
};
