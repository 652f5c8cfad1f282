// The installer: installs the program into a folder and registers it (registry values in
// the machine root, or in the user's when the machine root may not be changed; an
// uninstall entry; menu and desktop entries as .desktop files), uninstalls it again, and
// answers questions about the installation. Every change is an action with a do and an undo
// step: a failed required step undoes what was done, and uninstalling undoes the same plan.
// Threads: the game thread and the start-up thread, one at a time.
// Not here (absent on this system, each a logged no-op): Game Explorer, Media Center,
// elevated restarts and the self-deleting uninstall script. A downloaded executable is
// never written or started (OsPatch.h).
#pragma once

#include <cstdint>

struct Guid;

// The install strings, by index.
enum InString : uint32_t {
    IN_STR_PRODUCT = 0,         // the product's display name
    IN_STR_LOCATION = 1,        // "&Location"
    IN_STR_FOLDERS = 2,         // "&Folders"
    IN_STR_SELECT_FOLDER = 3,   // "Select installation folder"
    IN_STR_INVALID_FOLDER = 4,  // "Invalid folder name"
    IN_STR_CANNOT_CREATE = 5,   // "Error: unable to create folder."
    IN_STR_OK = 6,              // "OK"
    IN_STR_CANCEL = 7,          // "Cancel"
    IN_STR_PROGRAM_FILES = 8,   // not read
    IN_STR_WEB_SITE = 9,        // name of the web-site entry
    IN_STR_SUPPORT_SITE = 10,   // name of the support entry
    IN_STR_WEB_SITE_URL = 11,   // target of the web-site entry
    IN_STR_SUPPORT_URL = 12,    // target of the support entry
    IN_STR_NO_SPACE = 13,       // free-space message: two %u, required and available MB
    IN_STR_UNINSTALLED = 14,    // "Uninstall Successful"
    IN_STRINGS
};

// --- Set-up --------------------------------------------------------------------------------

// Copies the 15 install strings (8-bit, UTF-8) and the product's Game Explorer identifier.
// Once ("!s_registryFolder[0]"). Every call below that reads the registry needs it first
// ("s_registryFolder[0]").
void InInstallInit(const char* const strings[IN_STRINGS], const Guid& gameId);

// --- Installing ----------------------------------------------------------------------------

// Installs the program at exePath (a full path): creates its folder, registers the
// installation, the uninstall entry and the menu and desktop entries, then hands the image
// to the self-update (OsPatchApply, with withImageSwitch), which here only logs it. False,
// with everything undone, when a required step fails; nothing is reported to the user.
bool InInstall(const void* image, uint32_t size, const char16_t* exePath, uint32_t withImageSwitch);
// Undoes the registered installation: the executable, the data archive and the logs beside
// it, the entries and the registry values; then tells the user it is done. Nothing when no
// installation is registered.
void InUninstall();

// --- The installation ----------------------------------------------------------------------

// The installed executable's full path; empty and false when none is registered.
bool InGetInstallPath(uint32_t chars, char16_t* out);
// The installation disc's path ("CD"); empty when none is recorded.
void InGetCdPath(char16_t* out, uint32_t chars);
// The stored territory; -1 when none is stored.
int32_t InGetTerritory();
// Store in the root(s) where the installation is registered; nothing without one.
void InSetTerritory(int32_t territory);
void InSetChapterInstalled(uint32_t chapter);
// The user-data folder: $XDG_DATA_HOME/Torvane, or ~/.local/share/Torvane. A null out
// fails "userDataPath", chars 0 "chars".
void InGetUserDataPath(char16_t* out, uint32_t chars);

// --- Rights --------------------------------------------------------------------------------

// Whether this user may change the installation: the executable's folder is writable.
// False after telling the user (install string 5, the folder and the system's reason)
// and marking the run as failed (ExeSetExitCode): every caller ends the start then.
bool InIsAdmin();
// At shutdown: restarts the program with more rights when InIsAdmin asked for it. There is
// no elevation here, so InIsAdmin never asks; the call only logs a request.
void InRelaunchElevated();

// --- Strings and folders -------------------------------------------------------------------

// An install string (never null); an index past the last fails "index < arrsize(s_installStrings)".
const char* InStrGet(uint32_t index);
void InStrGetW(uint32_t index, uint32_t chars, char16_t* out);

// Folders by their Windows ids, as this system has them. False (and empty) for a folder
// this system does not have, or a desktop folder that does not exist.
constexpr uint32_t IN_FOLDER_PROGRAMS = 0x02;         // the user's menu entries: $XDG_DATA_HOME/applications
constexpr uint32_t IN_FOLDER_PERSONAL = 0x05;         // the documents folder
constexpr uint32_t IN_FOLDER_DESKTOP = 0x10;          // the user's desktop, where one exists
constexpr uint32_t IN_FOLDER_COMMON_PROGRAMS = 0x17;  // every user's: first of $XDG_DATA_DIRS/applications
constexpr uint32_t IN_FOLDER_COMMON_DESKTOP = 0x19;   // none here
constexpr uint32_t IN_FOLDER_PROGRAM_FILES = 0x26;    // "/opt"
bool InGetFolderPath(uint32_t folderId, uint32_t chars, char16_t* out);
