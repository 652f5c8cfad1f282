#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Riff.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FileCli.h"

// Conversion of downloaded files by type before the store writes them. The store's thread:
// the timer thread for every type but maps, which need the game thread.

namespace {

enum DnBloatType : uint32_t {
    DN_BLOAT_NONE = 0,
    DN_BLOAT_TEXTURE = 1,      // "ATEX"
    DN_BLOAT_SERVER_MAP = 2,   // chunk file of type 1
    DN_BLOAT_MAP = 3,          // chunk file of type 3
    DN_BLOAT_MODEL = 4,        // chunk file of type 2
    DN_BLOAT_MODEL_ALT = 5,    // chunk file of type 5
    DN_BLOAT_MAP_TEXTURE = 6,  // "ATTX"
    DN_BLOAT_DATA = 7,         // chunk file of type 8
    DN_BLOAT_TYPES
};

}  // namespace

static bool DnHasTag(uint32_t bytes, const void* data, const char* tag) { return bytes >= 4 && !MemCmp(data, tag, 4); }

// Downloaded bytes decide the type: anything unknown is stored as it came.
static uint32_t DnBloatGetType(uint32_t bytes, const void* data) {
    if (DnHasTag(bytes, data, "ATEX")) return DN_BLOAT_TEXTURE;
    if (DnHasTag(bytes, data, "ATTX")) return DN_BLOAT_MAP_TEXTURE;
    switch (RiffGetType(bytes, data)) {
        case 1: return DN_BLOAT_SERVER_MAP;
        case 2: return DN_BLOAT_MODEL;
        case 3: return DN_BLOAT_MAP;
        case 5: return DN_BLOAT_MODEL_ALT;
        case 8: return DN_BLOAT_DATA;
        default: return DN_BLOAT_NONE;
    }
}

uint32_t DnBloatGetFlags(uint32_t bytes, const void* data) {
    if (DnBloatGetType(bytes, data) == DN_BLOAT_MAP) return FILECLI_BLOAT_CLIENT_THREAD | FILECLI_BLOAT_DEFERRED;
    return 0;
}

void DnBloatFile(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* failed, Array<uint8_t>* newData,
                 uint32_t* state) {
    *failed = 0;
    uint32_t fileType = DnBloatGetType(bytes, data);
    bool ok = true;
    switch (fileType) {
        case DN_BLOAT_NONE:
        case DN_BLOAT_DATA: break;
        case DN_BLOAT_TEXTURE: ok = GrImageBloat(bytes, data, newData, state); break;
        case DN_BLOAT_SERVER_MAP:
            // Server maps are never among the client's downloads; kept as they came rather
            // than failed, which would only fetch the same bytes again and again.
            LogMsg(LOG_ERROR, u"Unexpected server map %#x stored unconverted", fileId);
            break;
        case DN_BLOAT_MAP: ok = MapBloatFile(fileId, bytes, data, nullptr, nullptr, nullptr); break;
        case DN_BLOAT_MODEL:
        case DN_BLOAT_MODEL_ALT: ok = ModelFileBloat(fileId, bytes, data, state); break;
        case DN_BLOAT_MAP_TEXTURE: {
            Array<uint8_t> scratch;
            ok = MapBloatTerrainTexture(bytes, data, newData ? newData : &scratch);
            break;
        }
        default: FATAL_SWITCH(fileType);
    }
    if (state && *state) return;  // more slices to come
    if (!ok) {
        *failed = 1;
        return;
    }
    if (newData && newData->Count()) {
        bool prefix = newData->Count() >= bytes && !MemCmp(newData->Ptr(), data, bytes);
        if (!prefix) LogMsg(LOG_ERROR, u"Bloating mismatch %#x type %u", fileId, fileType);
    }
}
