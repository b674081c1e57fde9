// The census of the game's fakes and the lock-step guard of its sources: the rules, apart from
// reading the files, so that the rules themselves can be tested on made-up cases.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace census {

// One fake as the census sees it: the folder and the file name it stands for
// (tests/fakes/<folder>/<name>.cpp fakes <folder>/<name>.cpp), and the global symbols it
// defines.
struct Fake {
    std::string folder;
    std::string name;
    std::vector<std::string> defined;
};

// The symbols of a file as nm lists them (mangled): with undefinedOnly the symbols it needs,
// otherwise the global ones it defines (code, data, read-only data, zeroed data). Empty when nm
// cannot read the file; `ok` says whether it could.
std::vector<std::string> readSymbols(const std::string& nm, const std::string& file,
                                     bool undefinedOnly, bool& ok);

// Whether a symbol a fake defines is one the census asks a reference for: the symbols of the
// control headers (namespace fakes), compiler-made tables, guards and initialisers are not.
bool needsReference(const std::string& mangled);

// Tells apart the object of a fake in the build tree: ".../fakes/<folder>/<name>.cpp.o". False
// for any other file.
bool fakeOfObject(const std::string& objectPath, std::string& folder, std::string& name);

// What is wrong with the fakes: one text per fault. A fake is stale when its real source
// <folder>/<name>.cpp exists in the game folder, when its real header <folder>/<name>.h does
// not, or when no real library references any symbol it defines. Each folder with fakes
// has its control header tests/fakes/<folder>/control.h.
std::vector<std::string> findFaults(const std::vector<Fake>& fakes,
                                    const std::set<std::string>& referenced,
                                    const std::string& gameDir);

// The text of the last #include line of a source ("" when none).
std::string lastInclude(const std::string& source);

} // namespace census
