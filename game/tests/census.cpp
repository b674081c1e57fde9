// The census rules and the reading of symbol tables with nm.
#include "census.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace census {

namespace fs = std::filesystem;

// Decides which fakes are out of date by comparing their symbols and file names with the game's
// libraries and folders. fakeOfObject derives a fake's folder and name from its object path,
// readSymbols runs nm to list what an object defines or a library needs, and findFaults puts both
// together into texts. The functions keep no state between calls, so the caller gathers the lists
// first and passes them in.
std::vector<std::string> readSymbols(const std::string& nm, const std::string& file,
                                     bool undefinedOnly, bool& ok) {
    std::vector<std::string> out;
    // The paths are quoted so that one with spaces stays a single argument. The error output is
    // dropped, so a failure shows only in the exit status.
    const std::string command = "\"" + nm + "\" -P " +
                                (undefinedOnly ? "--undefined-only" : "--defined-only") + " \"" +
                                file + "\" 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe)
        return out;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        // With -P the name comes first and the type second: "GAME_STATE B 0 4" gives the type B.
        std::istringstream in(line);
        std::string name, type;
        // Archive members are announced by a line of their own ("lib.a[x.o]:").
        if (!(in >> name >> type) || type.size() != 1)
            continue;
        const char t = type[0];
        // Capital letters mark global symbols. Weak definitions, such as inline functions listed
        // as W, are not collected.
        if (undefinedOnly ? t == 'U' : (t == 'T' || t == 'D' || t == 'B' || t == 'R'))
            out.push_back(name);
    }
    // popen succeeds once a shell starts, even if nm does not exist; that case is caught here by
    // the non-zero status.
    ok = pclose(pipe) == 0;
    return out;
}

bool needsReference(const std::string& m) {
    static const char* const exempt[] = {
        "_ZN5fakes",  // the control headers' state and resets
        "_ZZN5fakes", // their local statics
        "_ZTV",       // virtual tables, type information and names
        "_ZTI",       "_ZTS",
        "_ZGV",      // guards of local statics
        "_GLOBAL__", // static initialisers
        "_ZTh",      // thunks
        "_ZThn",
    };
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (const char* prefix : exempt)
        if (m.rfind(prefix, 0) == 0)
            return false;
    return true;
}

bool fakeOfObject(const std::string& objectPath, std::string& folder, std::string& name) {
    const fs::path p(objectPath);
    std::string file = p.filename().string();
    const std::string suffix = ".cpp.o";
    // Using <= also refuses a file called just ".cpp.o", which would give an empty name.
    if (file.size() <= suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const fs::path folderPath = p.parent_path();
    if (folderPath.parent_path().filename() != "fakes")
        return false;
    // For ".../fakes/world/fog.cpp.o" the folder is "world" and the name "fog". Both outputs stay
    // unchanged when the answer is false.
    folder = folderPath.filename().string();
    name = file.substr(0, file.size() - suffix.size());
    return true;
}

std::vector<std::string> findFaults(const std::vector<Fake>& fakes,
                                    const std::set<std::string>& referenced,
                                    const std::string& gameDir) {
    std::vector<std::string> faults;
    std::map<std::string, bool> folders;
    for (const Fake& f : fakes) {
        const std::string label = "tests/fakes/" + f.folder + "/" + f.name + ".cpp";
        folders[f.folder] = true;
        // Kept without an extension; the checks below call concat on copies, since concat changes
        // the path it is called on.
        const fs::path real = fs::path(gameDir) / f.folder / f.name;
        if (fs::exists(fs::path(real).concat(".cpp")))
            faults.push_back(label + ": its real code " + f.folder + "/" + f.name +
                             ".cpp has landed; delete the fake");
        if (!fs::exists(fs::path(real).concat(".h")))
            faults.push_back(label + ": no real header " + f.folder + "/" + f.name +
                             ".h declares what it fakes");
        // One referenced symbol that is not exempt is enough to keep a fake; a fake that defines
        // none is reported.
        bool used = false;
        for (const std::string& symbol : f.defined)
            used = used || (needsReference(symbol) && referenced.count(symbol));
        if (!used)
            faults.push_back(label + ": nothing in the game references it any more; delete it");
    }
    // The map holds each folder once, so a missing control header is reported once however many
    // fakes share the folder.
    for (const auto& [folder, used] : folders)
        if (!fs::exists(fs::path(gameDir) / "tests" / "fakes" / folder / "control.h"))
            faults.push_back("tests/fakes/" + folder + ": no control header control.h");
    return faults;
}

// Works on plain text: only lines with #include in the first column count, and preprocessor
// conditions are not evaluated. The line is returned whole, with whatever follows the file name,
// so callers comparing it need an exact match.
std::string lastInclude(const std::string& source) {
    std::istringstream in(source);
    std::string line, last;
    while (std::getline(in, line))
        if (line.rfind("#include", 0) == 0)
            last = line;
    return last;
}

} // namespace census
