// The file client's three parts and what they call in each other: the client (FileCli:
// tasks and request records), the dependency table (FcDep), the server links (FileSrv)
// and the downloaded-file store (FcArchive). Each part has its own lock; the order is
// client, then store or links, then the dependency table. The links and the store call
// the client only with their own lock left.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Pool.h"
#include "Net/FileCli/FileCli.h"

struct ExeFileArchive;
struct FileCliProgress;
struct PropContext;

namespace IFileCli {

constexpr uint32_t FILE_ID_OLD = 0x80000000;    // the id of a kept previous version
constexpr uint32_t MAX_FILE_BYTES = 0x3F00000;  // the largest file a server may announce
constexpr uint32_t REQUEST_LIST_ENTRIES = 16;   // entries of one request list
constexpr uint32_t MAX_IN_FLIGHT = 32;          // requests sent and not yet answered
constexpr uint32_t DNS_NAMES = 12;              // file-server host names
constexpr uint32_t DATA_CENTRES = 3;
constexpr uint16_t DEFAULT_PORT = 6112;
constexpr uint16_t ALTERNATE_PORT = 80;

struct FcDepPair {
    uint32_t fileId;
    uint32_t baseId;
};

// The output of the dependency sort: pairs in insertion order, each base id once.
struct SortFileDepend : THashKeyVal<uint32_t> {  // keyed by base id
    CHashLink m_link;
    uint32_t m_fileId;
};
class FcDepSortSet {
public:
    FcDepSortSet();
    ~FcDepSortSet();
    FcDepSortSet(const FcDepSortSet&) = delete;
    FcDepSortSet& operator=(const FcDepSortSet&) = delete;

    bool Contains(uint32_t baseId) const { return m_set.Find(THashKeyVal<uint32_t>(baseId)); }
    void Add(uint32_t fileId, uint32_t baseId);  // nothing when the base id is there already
    SortFileDepend* Head() const { return m_set.Head(); }
    SortFileDepend* Next(const SortFileDepend* node) const { return m_set.Next(node); }

private:
    Hash<SortFileDepend, THashKeyVal<uint32_t>> m_set;
    Pool m_pool;
};

// The dependency table (FcDep.cpp), under its own lock. Parse errors: 0 none; 1 fewer than
// 4 bytes; 2 a version other than 0; 3 a file id that is 0 (or not positive); 4 a base id
// that is 0 (or not positive); 5 the data ends inside a record; 6 a base id listed twice.
uint32_t FcDepParse(uint32_t bytes, const void* data);
bool FcDepIsLoaded();
void FcDepFree();
// Expands pairs (only their base ids are looked up) into every dependency before the
// entries that need it, each base id once, with the table's file ids; base ids missing
// from the table are dropped, dependencies missing from it are logged and skipped, and a
// cycle ends where it closes.
void FcDepSort(const FcDepPair* pairs, uint32_t count, bool withDependencies, FcDepSortSet* out);
void FcDepListAll(Array<FcDepPair>* out);  // table order
// Reads a table's pairs without loading it; false for a table that does not parse.
bool FcDepParsePairs(uint32_t bytes, const void* data, Array<FcDepPair>* out);

// The client (FileCli.cpp), called by the links with their lock left.
void FileCliOnServerInfo(uint32_t programFileId, uint32_t dependFileId, uint32_t extra);
// Takes data (MemAlloc) in every case; false for a file nobody asked for.
bool FileCliOnFileReceived(uint32_t fileId, uint32_t crc, uint32_t outputBytes, uint32_t compressedBytes,
                           uint8_t* data);
void FileCliOnCancelReply(uint32_t fileId);
// Called by the store with its lock left.
void FileCliOnFileCorrupt(uint32_t fileId, uint32_t baseId);
uint32_t FileCliOnDependTable(uint32_t baseId, uint32_t bytes, const void* data);
void FileCliCheckCorrupt(uint32_t fileId, uint32_t baseId, uint32_t error);
void FileCliPump(bool checkTasks);

// The links (FileSrv.cpp). primary holds archive file 1 with the port.
void FileSrvStart(ExeFileArchive* primary, uint32_t fqdn);
void FileSrvStop();
void FileSrvSendRequests(uint32_t count, const FcDepPair* entries);  // {file id, delta version}
// False when no server is current: nothing is in flight then, and no reply will come.
bool FileSrvSendCancel();
void FileSrvSetWindowMode(uint32_t mode);
void FileSrvSetOutstanding(bool outstanding);
void FileSrvDropCurrent();
void FileSrvGetFileProgress(FileCliProgress* progress);
uint32_t FileCliLinkState();

// The store (FcArchive.cpp).
void FcArchiveRegister();
void FcArchiveStart(ExeFileArchive* primary, ExeFileArchive* staticArchive, PropContext* context);
void FcArchiveStop();
// Whether the file is in the archive as the current version. When not: the store keeps a
// record for it, *oldVersion is the kept previous version it could be a delta against (0:
// none) and *pending whether its data is held already.
bool FcArchiveCheck(uint32_t priority, uint32_t fileId, uint32_t baseId, uint32_t* oldVersion, bool* pending);
// Takes data (MemAlloc) in every case.
void FcArchiveReceive(uint32_t fileId, uint32_t oldVersion, uint32_t crc, uint32_t outputBytes,
                      uint32_t compressedBytes, uint8_t* data);
void FcArchiveDemote();
void FcArchiveSetMode(uint32_t threshold, bool lowPriority);
void FcArchiveCleanup();
bool FcArchiveIsRunning();
bool FcArchiveUpdate();  // FileCliUpdate's body

// The bloat table in use (never with a null entry).
const FileCliBloat& FileCliGetBloat();

// The links' decisions, kept apart so that they can be checked on their own.
// Whether the best server answering in bestRtt ms becomes current: at once below 200 ms,
// else once every data centre is decided; a current server is replaced only by one at
// least 50 ms faster.
bool FileSrvShouldTake(bool hasCurrent, uint32_t currentRtt, uint32_t bestRtt, bool allDecided);

}  // namespace IFileCli
