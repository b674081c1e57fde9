// Paths as the game spells them (Windows style: "..\GfxData\x.oxs", "c:\lanternGuide.log")
// mapped onto this file system. This is the one place where that happens: separators,
// case-insensitive matching of components that do not exist as spelt, the length limit, and
// the two roots (the read-only game root and the user folder that receives all writes).
#pragma once

#include <string>
#include <vector>

namespace sys {

// Longest path text accepted anywhere (the Windows limit less its terminating zero).
inline constexpr int kMaxPath = 259;

// What a caller is about to do with a path; it decides which root a registered path goes to.
enum class PathUse {
    Read,     // read an existing entry: user copy first (registered paths only), then game root
    Write,    // create or replace: registered and drive-rooted paths go to the user folder
    ReadWrite // open or create for update: as Write, copying a game-root original up first
};

// The game root: $JX_ROOT when set, else the parent of the program's folder.
std::string gameRoot();
// The user folder: $JX_HOME, else $XDG_DATA_HOME/jx, else ~/.local/share/jx, with the home
// folder from the password database when HOME is not set; without either, this user's own
// folder below $TMPDIR or /tmp (privateUserFolder). Created only when something is written
// there (the private folder when it is chosen). Empty when there is none: nothing is written
// to the user side then.
std::string userFolder();
// The folder holding the running program.
std::string programFolder();
// Makes the program's own folder the working folder, since the game's "..\" paths assume it.
bool enterProgramFolder();

// Registers a file, or a folder when the path ends in '\' or '/', or the files of a folder whose
// names match a wildcard pattern ("*" and "?" in the last component, "profiles\*.qcm"), that the
// program writes.
// The path is taken relative to the working folder at the time of the call, like any other.
// Returns false for a null, over-long or empty path, one outside the game root, or one that
// climbs out of a registered folder through "..".
bool registerWritable(const char* path);
// Forgets every registration.
void clearWritable();
// True when the path (game spelling) is a registered file or lies in a registered folder.
bool isWritable(const char* path);

// Maps a game path to the native path to use for the given purpose. False for a null or
// empty path or one longer than kMaxPath (errno is set to ENAMETOOLONG or EINVAL). For
// Write and ReadWrite the parent folders on the user side are created; for ReadWrite a
// registered file that exists only in the game root is copied to the user folder first.
// Refused, with a text to the error callback (syserror.h): a write in the game root that is
// not registered (EROFS: the game root is read-only), any use of a path that climbs out of a
// registered folder through ".." (EACCES), and a write to the user side when there is no
// user folder (ENOENT).
bool mapPath(const char* path, PathUse use, std::string& out);

// The native places a path is read from, in order (the first that exists wins); for a
// registered folder both roots, so that a listing can merge them. Empty when the path is
// refused (see mapPath).
std::vector<std::string> readCandidates(const char* path);

// Separators and case only: the path with '\' turned into '/', each component that does not
// exist as spelt replaced by an existing one that differs only in the case of A-Z (the first
// in byte order when several do). No root redirection.
std::string resolveCase(const std::string& nativePath);

// The folder "jx-<uid>" below parent, made with mode 0700 when missing: empty unless it is a
// real folder (no link) that belongs to this user and that nobody else may enter.
std::string privateUserFolder(const std::string& parent);

// ASCII case-insensitive comparison of two names, as the Windows file system compares them.
bool sameNameIgnoringCase(const char* a, const char* b);

} // namespace sys
