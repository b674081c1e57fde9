// Mapping of game paths onto this file system: separators, case, the game root and the user
// folder, and the registry of the files and folders that the program writes.
#include "syspath.h"

#include "sysfind.h"

#include "syserror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace sys {

namespace {

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string s) {
    for (char& c : s)
        c = foldCase(c);
    return s;
}

bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string stripTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string canonicalOrLexical(const std::string& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(fs::path(p), ec);
    if (ec)
        c = fs::path(p).lexically_normal();
    return stripTrailingSlashes(c.string());
}

// The two roots, recomputed whenever the environment that defines them changes, so that tests
// can point them elsewhere between cases.
struct Roots {
    std::string keyRoot, keyHome, keyXdg, keyUserHome;
    bool valid = false;
    std::string root;
    std::string user;
    // The root is a folder reached from "/" through its components as spelt, with no link on
    // the way: a walk of a path below it may start there. The same for the user folder, when it
    // already existed as the roots were worked out.
    bool rootIsReal = false;
    bool userIsReal = false;
};

std::mutex g_mutex;
Roots g_roots;
std::vector<std::string> g_writable; // root-relative, lower case; folders end in '/'

// The names of a folder, for the look-ups of components that do not exist as spelt (the
// engine lower-cases what it opens, and each file is looked for along a list of folders, so
// the same folders are searched over and over). A folder's names are kept while the folder
// stays the same one with the same modification time: any entry made, removed or renamed in
// it, by this program or another, changes that time. Names read within two seconds of the
// folder's last change are not kept, since a change within the same tick of the file
// system's clock would not move the time.
struct FolderNames {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed = {};
    std::unordered_map<std::string, std::string> byFoldedName; // the first in byte order
};
std::unordered_map<std::string, FolderNames> g_folderNames;
std::mutex g_folderNamesMutex; // resolveCase is called without g_mutex
constexpr time_t kSettledSeconds = 2;

std::string computeProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return canonicalOrLexical(".");
    return exe.parent_path().string();
}

// The home folder the password database gives this user, when it exists as a folder.
std::string passwordHome() {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found ||
        !found->pw_dir || !*found->pw_dir)
        return {};
    struct stat st;
    if (::stat(found->pw_dir, &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return found->pw_dir;
}

// Whether the folder is reached from "/" through its components as spelt, with no link.
bool isRealFolder(const std::string& folder) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    return !ec && real == fs::path(folder) && fs::is_directory(real, ec);
}

// The length of the longest root, real as spelt, that holds the absolute path below it (0 for
// none): a walk of the path's components may start past it.
size_t realBaseOf(const std::string& abs, const Roots& r) {
    size_t best = 0;
    auto consider = [&](bool real, const std::string& base) {
        if (real && base != "/" && base.size() > best && abs.size() > base.size() &&
            abs.compare(0, base.size(), base) == 0 && abs[base.size()] == '/')
            best = base.size();
    };
    consider(r.rootIsReal, r.root);
    consider(r.userIsReal, r.user);
    return best;
}

const Roots& roots() {
    std::string r = envOrEmpty("JX_ROOT"), h = envOrEmpty("JX_HOME"),
                x = envOrEmpty("XDG_DATA_HOME"), u = envOrEmpty("HOME");
    if (g_roots.valid && r == g_roots.keyRoot && h == g_roots.keyHome && x == g_roots.keyXdg &&
        u == g_roots.keyUserHome)
        return g_roots;
    g_roots.keyRoot = r;
    g_roots.keyHome = h;
    g_roots.keyXdg = x;
    g_roots.keyUserHome = u;
    if (!r.empty())
        g_roots.root = canonicalOrLexical(r);
    else
        g_roots.root = canonicalOrLexical(fs::path(computeProgramFolder()).parent_path().string());
    std::string user;
    if (!h.empty()) {
        user = h;
    } else if (!x.empty()) {
        user = x + "/jx";
    } else {
        // Without HOME the password database knows the home folder; failing that, a folder of
        // this user's own below the temporary folder. Never one fixed folder that every user
        // of the machine could write into or plant links in.
        const std::string home = u.empty() ? passwordHome() : u;
        if (!home.empty()) {
            user = home + "/.local/share/jx";
        } else {
            const std::string tmp = envOrEmpty("TMPDIR");
            user = privateUserFolder(!tmp.empty() && tmp[0] == '/' ? tmp : "/tmp");
        }
    }
    g_roots.user = user.empty() ? std::string() : canonicalOrLexical(user);
    g_roots.rootIsReal = isRealFolder(g_roots.root);
    g_roots.userIsReal = !g_roots.user.empty() && isRealFolder(g_roots.user);
    g_roots.valid = true;
    std::lock_guard<std::mutex> names(g_folderNamesMutex);
    g_folderNames.clear();
    return g_roots;
}

// Whether text begins with prefix, A-Z compared without regard to case.
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (foldCase(text[i]) != foldCase(prefix[i]))
            return false;
    return true;
}

// rel when `path` lies at or below `base` (both normalised, absolute), else false. The roots
// are matched as the rest of a path is, without regard to case: the engine lower-cases the
// names it opens.
bool relativeTo(const std::string& path, const std::string& base, std::string& rel) {
    if (base == "/") {
        rel = path.size() > 1 ? path.substr(1) : std::string();
        return true;
    }
    if (!startsWithIgnoringCase(path, base))
        return false;
    if (path.size() == base.size()) {
        rel.clear();
        return true;
    }
    if (path[base.size()] != '/')
        return false;
    rel = path.substr(base.size() + 1);
    return true;
}

std::string join(const std::string& base, const std::string& rel) {
    if (rel.empty())
        return base;
    if (base.empty() || base.back() == '/')
        return base + rel;
    return base + "/" + rel;
}

// A registration whose last component holds '*' or '?' covers the files of its folder whose
// names match it (never a folder below).
bool isPattern(const std::string& entry) {
    const size_t slash = entry.rfind('/');
    return entry.find_first_of("*?", slash == std::string::npos ? 0 : slash + 1) !=
           std::string::npos;
}

bool matchesPattern(const std::string& relLower, const std::string& pattern) {
    const size_t slash = pattern.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t relSlash = relLower.rfind('/');
    const size_t relNameAt = relSlash == std::string::npos ? 0 : relSlash + 1;
    if (pattern.compare(0, nameAt, relLower, 0, relNameAt) != 0 || nameAt != relNameAt)
        return false;
    // The search's own pattern, as spelt, is covered too.
    return relLower.compare(relNameAt, std::string::npos, pattern, nameAt, std::string::npos) ==
               0 ||
           wildcardMatch(pattern.c_str() + nameAt, relLower.c_str() + relNameAt);
}

bool isRegistered(const std::string& relLower) {
    for (const std::string& w : g_writable) {
        if (isPattern(w)) {
            if (matchesPattern(relLower, w))
                return true;
        } else if (w.back() == '/') {
            const std::string folder = w.substr(0, w.size() - 1);
            if (relLower == folder || relLower.compare(0, w.size(), w) == 0)
                return true;
        } else if (relLower == w) {
            return true;
        }
    }
    return false;
}

// Whether the root-relative path (lower case) is a registered folder or lies in one.
bool inRegisteredFolder(const std::string& relLower) {
    for (const std::string& w : g_writable) {
        if (w.back() != '/' || isPattern(w))
            continue;
        if (relLower.compare(0, w.size() - 1, w, 0, w.size() - 1) == 0 &&
            (relLower.size() == w.size() - 1 || relLower[w.size() - 1] == '/'))
            return true;
    }
    return false;
}

// Walks the components of an absolute, not yet normalised path: true when a ".." takes it
// back out of a registered folder it had reached. Normalising first would hide the climb: the
// path would simply name whatever lies beyond.
bool climbsOutOfRegisteredFolder(const std::string& abs, const std::string& root) {
    // Without a registered folder there is none to climb out of.
    if (std::none_of(g_writable.begin(), g_writable.end(),
                     [](const std::string& w) { return w.back() == '/' && !isPattern(w); }))
        return false;
    std::string here;         // "/" and the components reached so far
    std::vector<size_t> ends; // the length of `here` before each of them
    size_t insideDepth = 0;   // components of the registered folder reached; 0 for none
    size_t pos = 0;
    while (pos <= abs.size()) {
        size_t end = abs.find('/', pos);
        if (end == std::string::npos)
            end = abs.size();
        const size_t partAt = pos, partLength = end - pos;
        pos = end + 1;
        if (partLength == 0 || abs.compare(partAt, partLength, ".") == 0)
            continue;
        if (abs.compare(partAt, partLength, "..") == 0) {
            if (!ends.empty()) {
                here.resize(ends.back());
                ends.pop_back();
            }
            if (insideDepth > 0 && ends.size() < insideDepth)
                return true;
            continue;
        }
        ends.push_back(here.size());
        here += '/';
        here.append(abs, partAt, partLength);
        if (insideDepth > 0)
            continue;
        std::string rel;
        if (relativeTo(here, root, rel) && !rel.empty() && inRegisteredFolder(lowerCase(rel)))
            insideDepth = ends.size();
    }
    return false;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The entry of the folder whose name matches the component without regard to case (the first
// in byte order when several do); empty when none does.
std::string entryIgnoringCase(const std::string& dir, const std::string& comp) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    const std::string folded = lowerCase(comp);
    std::lock_guard<std::mutex> lock(g_folderNamesMutex);
    auto kept = g_folderNames.find(dir);
    if (kept != g_folderNames.end()) {
        const FolderNames& f = kept->second;
        if (f.device == st.st_dev && f.inode == st.st_ino && sameTime(f.changed, st.st_mtim)) {
            auto match = f.byFoldedName.find(folded);
            return match == f.byFoldedName.end() ? std::string() : match->second;
        }
        g_folderNames.erase(kept);
    }
    FolderNames names;
    names.device = st.st_dev;
    names.inode = st.st_ino;
    names.changed = st.st_mtim;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return {};
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        auto [at, added] = names.byFoldedName.emplace(lowerCase(name), name);
        if (!added && at->second > name)
            at->second = name;
    }
    ::closedir(d);
    auto match = names.byFoldedName.find(folded);
    std::string found = match == names.byFoldedName.end() ? std::string() : match->second;
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) == 0 &&
        st.st_mtim.tv_sec + kSettledSeconds < now.tv_sec)
        g_folderNames[dir] = std::move(names);
    return found;
}

// The absolute path as the kernel would follow it: the components that exist (as spelt, else in
// another case) are followed through symbolic links, ".." among them goes to the real parent,
// and from the first component that does not exist the rest is taken as spelt. A link that
// leads nowhere is followed to what it names.
std::string resolveExisting(const std::string& abs, const Roots& r) {
    std::vector<std::string> todo; // components still to walk, the next one last
    auto pushPath = [&todo](const std::string& p) {
        std::vector<std::string> parts;
        size_t pos = 0;
        while (pos <= p.size()) {
            size_t end = p.find('/', pos);
            if (end == std::string::npos)
                end = p.size();
            if (end > pos)
                parts.push_back(p.substr(pos, end - pos));
            pos = end + 1;
        }
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    auto parentOf = [](const std::string& p) {
        const size_t slash = p.find_last_of('/');
        return slash == 0 || slash == std::string::npos ? std::string("/") : p.substr(0, slash);
    };
    std::string cur = "/";
    if (const size_t base = realBaseOf(abs, r)) {
        // The root's own components lead to it as spelt: the walk starts there.
        cur = abs.substr(0, base);
        pushPath(abs.substr(base + 1));
    } else {
        pushPath(abs);
    }
    bool missing = false;
    int links = 0;
    while (!todo.empty()) {
        const std::string comp = todo.back();
        todo.pop_back();
        if (comp == ".")
            continue;
        if (comp == "..") {
            cur = parentOf(cur);
            continue;
        }
        std::string next = join(cur, comp);
        struct stat st;
        if (!missing && ::lstat(next.c_str(), &st) != 0) {
            const std::string match = entryIgnoringCase(cur, comp);
            if (match.empty() || ::lstat(join(cur, match).c_str(), &st) != 0)
                missing = true;
            else
                next = join(cur, match);
        }
        if (!missing && S_ISLNK(st.st_mode) && ++links <= 40) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(next.c_str(), target, sizeof target - 1);
            if (n > 0) {
                target[n] = 0;
                if (target[0] == '/')
                    cur = "/";
                pushPath(target);
                continue;
            }
        }
        cur = next;
    }
    return cur;
}

enum class Place { GameRoot, Registered, User, Outside };

struct Classified {
    Place place = Place::Outside;
    std::string rel;        // relative to the root concerned (GameRoot, Registered, User)
    std::string absolute;   // for Outside
    bool climbsOut = false; // leaves a registered folder through ".."
};

// The place of an absolute, normalised path in one of the roots; false when it lies in neither.
// When one root lies inside the other (a user folder below the game root, as test programs have
// it), the inner one owns its paths.
bool placeOf(const std::string& abs, const Roots& r, Classified& out) {
    std::string rel, userRel;
    const bool inRoot = relativeTo(abs, r.root, rel);
    const bool inUser = !r.user.empty() && relativeTo(abs, r.user, userRel);
    if (inUser && (!inRoot || r.user.size() > r.root.size())) {
        out.place = Place::User;
        out.rel = userRel;
        return true;
    }
    if (inRoot) {
        out.rel = rel;
        out.place = isRegistered(lowerCase(rel)) ? Place::Registered : Place::GameRoot;
        return true;
    }
    return false;
}

// Converts the game spelling into an absolute, normalised native path and says where it lies.
bool classify(const char* path, Classified& out) {
    if (!path || !*path) {
        errno = EINVAL;
        return false;
    }
    if (std::strlen(path) > size_t(kMaxPath)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::string s(path);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    const Roots& r = roots();
    const bool driveRooted = s.size() >= 2 && s[1] == ':' &&
                             ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
    if (driveRooted) {
        // Normalised from the drive's root, so that ".." can never climb above the user folder.
        std::string rest = s.substr(2);
        fs::path norm = fs::path("/" + rest).lexically_normal();
        out.place = Place::User;
        out.rel = stripTrailingSlashes(norm.string()).substr(1);
        return true;
    }
    std::string abs;
    if (s[0] == '/') {
        abs = s;
    } else {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        abs = std::string(cwd) + "/" + s;
    }
    out.climbsOut = abs.find("..") != std::string::npos && climbsOutOfRegisteredFolder(abs, r.root);
    // Where the path leads once its links are followed decides, as the roots themselves are
    // followed: a link (or /proc/self/cwd) into the game root does not make a way to write in
    // it. A path that leads outside through a link inside a root keeps the place of its spelling.
    if (placeOf(stripTrailingSlashes(resolveExisting(abs, r)), r, out))
        return true;
    abs = stripTrailingSlashes(fs::path(abs).lexically_normal().string());
    if (placeOf(abs, r, out))
        return true;
    out.place = Place::Outside;
    out.absolute = abs;
    return true;
}

bool makeParents(const std::string& nativePath) {
    std::error_code ec;
    fs::path parent = fs::path(nativePath).parent_path();
    if (parent.empty())
        return true;
    fs::create_directories(parent, ec);
    return !ec;
}

} // namespace

bool sameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (foldCase(*a) != foldCase(*b))
            return false;
        if (!*a)
            return true;
    }
}

namespace {

// resolveCase, told that the path's first `known` characters name a folder reached as spelt (0:
// nothing known), where its walk of the components starts.
std::string resolveCaseFrom(const std::string& nativePath, size_t known) {
    std::string p = nativePath;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.empty() || exists(p))
        return p;
    // Most often the folder exists as spelt and only the name differs or is missing: each of
    // the folder's components then exists as spelt, and only the name is looked for.
    const size_t slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < p.size()) {
        const std::string folder = p.substr(0, slash), name = p.substr(slash + 1);
        if (name != "." && name != ".." && folder.find("//") == std::string::npos &&
            folder.back() != '/' && exists(folder)) {
            const std::string match = entryIgnoringCase(folder, name);
            return match.empty() ? p : folder + "/" + match;
        }
    }
    const bool absolute = p[0] == '/';
    std::string cur = absolute ? "/" : "";
    size_t pos = absolute ? 1 : 0;
    if (known > 0 && known < p.size() && p[known] == '/') {
        cur = p.substr(0, known);
        pos = known + 1;
    }
    bool searching = true;
    while (pos <= p.size()) {
        size_t end = p.find('/', pos);
        if (end == std::string::npos)
            end = p.size();
        std::string comp = p.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty())
            continue;
        std::string cand = cur.empty() ? comp : join(cur, comp);
        if (searching && comp != "." && comp != ".." && !exists(cand)) {
            const std::string match = entryIgnoringCase(cur.empty() ? "." : cur, comp);
            if (match.empty())
                searching = false; // nothing below a missing component can exist
            else
                cand = cur.empty() ? match : join(cur, match);
        }
        cur = cand;
    }
    if (!p.empty() && p.back() == '/' && (cur.empty() || cur.back() != '/'))
        cur += '/';
    return cur;
}

// A root-relative path resolved below a root: the root's own components are not looked up again
// when they lead to it as spelt.
std::string resolveBelow(const std::string& base, bool baseIsReal, const std::string& rel) {
    return resolveCaseFrom(join(base, rel), baseIsReal && base != "/" ? base.size() : 0);
}

} // namespace

std::string resolveCase(const std::string& nativePath) {
    return resolveCaseFrom(nativePath, 0);
}

std::string gameRoot() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return roots().root;
}

std::string userFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return roots().user;
}

std::string programFolder() {
    return computeProgramFolder();
}

bool enterProgramFolder() {
    return ::chdir(computeProgramFolder().c_str()) == 0;
}

bool registerWritable(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Classified c;
    if (!classify(path, c) || c.climbsOut || c.place == Place::Outside || c.place == Place::User)
        return false;
    if (c.rel.empty())
        return false; // the whole game root is never writable
    const size_t n = std::strlen(path);
    const bool folder = path[n - 1] == '\\' || path[n - 1] == '/';
    std::string entry = lowerCase(c.rel) + (folder ? "/" : "");
    for (const std::string& w : g_writable)
        if (w == entry)
            return true;
    g_writable.push_back(entry);
    return true;
}

void clearWritable() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_writable.clear();
}

bool isWritable(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Classified c;
    return classify(path, c) && !c.climbsOut && c.place == Place::Registered &&
           !roots().user.empty();
}

std::vector<std::string> readCandidates(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> out;
    Classified c;
    if (!classify(path, c) || c.climbsOut)
        return out;
    const Roots& r = roots();
    switch (c.place) {
    case Place::Registered:
        if (!r.user.empty())
            out.push_back(resolveBelow(r.user, r.userIsReal, c.rel));
        out.push_back(resolveBelow(r.root, r.rootIsReal, c.rel));
        break;
    case Place::GameRoot:
        out.push_back(resolveBelow(r.root, r.rootIsReal, c.rel));
        break;
    case Place::User:
        if (!r.user.empty())
            out.push_back(resolveBelow(r.user, r.userIsReal, c.rel));
        break;
    case Place::Outside:
        out.push_back(resolveCase(c.absolute));
        break;
    }
    return out;
}

bool mapPath(const char* path, PathUse use, std::string& out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Classified c;
    if (!classify(path, c))
        return false;
    if (c.climbsOut) {
        reportError("sys::mapPath : \"%s\" climbs out of a registered folder through \"..\"", path);
        errno = EACCES;
        return false;
    }
    const Roots& r = roots();
    const bool writing = use != PathUse::Read;
    const bool userSide = c.place == Place::User || (c.place == Place::Registered && writing);
    if (userSide && r.user.empty()) {
        if (writing)
            reportError("sys::mapPath : \"%s\" is not written: there is no user folder (HOME is "
                        "not set, and no folder of this user's own could be made)",
                        path);
        errno = ENOENT;
        return false;
    }
    switch (c.place) {
    case Place::GameRoot:
        // The game root holds what was shipped: only what the host registered is written, and
        // that goes to the user folder.
        if (writing) {
            reportError("sys::mapPath : \"%s\" is not written: the game root is read-only and the "
                        "path is not a registered file or folder",
                        path);
            errno = EROFS;
            return false;
        }
        out = resolveBelow(r.root, r.rootIsReal, c.rel);
        return true;
    case Place::Outside:
        out = resolveCase(c.absolute);
        return true;
    case Place::User:
        out = resolveBelow(r.user, r.userIsReal, c.rel);
        return !writing || makeParents(out);
    case Place::Registered:
        break;
    }
    const std::string root = resolveBelow(r.root, r.rootIsReal, c.rel);
    if (!writing) {
        const std::string user =
            r.user.empty() ? std::string() : resolveBelow(r.user, r.userIsReal, c.rel);
        out = !user.empty() && exists(user) ? user : root;
        return true;
    }
    const std::string user = resolveBelow(r.user, r.userIsReal, c.rel);
    out = user;
    if (!makeParents(user))
        return false;
    if (use == PathUse::ReadWrite && !exists(user)) {
        struct stat st;
        if (::stat(root.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            std::error_code ec;
            fs::copy_file(root, user, ec);
            if (ec)
                return false;
        }
    }
    return true;
}

std::string privateUserFolder(const std::string& parent) {
    if (parent.empty() || parent[0] != '/')
        return {};
    const std::string folder =
        stripTrailingSlashes(parent) + "/jx-" + std::to_string(unsigned(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Whoever made it, it is used only when it is a real folder of this user's that nobody
    // else may enter.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

} // namespace sys
