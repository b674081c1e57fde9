// Wildcard search over one folder, or over both roots for a registered folder.
#include "sysfind.h"

#include "syspath.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace sys {

namespace {

// Lists the folder entries whose names match a wildcard, with every step of the disk work done in
// FileSearch::first. That call maps the folder to one or more native places, filters their names
// through wildcardMatch and sorts what is left. The other methods only move index_ over that
// snapshot, so later changes on disk do not show. The path registry also calls wildcardMatch while
// holding its own mutex, so the matcher must not call back into the path functions.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool matchFrom(const char* p, const char* n) {
    // Iterative '*' matching with one back-track point: linear in practice, never recursive.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*n) {
        if (*p == '*') {
            starP = ++p;
            starN = n;
        } else if (*p == '?' || (*p && fold(*p) == fold(*n))) {
            ++p;
            ++n;
        } else if (starP) {
            // Lets the last '*' swallow one more character and tries again: "*ab" on "aab" fails
            // at the second 'a', restarts there and matches. Earlier stars need no retry, as the
            // latest one can absorb whatever they would.
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    // With the name used up, only stars can still match, each of them nothing.
    while (*p == '*')
        ++p;
    return *p == 0;
}

bool lessByName(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = fold(a[i]), y = fold(b[i]);
        // Compared unsigned, so that bytes above 127 sort after ASCII whether or not char is
        // signed.
        if (x != y)
            return (unsigned char)x < (unsigned char)y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Names equal but for case still need a fixed order, since neither readdir nor std::sort
    // promises one: "Readme" comes before "readme".
    return a < b;
}

} // namespace

bool wildcardMatch(const char* pattern, const char* name) {
    if (!pattern || !name)
        return false;
    if (matchFrom(pattern, name))
        return true;
    // "x.*" also matches "x": a name without an extension has an empty one.
    const size_t len = std::strlen(pattern);
    if (len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*' && !std::strchr(name, '.')) {
        std::string stem(pattern, len - 2);
        return matchFrom(stem.c_str(), name);
    }
    return false;
}

bool FileSearch::first(const char* pattern) {
    close();
    if (!pattern || !*pattern)
        return false;
    std::string p(pattern);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    const size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    if (mask.empty())
        return false;
    // A registered folder, or a search by a registered pattern, lists both roots.
    std::vector<std::string> places = readCandidates(folder.c_str());
    // One place means the folder itself is not registered, but the pattern may be. Its candidates
    // are then file paths, user side first, and cutting each after its last slash gives the
    // folders to list.
    if (places.size() == 1 && isWritable(p.c_str())) {
        const std::vector<std::string> files = readCandidates(p.c_str());
        places.clear();
        for (const std::string& file : files)
            places.push_back(file.substr(0, file.rfind('/') + 1));
    }
    for (const std::string& place : places) {
        DIR* d = ::opendir(place.c_str());
        if (!d)
            continue;
        while (dirent* e = ::readdir(d)) {
            const char* n = e->d_name;
            if (!std::strcmp(n, ".") || !std::strcmp(n, ".."))
                continue;
            if (!wildcardMatch(mask.c_str(), n))
                continue;
            // With several places, names differing only in case collapse into one even within a
            // single folder; a single place keeps both.
            if (places.size() > 1 && alreadyListed(n))
                continue; // the earlier place (the user's copy) wins
            Entry entry;
            entry.name = n;
            struct stat st;
            const std::string full = place + (place.back() == '/' ? "" : "/") + n;
            // stat follows links: a link to a folder counts as a directory, and one that leads
            // nowhere is listed as a file.
            entry.directory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            entries_.push_back(std::move(entry));
        }
        ::closedir(d);
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return lessByName(a.name, b.name); });
    index_ = 0;
    return !entries_.empty();
}

bool FileSearch::alreadyListed(const char* name) const {
    for (const Entry& have : entries_)
        if (sameNameIgnoringCase(have.name.c_str(), name))
            return true;
    return false;
}

bool FileSearch::next() {
    if (index_ < entries_.size())
        ++index_;
    if (index_ >= entries_.size()) {
        close();
        return false;
    }
    return true;
}

void FileSearch::close() {
    entries_.clear();
    index_ = 0;
}

// The pointer belongs to the entry and lasts until the search is closed or restarted.
const char* FileSearch::name() const {
    return index_ < entries_.size() ? entries_[index_].name.c_str() : "";
}

bool FileSearch::isDirectory() const {
    return index_ < entries_.size() && entries_[index_].directory;
}

} // namespace sys
