// The preload list: game code asks for a model ahead of showing it; the list opens the
// file's expanded stream (which starts its read), makes an instance once the data are in,
// and keeps that instance so that the shared data stay loaded until the real user comes. At
// most 32 finished records are kept, the least recently asked for going first; records still
// reading are never dropped by the trim. A record whose read failed is dropped (the file layer
// reports the failure). Game thread only.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Model/Intern/MdlData.h"
#include "Engine/Model/Intern/MdlPreload.h"
#include "Engine/Model/MdlPreloadTestHooks.h"
#include "Engine/Model/Model.h"

namespace {

constexpr uint32_t MODEL_PRELOAD_KEEP = 32;
constexpr uint32_t MODEL_PRELOAD_STREAM = 2;  // the expanded model file

struct PreloadRecord {
    uint32_t fileId;
    HFile file;    // while its read is pending
    HModel model;  // once made
};

// The records by id, in the order they were made, from the least recently asked for, and
// those still without a model.
struct PreloadList {
    std::unordered_map<uint32_t, PreloadRecord*> byId;
    std::vector<PreloadRecord*> made, recent, pending;
};

PreloadList& Records() {
    static PreloadList* s_list = new PreloadList;  // lives to the process end: no exit order
    return *s_list;
}

bool s_holdReads = false;

void Erase(std::vector<PreloadRecord*>* v, PreloadRecord* r) {
    auto at = std::find(v->begin(), v->end(), r);
    if (at != v->end()) v->erase(at);
}

void Destroy(PreloadRecord* r) {
    PreloadList& l = Records();
    if (r->file) HandleClose(HandleOf(r->file));
    if (r->model) HandleClose(HandleOf(r->model));
    l.byId.erase(r->fileId);
    Erase(&l.made, r);
    Erase(&l.recent, r);
    Erase(&l.pending, r);
    delete r;
}

// Makes the model once the read is done; false when the read failed and the record went.
bool TryCreate(PreloadRecord* r) {
    if (r->model || s_holdReads || !FileIsReady(r->file)) return true;
    uint32_t bytes = 0;
    const void* data = FileLockData(r->file, &bytes);
    if (data) FileUnlockData(r->file, data);
    if (!data || !bytes) {
        Destroy(r);
        return false;
    }
    char16_t path[3];
    MakeArchiveFilePath(r->fileId, path);
    static const float AT[3] = {0, 0, 0};
    r->model = ModelCreateFromFileSimple(path, AT);
    Erase(&Records().pending, r);
    HandleClose(HandleOf(r->file));
    r->file = nullptr;
    return true;
}

}  // namespace

bool ModelPreloadFile(const char16_t* fileName) {
    uint32_t stream = 0;
    const uint32_t id = ExtractArchiveFileId(fileName, &stream);
    if (!id) return true;
    PreloadList& l = Records();
    auto found = l.byId.find(id);
    if (found != l.byId.end()) {
        PreloadRecord* r = found->second;
        if (!TryCreate(r)) return true;  // the read failed: nothing to wait for
        Erase(&l.recent, r);
        l.recent.push_back(r);
        return r->model != nullptr;
    }
    if (IMdlLoadIsCached(MODEL_DATA_GEOM, fileName) || !FileExistsId(nullptr, id, MODEL_PRELOAD_STREAM)) return true;
    uint32_t error = 0;
    HFile file = FileOpenInArchive(nullptr, id, MODEL_PRELOAD_STREAM, FILE_OPEN_READ, &error);
    if (!file) return true;
    PreloadRecord* r = new PreloadRecord{id, file, nullptr};
    l.byId.emplace(id, r);
    l.made.push_back(r);
    l.recent.push_back(r);
    l.pending.push_back(r);
    if (!TryCreate(r)) return true;
    return r->model != nullptr;
}

void ModelPreloadUpdate() {
    PreloadList& l = Records();
    const std::vector<PreloadRecord*> pending = l.pending;
    for (PreloadRecord* r : pending) TryCreate(r);
    for (size_t i = 0; i < l.recent.size() && l.byId.size() > MODEL_PRELOAD_KEEP;) {
        PreloadRecord* r = l.recent[i];
        if (r->model) {
            Destroy(r);
        } else {
            ++i;  // still reading: kept whatever the count
        }
    }
}

void ModelPreloadShutdown() {
    PreloadList& l = Records();
    while (!l.made.empty()) Destroy(l.made.front());
}

void ModelPreloadTestHoldReads(bool hold) { s_holdReads = hold; }

uint32_t ModelPreloadTestCount() { return (uint32_t)Records().byId.size(); }

bool ModelPreloadTestHas(uint32_t fileId, bool* hasModel) {
    auto found = Records().byId.find(fileId);
    if (found == Records().byId.end()) return false;
    *hasModel = found->second->model != nullptr;
    return true;
}
