/*
 * Loads the composite data file into the three arrays that make up the index, or ends the process
 * when it cannot. CpsDataLoad opens and locks the file and passes its bytes to ParseIndex, which
 * empties the arrays and has CpsDataParse refill them through the callbacks here. The callbacks
 * rely on the parser's order: the race count sizes the table before an id list arrives, and a
 * record is appended before its files are reported. A failed parse leaves the index empty.
 */
#include <unistd.h>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Composite/Data/CpsDataInt.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"

namespace ICpsData {

Array<RaceLists> s_type;
Array<uint16_t> s_idPool;
Array<CpsDataRecord> s_items;

namespace {

CpsDataStopProc s_stop;

// The program cannot run without the file, but a damaged or missing download is no fault of
// the program: the player is told and the process ends, without an assertion's crash report.
[[noreturn]] void Stop(const char* message) {
    if (s_stop) s_stop(message);
    LogMsgA(LOG_FATAL, "%s", message);
    char text[256];
    uint32_t n = StrPrintfA(text, arrsize(text), "%s\n", message);
    // write may take only part of the text, so the loop resumes after the bytes it took and gives
    // up on an error or on no progress.
    for (const char* p = text; n;) {
        const ssize_t written = write(STDERR_FILENO, p, n);
        if (written <= 0) break;
        p += written;
        n -= (uint32_t)written;
    }
    MemSkipLeakReport();
    // Unlike exit, _exit runs no atexit handlers or static destructors.
    _exit(1);
}

// Null when fewer than 4 bytes remain, which makes the parser fail. The bytes are decoded later,
// in OnRecordFile.
const uint8_t* ReadFileId(const uint8_t* cursor, const uint8_t* end) { return end - cursor >= 4 ? cursor : nullptr; }

void OnRaceCount(uint32_t races, void*, void*) {
    s_type.SetCountExact(races);
    MemZero(s_type.Ptr(), s_type.Bytes());
}

void OnIdList(uint32_t race, uint32_t profession, uint32_t type, uint32_t count, const uint8_t* ids, void*, void*) {
    RaceLists& lists = s_type[race];
    lists.count[profession][type] = (uint16_t)count;
    // Taken before AddRaw grows the pool: with 5 ids already there, a list of 3 starts at 5 and
    // fills 5 to 7.
    lists.start[profession][type] = s_idPool.Count();
    uint16_t* out = s_idPool.AddRaw(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = ByteLoadLe16(ids + 2 * i);
}

void OnRecord(uint32_t flags, void*, void*) {
    // A record's id is its position in the file, so records without files must be appended too.
    CpsDataRecord* record = s_items.New();
    *record = CpsDataRecord{};
    record->flags = flags;
}

void OnRecordFile(const uint8_t* fileId, uint32_t fileFlag, void*, void*) {
    uint32_t file;
    // Turns the parser's single bit back into an index: 1u << 3 gives 3.
    switch (fileFlag) {
        case 1u << 0: file = 0; break;
        case 1u << 1: file = 1; break;
        case 1u << 2: file = 2; break;
        case 1u << 3: file = 3; break;
        case 1u << 4: file = 4; break;
        case 1u << 5: file = 5; break;
        case 1u << 6: file = 6; break;
        case 1u << 7: file = 7; break;
        case 1u << 8: file = 8; break;
        case 1u << 9: file = 9; break;
        case 1u << 10: file = 10; break;
        default: FATAL_SWITCH(fileFlag);
    }
    CpsDataRecord* ptr = s_items.Top();
    ASSERT_TEXT(ptr->file[file] == 0, "ptr->file[file] == 0");
    ptr->file[file] = ByteLoadLe32(fileId);
}

}  // namespace

void Free() {
    s_type.Free();
    s_idPool.Free();
    s_items.Free();
}

bool ParseIndex(const void* data, uint32_t bytes) {
    // The callbacks append to the pool and the records, so leftovers would shift every later
    // index.
    Free();
    if (CpsDataParse(data, bytes, ReadFileId, OnRaceCount, OnRecord, OnRecordFile, OnIdList, nullptr, nullptr))
        return true;
    Free();
    return false;
}

}  // namespace ICpsData

void CpsDataLoad(uint32_t fileId) {
    ICpsData::Free();
    uint32_t error = 0;
    HFile file = FileOpenId(fileId, FILE_OPEN_READ, &error);
    if (!file) ICpsData::Stop("Failed to open composite data file");
    uint32_t bytes = 0;
    const void* data = FileLockData(file, &bytes);
    if (!data) {
        HandleClose(HandleOf(file));
        ICpsData::Stop("data");
    }
    const bool parsed = ICpsData::ParseIndex(data, bytes);
    // The callbacks have copied what they keep, so the bytes can be released before the result is
    // examined.
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    if (parsed) return;
    // Deleted, and the archive's table committed at once (it may be deferring its writes),
    // so that the next start downloads the file again.
    LogMsgA(LOG_ERROR, "Composite data file %u is corrupt (%u bytes); deleting it", fileId, bytes);
    FileDelete(nullptr, fileId);
    ArchiveSetDeferredWrite(nullptr, false);
    ICpsData::Stop("Failed to parse composite data file (corrupt)");
}

bool CpsDataTestParseIndex(const void* data, uint32_t bytes) { return ICpsData::ParseIndex(data, bytes); }
void CpsDataTestFree() { ICpsData::Free(); }
void CpsDataTestSetStop(CpsDataStopProc proc) { ICpsData::s_stop = proc; }
