// Character-protocol messages from a game server, through the real protocol table, its stubs
// and the character client's handlers, on a keyed connection without a socket: whatever
// values the fields hold, a message is taken or fails its connection, never a crash, an
// assertion or a read outside a record.
//
// Input: messages one after another, each {u8 selector, field values}: the selector picks
// one of the protocol's receive ids (modulo their number); the values follow the id's format
// as the fake game server's encoder takes them: 4 bytes per number (two or three for a
// position), a u8 length and that many u16 units for a text, a u8 count and that many
// elements for a counted field or an array (lengths and counts may pass the field's maximum,
// which the message layer refuses). Missing bytes read as 0. The input ends at the first
// message that fails the connection.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Event/EvtInternal.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Download/Download.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Msg/GameMsg.h"
#include "Net/Msg/MsgTypes.h"
#include "support/FakeGameMsg.h"
#include "FuzzGameFields.h"

namespace {

std::vector<uint32_t> s_ids;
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

// An empty archive as the default one: the skill handlers ask the model preload list for
// effect models, which looks in the archive (and finds none).
void OpenEmptyArchive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-charmsgfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    s_archiveDir = pattern;
    const std::u16string path = (std::filesystem::path(s_archiveDir) / "Tv.dat").u16string();
    uint32_t error = 0;
    s_archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    if (!s_archive) abort();
    ArchiveSetDefault(s_archive);  // in the default context, before the game's is made
    atexit(CloseArchive);
}

void FuzzSetUp() {
    NtRegister();  // the executive's I/O engine, which archives read through
    OpenEmptyArchive();
    GameMsgRegister(CharMsgGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
    // The mission client names the map type and the player id some handlers read.
    PropSetSlot(PROP_SLOT_MISSION, MissionCliCreate());
    // What the relays hand on to: the party client (player signals), the preferences (the
    // character's block, the sealed deck) and the download, kept off (files asked for).
    PropSetSlot(PROP_SLOT_PARTY, PartyCliCreate());
    // The preferences note when to save, which asks the active event context whether it plays
    // a recording back: a context that never runs answers no.
    PropSetSlot(PROP_SLOT_EVENT, new EventContext());
    PrSetMappingProc(UiGetPrefMapping);
    PrInitialize();
    DownloadEnable(false);
    s_ids = FakeGameFormats().RecvIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzGameMessages(data, size, s_ids);
    CharCliReset();
    return 0;
}
