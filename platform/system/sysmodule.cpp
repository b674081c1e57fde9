// Module loading on top of the dynamic loader.
#include "sysmodule.h"

#include "sysdebug.h"
#include "syspath.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace sys {

namespace {

// Turns a Windows-style module name into the path of a shared object and gives it to the dynamic
// loader. modulePath joins the file name from moduleFileName to the name's own folder or, for a
// bare name, to moduleFolder, then matches the case on disk. loadModule opens the result, and its
// handle serves findModuleSymbol and unloadModule.
bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && sameNameIgnoringCase(text.c_str() + text.size() - n, suffix);
}

std::string withForwardSlashes(const char* name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

} // namespace

std::string moduleFileName(const char* name) {
    if (!name || !*name)
        return {};
    std::string base = withForwardSlashes(name);
    const size_t slash = base.rfind('/');
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    // A name ending in a slash leaves nothing to load.
    if (base.empty())
        return {};
    if (endsWithIgnoringCase(base, ".dll"))
        base.resize(base.size() - 4);
    std::string file;
    file.reserve(base.size() + 6);
    file.append("lib").append(base).append(".so");
    return file;
}

std::string moduleFolder() {
    const char* dir = std::getenv("JX_MODULE_DIR");
    if (dir && *dir)
        return dir;
    return programFolder();
}

std::string modulePath(const char* name) {
    if (!name || !*name || std::strlen(name) > size_t(kMaxPath))
        return {};
    const std::string file = moduleFileName(name);
    if (file.empty())
        return {};
    const std::string spelt = withForwardSlashes(name);
    const size_t slash = spelt.rfind('/');
    std::string folder;
    if (slash == std::string::npos)
        folder = moduleFolder();
    else if (slash == 0)
        folder.assign(1, '/');
    else
        folder = spelt.substr(0, slash);
    // Always a path with a folder part: a bare file name would send the loader through the
    // system's library search.
    if (folder.empty())
        folder.assign(1, '.');
    if (folder.back() != '/')
        folder.push_back('/');
    folder.append(file);
    // A missing file still yields a path, so its absence only shows when loadModule opens it.
    return resolveCase(folder);
}

ModuleHandle loadModule(const char* name) {
    const std::string path = modulePath(name);
    if (path.empty())
        return nullptr;
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call; RTLD_LOCAL keeps
    // the module's symbols from libraries loaded later.
    ModuleHandle handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* why = dlerror();
        debugOutput(why ? why : "module not loadable");
    }
    return handle;
}

// Null handles stop here because glibc's dlsym reads null as RTLD_DEFAULT and would search the
// whole program.
void* findModuleSymbol(ModuleHandle module, const char* symbol) {
    if (!module || !symbol)
        return nullptr;
    return dlsym(module, symbol);
}

bool unloadModule(ModuleHandle module) {
    return module && dlclose(module) == 0;
}

} // namespace sys
