/*
 * Converts a map file chunk by chunk from one stage to the next, and passes terrain textures to
 * the terrain's own converter. MapBloatFile sets up the progress and calls MapFileBloatStore,
 * which gets the new file from MapFileBloat and writes it to an archive stream. MapFileBloat goes
 * through the chunk kinds listed for the map type, lets each kind's bloat function fill the
 * destination chunk, and stops at the first failure.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Riff.h"
#include "Engine/Event/Event.h"
#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapFormat.h"
#include "Engine/Map/MapInternal.h"
#include "Engine/Map/MapKinds.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnTexFile.h"
#include "Engine/Map/Zones/Zn.h"

using namespace IMap;

namespace {

constexpr uint32_t MAP_BLOAT_GROWTH = 0x20000;  // output arrays grow 128 KB at a time

// Frees what the bloat functions left in the state, skipping null members, and clears it so that a
// second call finds nothing to free.
void MapBloatStateFree(MapBloatState* state) {
    if (state->terrain) TrnDestroy(state->terrain);
    if (state->props) PropsDestroy(state->props);
    if (state->zones) ZnFree(state->zones);
    if (state->collision) CollDestroy(state->collision);
    *state = MapBloatState{};
}

}  // namespace

bool MapFileBloat(const char16_t* name, uint32_t bytes, const void* data, uint32_t type, uint32_t stage,
                  MsProgress* progress, Array<uint8_t>* out) {
    ASSERT_TEXT(name, "filename");
    ASSERT_TEXT(bytes, "dataBytes");
    ASSERT(data);
    ASSERT(type < MAP_TYPES);
    ASSERT_TEXT(stage < MAP_STAGES, "mapStage < MAP_STAGES");
    ASSERT_TEXT(type != MAP_TYPE_EDIT || stage == MAP_STAGE_RAW,
                "mapType != MAP_TYPE_EDIT || mapStage == MAP_STAGE_RAW");
    ASSERT_TEXT(out, "buffer");
    out->SetChunk(MAP_BLOAT_GROWTH);
    uint32_t riffType = RiffGetType(bytes, data);
    // Either map riff type is accepted, whichever type was asked for; the output's riff type comes
    // from the type table.
    if (riffType != RIFF_TYPE_SERVER_MAP && riffType != RIFF_TYPE_MAP) {
        char16_t printable[MAP_NAME_CHARS];
        MapPrintableName(name, printable);
        LogMsg(LOG_ERROR, u"Map '%s' is not a valid riff type", printable);
        return false;
    }
    // Chunks are read one stage below the one written, so stage 2 reads stage 1; stage 0 has none
    // below it and reads stage 0.
    const uint32_t srcStage = stage ? stage - 1 : 0;
    const MapTypeInfo& info = s_mapTypeInfo[type];
    HRiff srcRiff = RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
    HRiff dstRiff = RiffCreate(info.riffType);
    MapBloatState state{};
    Array<char16_t> names(MAP_NAMES_CHUNK);
    bool ok = true;
    // A failure sets ok to false instead of leaving the loop, so MsProgressEnd and the cleanup
    // after the loop still run.
    for (uint32_t k = 0; ok && k < info.count; ++k) {
        const uint32_t kind = info.kinds[k].kind;
        const MapChunkInfo& chunk = s_chunkInfo[kind];
        MsProgressBegin(progress, 1.0f / (float)info.count);
        names.SetCount(0);
        if (!(info.kinds[k].flags & MAP_KIND_FLAG_NO_DEPENDENCIES))
            ok = MapReadDependencies(srcRiff, name, kind, srcStage, &names);
        const uint32_t srcId = MapChunkId(kind, MAP_CHUNK_TYPE_DATA, srcStage);
        uint32_t srcBytes = 0;
        const void* srcData = ok ? RiffChunkLock(srcRiff, srcId, &srcBytes) : nullptr;
        if (!ok) {
        } else if (!srcData && !names.Count()) {
            // With neither data nor names, a kind that has a create function is simply left out of
            // the output; for other kinds the chunk is required.
            if (!chunk.create) {
                MapLogChunkError(name, "missing", kind, srcStage, MAP_CHUNK_TYPE_DATA);
                ok = false;
            }
        } else {
            const uint32_t dstId = MapChunkId(kind, MAP_CHUNK_TYPE_DATA, stage);
            Array<uint8_t>* dst = RiffChunkBeginWrite(dstRiff, dstId);
            ASSERT_TEXT(dst, "dstBuffer");
            dst->SetChunk(MAP_BLOAT_GROWTH);
            // Every kind gets the same state, so a later bloat function can reach what an earlier
            // one left there, and the order of the kinds can matter.
            bool result = chunk.bloat ? chunk.bloat(stage, type, srcBytes, srcData, names.Count() ? names.Ptr() : u"",
                                                    &state, progress, dst)
                                      : true;
            // Without a bloat function, or when one succeeds but writes nothing, the source bytes
            // are carried over unchanged: 40 bytes in, the same 40 out.
            if (result && !dst->Count() && srcBytes) dst->Append(srcData, srcBytes);
            if (srcData) RiffChunkUnlock(srcRiff, srcId);
            RiffChunkEndWrite(dstRiff, dstId);
            if (!result) {
                MapLogChunkError(name, "corrupt", kind, stage, MAP_CHUNK_TYPE_DATA);
                ok = false;
            } else if (names.Count()) {
                const uint32_t dstDepId = MapChunkId(kind, MAP_CHUNK_TYPE_DEPENDENCIES, stage);
                MapPathWrite(names.Ptr(), RiffChunkBeginWrite(dstRiff, dstDepId));
                RiffChunkEndWrite(dstRiff, dstDepId);
            }
        }
        MsProgressEnd(progress);
    }
    MapBloatStateFree(&state);
    // After a failure out gets no bytes, even when earlier chunks were converted.
    if (ok) RiffWrite(dstRiff, out);
    HandleClose(HandleOf(srcRiff));
    HandleClose(HandleOf(dstRiff));
    return ok;
}

bool MapFileBloatStore(uint32_t fileId, uint32_t type, uint32_t bytes, const void* data, Array<uint8_t>* out,
                       MsProgress* progress) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    out->SetCount(0);
    if (!MapFileBloat(path, bytes, data, type, MAP_STAGE_BLOAT, progress, out)) return false;
    char16_t streamPath[4];
    MakeArchiveFilePathEx(fileId, IMap::MAP_STREAM_BLOATED, streamPath);
    uint32_t error = 0;
    HFile file = FileOpen(streamPath, FILE_OPEN_WRITE, &error);
    // A false return here still leaves the converted bytes in out, although nothing was stored.
    if (!file) {
        if (!EventIsPlayback()) LogMsgA(LOG_ERROR, "Map '%#08x' could not be opened for writing", fileId);
        return false;
    }
    FileWrite(file, out->Ptr(), out->Count());
    HandleClose(HandleOf(file));
    return true;
}

bool MapBloatFile(uint32_t fileId, uint32_t bytes, const void* data, Array<uint8_t>* out, MsProgressProc callback,
                  void* userValue) {
    MsProgress progress;
    MsProgressInit(&progress, callback, userValue);
    Array<uint8_t> scratch;
    return MapFileBloatStore(fileId, MAP_TYPE_CLIENT, bytes, data, out ? out : &scratch, &progress);
}

// The log can give only the size, as no file id is passed in.
bool MapBloatTerrainTexture(uint32_t bytes, const void* data, Array<uint8_t>* newData) {
    if (TrnTexFileBloat(bytes, data, newData)) return true;
    // The received file stays as it came; the terrain shows a solid tile for it.
    LogMsgA(LOG_ERROR, "Terrain texture of %u bytes could not be converted", bytes);
    return false;
}
