// The file table: every archive file an item needs is requested once per context, and the
// items that waited for new files are announced when the downloads complete.
#include "Base/Rtl/Array.h"
#include "Game/Composite/Composite.h"
#include "Game/Download/Download.h"
#include "Game/Item/Cli/ItemCliInt.h"

namespace {

constexpr uint32_t ITEM_FILE_FLAGS = 0x14;
constexpr uint32_t ITEM_FILE_COMPOSITE_FLAGS = 0x10;

// Completion is taken for the whole table at once: every file is marked done, whichever request it
// came from. Dropping the registered flag lets the next request add the listener again.
void ItemCliFilesDone() {
    ItemCliContext* context = ItemCliGetContext();
    if (context->fileNotify) {
        for (uint32_t item : context->pendingItems) ItemCliPost(0x10000107, {item});
    }
    for (auto& [id, done] : context->files) done = 1;
    context->listenerRegistered = false;
    context->pendingItems.clear();
}

}  // namespace

void ItemCliFileRequest(ItemCliContext* context, uint32_t itemId, uint32_t count, const uint32_t* fileIds) {
    bool added = false;
    // Uses |= so that every id enters the table, even after a new one was found. With 5 known and
    // 7 new, {5, 7} is requested whole; with both known, nothing is.
    for (uint32_t i = 0; i < count; ++i) added |= context->files.emplace(fileIds[i], 0).second;
    if (!added) return;
    DownloadRequestFiles(count, fileIds, ITEM_FILE_FLAGS);
    if (!context->fileNotify) return;
    if (!context->listenerRegistered) {
        context->listenerRegistered = true;
        DownloadAddListener(ItemCliFilesDone, true);
    }
    context->pendingItems.push_back(itemId);
}

// Bypasses the file table, so repeated calls request again and no item is announced.
void ItemCliFileRequestComposite(ItemCliContext*, uint32_t fileId) {
    Array<uint32_t> files;
    CpsAddManifestFiles(1, &fileId, &files);
    DownloadRequestFiles(files.Count(), files.Ptr(), ITEM_FILE_COMPOSITE_FLAGS);
}

void ItemCliFileClear(ItemCliContext* context) {
    context->files.clear();
    context->fileNotify = false;
    // Tested before the flag is reset below, or the listener would stay registered.
    if (context->listenerRegistered) DownloadRemoveListener(ItemCliFilesDone);
    context->listenerRegistered = false;
    context->pendingItems.clear();
}
