// Process-wide services of the operating-system layer: the command line, the user-data
// folder, the program's module, the computer and user names, new GUIDs and the memory
// status. Any thread. Paths are UTF-8 towards the system always: there is no 8-bit
// code-page mode.
#pragma once

#include <cstdint>

struct Guid;
struct WindowHandle;

// The process command line as one 16-bit text, captured before the program starts: the
// arguments joined by spaces, an argument holding blanks in double quotes.
const char16_t* OsGetCommandLine();

// Remembers and creates the user-data folder on the first call; later calls change nothing.
// A folder that cannot be created or written is logged with its path and the reason.
void OsSetUserDataDir(const char16_t* path);
// The remembered folder; when none was set, the executable's folder.
void OsGetUserDataDir(uint32_t chars, char16_t* dst);

// The user's private runtime folder for lock files and sockets: $XDG_RUNTIME_DIR, else
// /tmp/torvane-<uid> (made on first use). False, logged, when the path does not fit or the
// folder is not a directory of this user closed to everyone else (a folder others can
// enter lets them plant links where the lock files go).
bool OsGetRuntimeDir(char* dir, uint32_t dirBytes);

// A window's caption (the window stand-in's title) into dst, cut to dstChars - 1 units and
// terminated; dstChars 0 fails "chars". The length; 0 and an empty dst for a window that
// is gone. Set: false for a window that is gone. Window thread.
uint32_t OsGetWindowText(WindowHandle* window, char16_t* dst, uint32_t dstChars);
bool OsSetWindowText(WindowHandle* window, const char16_t* text);

// Whether a debugger is attached to the process.
bool OsIsDebuggerPresent();

// The one empty procedure for steps that have nothing to do.
void NoOp();

// The program's module: the address the executable image is loaded at, which crash
// reports subtract from code addresses. Never null.
struct OsModuleImage;
typedef OsModuleImage* HOsModule;
HOsModule OsGetModuleHandle();
// The full path of the module (null: the program's), cut to dstChars - 1 characters and
// terminated. Returns the characters written, dstChars when the path was cut, 0 on
// failure (an unknown module, or dstChars 0).
uint32_t OsGetModuleFileName(HOsModule module, char16_t* dst, uint32_t dstChars);

// The host's name / the effective user's login name; empty when the system call fails.
void OsGetComputerName(uint32_t chars, char16_t* dst);
void OsGetUserName(uint32_t chars, char16_t* dst);

// A new random (version 4) GUID from the system's random source. On failure the GUID is
// all zero and the result false.
bool OsCreateGuid(Guid* guid);

// Amounts in MB (bytes >> 20). The page file is memory plus swap; the virtual address
// space is the process's limit (its RLIMIT_AS, else the 47-bit user space) and what the
// process has not mapped of it. memoryLoad is the percentage of memory in use.
struct OsMemoryStatus {
    uint32_t totalPhysMb;
    uint32_t freePhysMb;
    uint32_t totalPageFileMb;
    uint32_t freePageFileMb;
    uint32_t totalVirtualMb;
    uint32_t freeVirtualMb;
    uint32_t memoryLoad;
};
// All zero when the system cannot be asked.
void OsGetMemoryStatus(OsMemoryStatus* out);
