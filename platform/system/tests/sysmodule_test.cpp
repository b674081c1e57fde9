// Module names as the game spells them map to shared objects in the module folder.
#include "sysmodule.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets or clears JX_MODULE_DIR for one test and puts the old value back.
class ModuleFolder {
  public:
    explicit ModuleFolder(const char* value) {
        // The old value is copied into a string before the variable changes, since setenv and
        // unsetenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("JX_MODULE_DIR")) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv("JX_MODULE_DIR", value, 1);
        else
            unsetenv("JX_MODULE_DIR");
    }
    ~ModuleFolder() {
        if (had_)
            setenv("JX_MODULE_DIR", old_.c_str(), 1);
        else
            unsetenv("JX_MODULE_DIR");
    }

  private:
    // Tells a variable that was not set from one set to the empty string; an empty old_ alone
    // could not.
    bool had_ = false;
    std::string old_;
};

// The folder part is dropped, the case of the stem is kept, and only a .dll ending is cut, in
// either case. Another ending stays part of the name, so helper.drv becomes libhelper.drv.so.
TEST(ModuleName, WindowsModuleNamesMapToSharedObjects) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"oxdx8.dll", "liboxdx8.so"},       {"OxGlide3.DLL", "libOxGlide3.so"},
        {"oxd3d", "liboxd3d.so"},           {"..\\drivers\\oxdx8.dll", "liboxdx8.so"},
        {"helper.drv", "libhelper.drv.so"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::moduleFileName(c.name), c.file) << c.name;
    EXPECT_EQ(sys::moduleFileName(nullptr), "");
}

// Each setting has its own block, so that one ModuleFolder puts the old value back before the next
// one reads it.
TEST(ModuleName, BareNamesAreLookedForInTheModuleFolderElseBesideTheProgram) {
    {
        ModuleFolder folder("/opt/jx/modules");
        EXPECT_EQ(sys::moduleFolder(), "/opt/jx/modules");
        EXPECT_EQ(sys::modulePath("oxdx8.dll"), "/opt/jx/modules/liboxdx8.so");
    }
    {
        ModuleFolder folder(nullptr);
        EXPECT_EQ(sys::moduleFolder(), sys::programFolder());
        EXPECT_EQ(sys::modulePath("oxdx8.dll"), sys::programFolder() + "/liboxdx8.so");
    }
    {
        ModuleFolder folder("");
        EXPECT_EQ(sys::moduleFolder(), sys::programFolder()) << "an empty setting counts as none";
    }
}

// A folder in the name wins over JX_MODULE_DIR, and a relative one stays relative.
TEST(ModuleName, NamesWithAFolderAreTakenFromThatFolder) {
    ModuleFolder folder("/opt/jx/modules");
    EXPECT_EQ(sys::modulePath("plugins\\oxdx8.dll"), "plugins/liboxdx8.so");
    EXPECT_EQ(sys::modulePath("/usr/lib/jx/oxdx8.dll"), "/usr/lib/jx/liboxdx8.so");
    EXPECT_EQ(sys::modulePath(""), "");
    // With "lib" and ".so" added, the file name alone would be 306 characters.
    EXPECT_EQ(sys::modulePath(std::string(300, 'a').c_str()), "") << "longer than a path may be";
}

TEST(ModuleLoading, AMissingModuleIsNotLoadedAndNullHandlesAreRefused) {
    ModuleFolder folder("/nonexistent-jx-module-folder");
    EXPECT_EQ(sys::loadModule("oxdx8.dll"), nullptr);
    EXPECT_EQ(sys::loadModule(nullptr), nullptr);
    EXPECT_EQ(sys::findModuleSymbol(nullptr, "oxDriverEntry"), nullptr);
    EXPECT_FALSE(sys::unloadModule(nullptr));
}

} // namespace
