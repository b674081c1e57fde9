// Modules loaded by name at run time (the render driver): a Windows-style module name such as
// "oxdx8.dll" maps to the shared object liboxdx8.so, looked for in $JX_MODULE_DIR when that is
// set, else in the running program's own folder. A name with a folder part is taken relative
// to the working folder instead.
#pragma once

#include <string>

namespace sys {

using ModuleHandle = void*;

// "oxdx8.dll" -> "liboxdx8.so" (".dll" in any case, or none, becomes ".so"; other extensions
// are kept). Folder parts are dropped. Empty for a null or empty name.
std::string moduleFileName(const char* name);
// The folder searched for a bare module name.
std::string moduleFolder();
// The native path the name resolves to; empty when the name is null, empty or too long.
std::string modulePath(const char* name);

// Loads the module with all its symbols bound; null when it is missing or not loadable (the
// loader's reason goes to the debugger output).
ModuleHandle loadModule(const char* name);
// The address of an exported symbol, null when the module does not export it.
void* findModuleSymbol(ModuleHandle module, const char* symbol);
// Releases one load of the module; false for a null handle or when the loader refuses.
bool unloadModule(ModuleHandle module);

} // namespace sys
