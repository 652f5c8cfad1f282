// The art cache: one record per file id, in a table keyed by the id.
#include "Game/Ui/Store/StoreFile.h"

#include <unordered_map>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/Frame.h"
#include "Game/Const/ConstStore.h"
#include "Game/Download/Download.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreReads.h"

namespace {

// Tracks each art file from request to open handle to ready. StoreFilePoll does all the work and
// moves a record as far as it can go in one call; single requests and the prefetch of a range both
// end there. A record stays ready after its handle is closed, so later polls answer 1 without
// touching the file. Releasing everything forgets that too, and the next poll starts again with a
// download request.
struct StoreFileRecord {
    HFile file = {};
    bool ready = false;
};

std::unordered_map<uint32_t, StoreFileRecord>& StoreFiles() {
    static std::unordered_map<uint32_t, StoreFileRecord> s_files;
    return s_files;
}

void StoreFileClose(StoreFileRecord* record) {
    if (!record->file) return;
    HandleClose(HandleOf(record->file));
    record->file = {};
}

uint32_t StoreFilePoll(uint32_t fileId, bool closeWhenReady) {
    auto [it, added] = StoreFiles().try_emplace(fileId);
    // Asked once: the download keeps the request until the file arrives.
    if (added) DownloadRequestFiles(1, &fileId, STORE_FILE_DOWNLOAD_FLAGS);
    // A reference into the map survives a rehash, so a handler of the broadcast below may add
    // records.
    StoreFileRecord& record = it->second;
    if (record.ready) return 1;
    if (!record.file) {
        uint32_t error = 0;
        record.file = FileOpenId(fileId, FILE_OPEN_READ, &error);
        if (!record.file) return 0;  // not downloaded yet: asked again on the next poll
    }
    if (!FileIsReady(record.file)) return 0;
    // Set before the broadcast, so a page that asks again from its handler gets 1 and causes no
    // second broadcast.
    record.ready = true;
    FrameBroadcastMsg(STORE_MSG_FILE_READY, StoreMsgParam(fileId), nullptr);
    // Reached only by the poll that first finds the file ready; later ones return earlier and
    // leave the handle as it is.
    if (closeWhenReady) StoreFileClose(&record);
    return 1;
}

}  // namespace

uint32_t StoreFileRequest(uint32_t fileId, uint32_t closeWhenReady) {
    return fileId ? StoreFilePoll(fileId, closeWhenReady != 0) : 0;
}

void StoreFilePrefetch(const ConstStoreRange* range) {
    uint32_t region = StoreGetRegion();
    // The range includes its last element.
    for (const ConstStoreEntry* const* e = range->first; e <= range->last; ++e) {
        if (!StoreEntryFitsRegion(*e, region)) continue;
        for (uint32_t fileId : (*e)->files) {
            if (fileId) StoreFilePoll(fileId, false);
        }
    }
}

void StoreFileReleaseAll() {
    // The records have no destructor that closes handles, so this comes before the clear.
    for (auto& [fileId, record] : StoreFiles()) StoreFileClose(&record);
    StoreFiles().clear();
}
