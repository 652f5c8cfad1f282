/*
 * Checks the install-folder check by its result, by the message box text it leaves in g_messages,
 * and by whether the folders it tried are gone again afterwards. The dialog tests hand a callback
 * to InTestSetFolderDialogProc; it queues SDL events for the dialog's window, and InFolderBrowse
 * then consumes them as if a user had typed. Each test builds its world with InTestEnv::Set before
 * any other hook and drops it with Cleanup, inside a child process because that world consists of
 * process-wide globals and environment variables.
 */
#include "Base/Os/Win32/Install/InFolder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/OsWindowTestHooks.h"
#include "InTestEnv.h"
#include "Platform/Window/WindowTestHooks.h"
#include "support/InChild.h"

// The install-folder check and proposal, and the folder dialog with typed keys.

namespace {

using InTestEnv::Exists;
using InTestEnv::g_root;
using InTestEnv::U16;

using InTestEnv::Cleanup;

struct SpaceCase {
    uint64_t freeBytes;
    bool passes;
};
// The two rows sit on either side of the limit, counted in decimal megabytes: 3600 * 1000000 bytes
// is just enough and passes, while 3599 * 1000000 fails and is reported as 3599 MB available.
constexpr SpaceCase SPACE_CASES[] = {
    {3599ull * 1000000, false},
    {3600ull * 1000000, true},
};

TEST(InFolder, NeedsEnoughFreeSpaceAndLeavesNothingBehind) {
    for (const SpaceCase& c : SPACE_CASES) {
        SCOPED_TRACE(c.freeBytes);
        EXPECT_IN_CHILD({
            InTestEnv::Set(true);
            InTestSetDiskFreeBytes(c.freeBytes);
            std::u16string typed = U16(g_root + "/new/deeper/Torvane");
            char16_t path[260];
            StrCopy(path, typed.c_str(), 260);
            EXPECT_EQ(InCheckInstallFolder(nullptr, 260, path), c.passes);
            EXPECT_FALSE(Exists(g_root + "/new"));  // the check made it and took it away again
            if (c.passes) {
                EXPECT_TRUE(InTestEnv::g_messages.empty());
            } else {
                EXPECT_EQ(InTestEnv::g_messages,
                          "Invalid folder name: Not enough space.\n    Required:  3600 MB\n    Available: 3599 MB\n");
            }
            Cleanup();
        });
    }
}

TEST(InFolder, ExplainsAFolderThatCannotBeMade) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(true);
        InTestEnv::Touch(g_root + "/file");
        struct Case {
            std::string path;
            // RecordMessage stores "caption: text", so the expected start is the caption "Invalid
            // folder name", a colon, and then the first words of the text.
            const char* start;  // how the message starts
        } cases[] = {
            {g_root + "/file/Torvane", "Invalid folder name: Invalid folder name "},  // not found (3)
            {g_root + "/" + std::string(240, 'x'), "Invalid folder name: Error: unable to create folder. "},
            {"", "Invalid folder name: Invalid folder name "},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            // Messages pile up in g_messages, so without this the prefix test would see the first
            // case's text again. It also means that the look for the error number after the loop
            // sees only the last case, the empty path.
            InTestEnv::g_messages.clear();
            char16_t path[260];
            StrCopy(path, U16(c.path).c_str(), 260);
            EXPECT_FALSE(InCheckInstallFolder(nullptr, 260, path));
            // rfind with position 0 can match only at index 0, which makes this a "starts with"
            // test; any other text gives npos.
            EXPECT_EQ(InTestEnv::g_messages.rfind(c.start, 0), 0u) << InTestEnv::g_messages;
        }
        // The message ends with the error's number.
        EXPECT_NE(InTestEnv::g_messages.find(")\n"), std::string::npos);
        Cleanup();
    });
}

// The proposal is a folder with its trailing slash: the program path .../bin/Tv gives .../bin/,
// and an installed .../games/Torvane/Tv gives .../games/Torvane/. The second half needs InInstall
// to succeed first, as the proposal then comes from what was registered.
TEST(InFolder, ProposesTheInstalledOrTheProgramsOwnFolder) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(true);
        char16_t out[260];
        // Not the setup program: its own folder.
        InTestSetExePath(U16(g_root + "/bin/Tv").c_str());
        InGetDefaultInstallFolder(260, out);
        EXPECT_EQ(std::u16string(out), U16(g_root + "/bin/"));
        // An installation wins.
        InTestSetExePath(U16(g_root + "/setup/TvSetup").c_str());
        const uint8_t image[] = {1};
        ASSERT_TRUE(InInstall(image, 1, U16(g_root + "/games/Torvane/Tv").c_str(), 0));
        InGetDefaultInstallFolder(260, out);
        EXPECT_EQ(std::u16string(out), U16(g_root + "/games/Torvane/"));
        Cleanup();
    });
}

void TypeIntoDialog(COsWindow* dialog) {
    // Both events carry the SDL id of the dialog's window, since SDL events name their target
    // window by that id.
    uint32_t id = WindowTestSdlWindowId(OsWindowTestHandle(dialog));
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    strcpy(e.text.text, "/y");
    SDL_PushEvent(&e);
    // SDL_Event is a union, so the bytes of the text event are cleared before the same variable is
    // filled as a key event.
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.windowID = id;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&e);
}

// The path starts as .../x and the typed "/y" is added at its end, so Return accepts .../x/y. The
// disk is set to 10000 MB, well over the 3600 MB needed, so that space cannot be what refuses the
// folder. Neither x nor y may remain afterwards.
TEST(InFolder, TheDialogTakesATypedFolderThatPassesTheCheck) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(true);
        InTestSetDiskFreeBytes(10000ull * 1000000);
        InTestSetFolderDialogProc(TypeIntoDialog);
        std::u16string start = U16(g_root + "/x");
        char16_t path[260];
        StrCopy(path, start.c_str(), 260);
        ASSERT_TRUE(InFolderBrowse(260, path));
        EXPECT_EQ(std::u16string(path), U16(g_root + "/x/y"));
        EXPECT_FALSE(Exists(g_root + "/x"));
        Cleanup();
    });
}

void PushKey(uint32_t window, SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    // Only the type and state change for the release; window, scancode and key code stay from the
    // press. Reusing the variable is fine because SDL_PushEvent copies the event into its queue.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Down picks the home folder, Right opens it (hidden folders stay out, names sort without
// regard to case), Down picks its first folder, Right on a folder without subfolders
// changes nothing, Down and Up come back to it, and Return takes the product's folder in it.
void PickInTree(COsWindow* dialog) {
    uint32_t id = WindowTestSdlWindowId(OsWindowTestHandle(dialog));
    const std::pair<SDL_Scancode, SDL_Keycode> keys[] = {
        {SDL_SCANCODE_DOWN, SDLK_DOWN}, {SDL_SCANCODE_RIGHT, SDLK_RIGHT}, {SDL_SCANCODE_DOWN, SDLK_DOWN},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT}, {SDL_SCANCODE_DOWN, SDLK_DOWN}, {SDL_SCANCODE_UP, SDLK_UP},
        {SDL_SCANCODE_RETURN, SDLK_RETURN},
    };
    for (const auto& [scancode, sym] : keys) PushKey(id, scancode, sym);
}

// Set has already made Desktop in the home folder, so the visible children are alpha, Desktop and
// Zeta. Sorting by character code would put Desktop first and lead to another folder than the
// expected alpha. The path passed in, .../typed, must be replaced by the folder picked in the tree
// with the product's name added.
TEST(InFolder, TheDialogPicksAFolderInTheTree) {
    EXPECT_IN_CHILD({
        InTestEnv::Set(true);
        InTestSetDiskFreeBytes(10000ull * 1000000);
        const std::string home = g_root + "/home";
        for (const char* dir : {"/.hidden", "/Zeta", "/alpha"}) std::filesystem::create_directories(home + dir);
        setenv("HOME", home.c_str(), 1);
        InTestSetFolderDialogProc(PickInTree);
        char16_t path[260];
        StrCopy(path, U16(g_root + "/typed").c_str(), 260);
        ASSERT_TRUE(InFolderBrowse(260, path));
        EXPECT_EQ(std::u16string(path), U16(home + "/alpha/Torvane"));
        EXPECT_FALSE(Exists(home + "/alpha/Torvane"));  // checked, and left as it was
        Cleanup();
    });
}

}  // namespace
