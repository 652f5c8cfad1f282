/*
 * Runs the installer against registry roots and menu folders that are plain directories under
 * g_root, then reads back the registry values, desktop entries and folders it made or removed.
 * InTestEnv::Set decides by its flag whether the machine-wide places can be written, and so
 * whether an installation lands there or in the user's places. It also sets the install strings,
 * which the other calls need first. The tests that use this world run in child processes, so its
 * globals never reach the parent, and the death test at the end depends on that.
 */
#include "Base/Os/Win32/Install/In.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Base/Os/Win32/Install/InTestHooks.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Rtl/Str.h"
#include "InTestEnv.h"
#include "support/InChild.h"

// Installing, rolling back and uninstalling in a temporary world (InTestEnv.h). The
// downloaded image is never written here, so the tests look at everything around it.

namespace {

using InTestEnv::Exists;
using InTestEnv::g_root;
using InTestEnv::U16;

const uint8_t IMAGE[] = {'M', 'Z', 0, 0};

// A file that cannot be opened reads as an empty string, so a missing desktop entry shows up as a
// failed comparison. At most 8192 bytes are read, and the string is then cut to what fread
// delivered.
std::string ReadFile(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string text(8192, 0);
    text.resize(fread(text.data(), 1, text.size(), f));
    fclose(f);
    return text;
}

// Tests compare the result with u"" to show that nothing is registered, so an absent key or value
// has to read as an empty string. A value stored empty would look the same.
std::u16string RegValue(HOsRegKey root, const char16_t* key, const char16_t* name) {
    HOsRegKey k = OsRegOpenKey(root, key, OS_REG_KEY_READ);
    char16_t out[512];
    OsRegReadString(k, name, 512, out);
    OsRegCloseKey(k);
    return out;
}

using InTestEnv::Cleanup;

constexpr char16_t PRODUCT_KEY[] = u"Software\\Ostrelan\\Torvane";
// This path matters to the rollback test too, which puts a file in place of its Uninstall folder
// to make the step fail.
constexpr char16_t UNINSTALL_KEY[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvane";

struct ScopeCase {
    bool machineWritable;
    // Serves only as the trace label; the test chooses the root key from machineWritable.
    const char* registryRoot;  // where the values go
    const char* menuFolder;    // where the menu entries go
    const char* otherMenu;     // where none may go
};
const ScopeCase SCOPE_CASES[] = {
    {true, "/machine", "/share/applications/Torvane", "/data/applications/Torvane"},
    {false, "/user", "/data/applications/Torvane", "/share/applications/Torvane"},
};

// Each scope is installed, queried and uninstalled in one child, and the other scope must stay
// empty throughout. Territory reads -1 until one is set. The image is not written here, so the
// program file and its leftovers are created by hand to give the uninstall something to delete;
// the product folder has to vanish with them. The parent folder games stays after an uninstall,
// whereas the rollback in the next test removes it as well.
TEST(In, InstallsWhereTheRightsAllowAndUninstallsAgain) {
    for (const ScopeCase& c : SCOPE_CASES) {
        SCOPED_TRACE(c.registryRoot);
        EXPECT_IN_CHILD({
            InTestEnv::Set(c.machineWritable);
            std::string exe = g_root + "/games/Torvane/Tv";
            ASSERT_TRUE(InInstall(IMAGE, sizeof(IMAGE), U16(exe).c_str(), 0));
            HOsRegKey root = c.machineWritable ? OS_REG_LOCAL_MACHINE : OS_REG_CURRENT_USER;
            HOsRegKey other = c.machineWritable ? OS_REG_CURRENT_USER : OS_REG_LOCAL_MACHINE;
            EXPECT_EQ(RegValue(root, PRODUCT_KEY, u"Path"), U16(exe));
            EXPECT_EQ(RegValue(root, PRODUCT_KEY, u"Src"), U16(g_root + "/setup/TvSetup"));
            EXPECT_EQ(RegValue(root, UNINSTALL_KEY, u"DisplayName"), u"Torvane");
            EXPECT_EQ(RegValue(root, UNINSTALL_KEY, u"UninstallString"), U16("\"" + exe + "\" -uninstall"));
            EXPECT_EQ(RegValue(other, PRODUCT_KEY, u"Path"), u"");
            EXPECT_TRUE(Exists(g_root + "/games/Torvane"));
            std::string menu = g_root + c.menuFolder;
            EXPECT_TRUE(Exists(menu + "/Torvane.desktop"));
            EXPECT_TRUE(Exists(menu + "/Torvane Web Site.desktop"));
            EXPECT_TRUE(Exists(menu + "/Torvane Support Web Site.desktop"));
            EXPECT_FALSE(Exists(g_root + c.otherMenu));
            // The user's desktop exists, so it gets an entry only for a user installation.
            EXPECT_EQ(Exists(g_root + "/home/Desktop/Torvane.desktop"), !c.machineWritable);

            char16_t path[260];
            ASSERT_TRUE(InGetInstallPath(260, path));
            EXPECT_EQ(std::u16string(path), U16(exe));
            EXPECT_EQ(InGetTerritory(), -1);
            InSetTerritory(6);
            EXPECT_EQ(InGetTerritory(), 6);
            InSetChapterInstalled(2);
            EXPECT_EQ(RegValue(root, PRODUCT_KEY, u"Chapter 2"), u"1");

            // What the program left beside itself goes with the uninstall.
            for (const char* leftover : {"/games/Torvane/Tv", "/games/Torvane/Tv.dat", "/games/Torvane/Tv.tmp",
                                         "/games/Torvane/Tv.log", "/games/Torvane/Net.log"})
                InTestEnv::Touch(g_root + leftover);
            InUninstall();
            EXPECT_FALSE(Exists(g_root + "/games/Torvane"));
            EXPECT_TRUE(Exists(g_root + "/games"));  // not made by the installation
            EXPECT_FALSE(Exists(menu + "/Torvane.desktop"));
            EXPECT_FALSE(Exists(menu + "/Torvane Web Site.desktop"));
            EXPECT_FALSE(Exists(g_root + "/home/Desktop/Torvane.desktop"));
            EXPECT_EQ(RegValue(root, PRODUCT_KEY, u"Path"), u"");
            EXPECT_EQ(RegValue(root, UNINSTALL_KEY, u"DisplayName"), u"");
            EXPECT_FALSE(InGetInstallPath(260, path));
            EXPECT_NE(InTestEnv::g_messages.find("Torvane: Uninstall Successful"), std::string::npos);
            Cleanup();
        });
    }
}

// Registry keys are folders under the machine root here, so a plain file named Uninstall keeps the
// key below it from being created. The failure comes late on purpose: earlier steps have already
// left values and menu entries, and the checks show that these are taken back. The user's root is
// checked as well, because a failed machine installation must not fall back to it.
TEST(In, AFailedRequiredStepUndoesEverything) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(true);
        // A file where the machine's uninstall entry must go: that required step fails after
        // the product's values and the menu entries were made.
        std::string blocked = g_root + "/machine/Software/Microsoft/Windows/CurrentVersion";
        std::string cmd = "mkdir -p '" + blocked + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        InTestEnv::Touch(blocked + "/Uninstall");
        std::string exe = g_root + "/games/Torvane/Tv";
        EXPECT_FALSE(InInstall(IMAGE, sizeof(IMAGE), U16(exe).c_str(), 0));
        EXPECT_EQ(RegValue(OS_REG_LOCAL_MACHINE, PRODUCT_KEY, u"Path"), u"");
        EXPECT_EQ(RegValue(OS_REG_CURRENT_USER, PRODUCT_KEY, u"Path"), u"");
        EXPECT_FALSE(Exists(g_root + "/machine/Software/Ostrelan/Torvane"));
        EXPECT_FALSE(Exists(g_root + "/games"));  // made by the installation, so taken away
        EXPECT_FALSE(Exists(g_root + "/share/applications/Torvane/Torvane.desktop"));
        EXPECT_FALSE(Exists(g_root + "/share/applications/Torvane/Torvane Web Site.desktop"));
        // Shortcut folders are the one thing a rollback leaves.
        EXPECT_TRUE(Exists(g_root + "/share/applications/Torvane"));
        EXPECT_TRUE(InTestEnv::g_messages.empty());  // the caller reports, not the installer
        Cleanup();
    });
}

// The folder name holds a space, a dollar sign and double quotes. Inside the quoted Exec value
// each $ and " needs a backslash, and that backslash is itself doubled because desktop files
// escape string values first. So $HOME is stored as \\$HOME: reading the string gives \$HOME, and
// removing the quoting gives $HOME again. The C++ literal doubles every backslash once more. With
// the machine's places blocked, the entries are found under data.
TEST(In, DesktopEntriesQuoteTheProgramAndRefuseOtherSchemes) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(false);
        std::string exe = g_root + "/my games/$HOME \"x\"/Tv";
        ASSERT_TRUE(InInstall(IMAGE, sizeof(IMAGE), U16(exe).c_str(), 0));
        std::string entry = ReadFile(g_root + "/data/applications/Torvane/Torvane.desktop");
        EXPECT_EQ(entry, "[Desktop Entry]\nVersion=1.0\nType=Application\nTerminal=false\nExec=\"" + g_root +
                             "/my games/\\\\$HOME \\\\\"x\\\\\"/Tv\"\nName=Torvane\n");
        std::string web = ReadFile(g_root + "/data/applications/Torvane/Torvane Web Site.desktop");
        EXPECT_EQ(web,
                  "[Desktop Entry]\nVersion=1.0\nType=Link\nURL=https://www.example.com/\nName=Torvane Web Site\n");
        Cleanup();
    });
}

// The path buffer starts uninitialised, so the checks of path[0] show that both getters write an
// empty string when they find nothing. Note that InGetInstallPath takes the size first and
// InGetCdPath takes it last. Uninstalling with nothing installed must end without a message.
TEST(In, NothingIsRegisteredBeforeAnInstallation) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(true);
        char16_t path[260];
        EXPECT_FALSE(InGetInstallPath(260, path));
        EXPECT_EQ(path[0], 0);
        InGetCdPath(path, 260);
        EXPECT_EQ(path[0], 0);
        InSetTerritory(3);  // no installation: nothing stored
        EXPECT_EQ(InGetTerritory(), -1);
        InUninstall();
        EXPECT_TRUE(InTestEnv::g_messages.empty());
        Cleanup();
    });
}

// InIsAdmin depends on the folder of the program path: gone does not exist, so it returns false
// and shows the folder with error 2, ENOENT. The setup folder exists and can be written, so the
// answer is true without a message. The record is cleared in between so that the second check sees
// only the second call.
TEST(In, AProgramFolderThatCannotBeWrittenIsNamedWithTheReason) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(true);
        InTestSetExePath(U16(g_root + "/gone/Tv").c_str());
        EXPECT_FALSE(InIsAdmin());
        EXPECT_EQ(InTestEnv::g_messages,
                  "Torvane: Error: unable to create folder.\n\n" + g_root + "/gone/\nNo such file or directory (2)\n");
        InTestSetExePath(U16(g_root + "/setup/TvSetup").c_str());
        InTestEnv::g_messages.clear();
        EXPECT_TRUE(InIsAdmin());
        EXPECT_TRUE(InTestEnv::g_messages.empty());
        Cleanup();
    });
}

// Works only while no test has called InTestEnv::Set in this process, as the first assertion needs
// the registry folder still empty. There are 15 install strings with indexes 0 to 14, so 15 is the
// first index out of range. The backslashes keep brackets and parentheses literal in the
// death-test pattern.
TEST(InDeath, ReadingBeforeTheStringsAreSetIsFatal) {
    EXPECT_DEATH(InGetTerritory(), "s_registryFolder\\[0\\]");
    EXPECT_DEATH(InStrGet(15), "index < arrsize\\(s_installStrings\\)");
}

}  // namespace
