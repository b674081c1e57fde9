// Wildcard search of a folder by game path, with the Windows rules: '*' and '?' match without
// regard to the case of A-Z, "*.*" (and any pattern ending in ".*") also matches names without
// a dot, "." and ".." are never returned. Results are sorted by name so that every machine sees
// one order; a registered folder lists the user's and the game root's entries merged, the
// user's copy winning.
#pragma once

#include <string>
#include <vector>

namespace sys {

// True when `name` matches the wildcard `pattern` as described above.
bool wildcardMatch(const char* pattern, const char* name);

class FileSearch {
  public:
    // Starts a search for the pattern (a path whose last component may hold wildcards).
    // False, with the search closed, when nothing matches.
    bool first(const char* pattern);
    // Moves to the next match; false (search closed) when there is none.
    bool next();
    void close();
    bool isOpen() const { return index_ < entries_.size(); }
    // The bare name of the current match ("" when closed).
    const char* name() const;
    bool isDirectory() const;

  private:
    struct Entry {
        std::string name;
        bool directory = false;
    };
    bool alreadyListed(const char* name) const;

    std::vector<Entry> entries_;
    size_t index_ = 0;
};

} // namespace sys
