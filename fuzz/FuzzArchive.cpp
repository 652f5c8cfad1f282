/*
 * Makes a unique temporary folder, opens an archive in it as the default one, and keeps path and
 * handle in statics for the exit handler, which undoes the steps in reverse.
 */
#include "FuzzArchive.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"

namespace {

std::string s_archiveDir;
HArchive s_archive;

void CloseArchive() {
    PropContext* game = PropContextGet();
    PropContextSet(nullptr);  // the default archive belongs to the default context
    ArchiveSetDefault(nullptr);
    PropContextSet(game);
    HandleClose(HandleOf(s_archive));
    std::filesystem::remove_all(s_archiveDir);
}

}  // namespace

void FuzzArchiveOpenEmpty(const char* name) {
    NtRegister();  // the executive's I/O engine, which archives read through
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    // mkdtemp writes the unique name over the X's in place, so pattern is the real path only after
    // this call.
    if (!mkdtemp(pattern.data())) abort();
    s_archiveDir = pattern;
    const std::u16string path = (std::filesystem::path(s_archiveDir) / "Tv.dat").u16string();
    uint32_t error = 0;
    s_archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    if (!s_archive) abort();
    ArchiveSetDefault(s_archive);
    // Registered last, as the handler needs both statics set; abort above runs no exit handlers.
    atexit(CloseArchive);
}

