#include "FuzzGameWorld.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Event/EvtInternal.h"
#include "Game/Download/Download.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"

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

// Handlers ask the archive for files (the model preload list for a skill's effect models,
// the item client for item files) and find none.
void FuzzGameWorldOpenArchive(const char* name) {
    NtRegister();  // the executive's I/O engine, which archives read through
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) abort();
    s_archiveDir = pattern;
    const std::u16string path = (std::filesystem::path(s_archiveDir) / "Tv.dat").u16string();
    uint32_t error = 0;
    s_archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    if (!s_archive) abort();
    ArchiveSetDefault(s_archive);
    atexit(CloseArchive);
}

void FuzzGameWorldSetUp() {
    // The preferences note when to save and file requests look for the active loop, which
    // asks the event context whether it plays a recording back: a context that never runs
    // answers no.
    if (!PropGetSlot(PROP_SLOT_EVENT)) PropSetSlot(PROP_SLOT_EVENT, new EventContext());
    PrSetMappingProc(UiPrefGetValueTable);
    PrInitialize();
    DownloadEnable(false);
}
