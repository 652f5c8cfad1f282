/*
 * Turns map chunk data into a MapData and takes it apart again, driven by two tables:
 * s_mapTypeInfo gives a map type its ordered kind list and load stage, s_chunkInfo gives a kind
 * its load, create and destroy. MapFileOpen finds the bytes and passes them through MapReadFile to
 * MapFileRead, which fills the record kind by kind; MapCreateEmpty walks the same list without a
 * file. A later kind can depend on what an earlier one stored, so teardown walks the list
 * backwards.
 */
#include "Engine/Map/MapData.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Riff.h"
#include "Engine/Event/Event.h"
#include "Engine/Map/MapFormat.h"
#include "Engine/Map/MapInternal.h"
#include "Engine/Map/MapKinds.h"
#include "Engine/Model/Model.h"

using namespace IMap;

void IMap::MapPrintableName(const char16_t* name, char16_t out[MAP_NAME_CHARS]) {
    uint32_t stream = 0;
    if (uint32_t id = ExtractArchiveFileId(name, &stream)) StrPrintf(out, MAP_NAME_CHARS, u"%#08x", id);
    else StrPrintf(out, MAP_NAME_CHARS, u"%s", name);
}

void IMap::MapLogChunkError(const char16_t* name, const char* what, uint32_t kind, uint32_t stage, uint32_t chunkType) {
    char16_t printable[MAP_NAME_CHARS];
    MapPrintableName(name, printable);
    LogMsg(LOG_ERROR, u"Map '%s' %S chunk '%S %S %S'", printable, what, s_chunkInfo[kind].name, s_stageText[stage],
           s_typeText[chunkType]);
}

// An absent dependency chunk is a success with an empty list. The caller's buffer is emptied on
// each call, so names handed to one kind are gone once the next kind is read.
bool IMap::MapReadDependencies(HRiff riff, const char16_t* name, uint32_t kind, uint32_t stage,
                               Array<char16_t>* names) {
    names->SetCount(0);
    const uint32_t depId = MapChunkId(kind, MAP_CHUNK_TYPE_DEPENDENCIES, stage);
    uint32_t depBytes = 0;
    const void* deps = RiffChunkLock(riff, depId, &depBytes);
    if (!deps) return true;
    bool read = MapPathRead(depBytes, deps, names);
    RiffChunkUnlock(riff, depId);
    if (!read) {
        MapLogChunkError(name, "corrupt", kind, stage, MAP_CHUNK_TYPE_DEPENDENCIES);
        return false;
    }
    // This 0 is the empty name that ends the list. It also makes the count nonzero for a chunk
    // without names, so MapFileRead still calls load for that kind even when it has no data chunk.
    names->Add(0);
    return true;
}

MapData* MapDataInit(uint32_t type) {
    MapData* map = new MapData{};
    map->type = type;
    map->renderFlags = 0xFFFFFFFF;
    return map;
}

void MapDataFree(MapData* map) {
    // Every overlay handle is closed before its map goes.
    ASSERT_TEXT(!map->overlays.head, "!m_list.Head()");
    delete map;
}

namespace {

// Destroys, in reverse order, the components of the first `count` kinds of the list.
void MapDestroyKinds(MapData* map, const MapTypeInfo& info, uint32_t count) {
    // The test lowers i before the body sees it: a count of 3 visits 2, 1, 0, and a count of 0
    // visits nothing.
    for (uint32_t i = count; i-- > 0;)
        if (MapKindDestroy destroy = s_chunkInfo[info.kinds[i].kind].destroy) destroy(info.loadStage, map);
}

}  // namespace

MapData* MapFileRead(uint32_t type, const char16_t* name, uint32_t bytes, const void* data, MsProgress* progress) {
    ASSERT(type < MAP_TYPES);
    ASSERT_TEXT(name, "filename");
    ASSERT_TEXT(bytes, "dataBytes");
    ASSERT(data);
    uint32_t riffType = RiffGetType(bytes, data);
    if (riffType != RIFF_TYPE_SERVER_MAP && riffType != RIFF_TYPE_MAP) {
        char16_t printable[MAP_NAME_CHARS];
        MapPrintableName(name, printable);
        LogMsg(LOG_ERROR, u"Map '%s' is not a valid riff type", printable);
        return nullptr;
    }
    // The riff works on the caller's bytes, so data must stay readable until the handle is closed
    // below.
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
    MapData* map = MapDataInit(type);
    const MapTypeInfo& info = s_mapTypeInfo[type];
    const uint32_t stage = info.loadStage;
    Array<char16_t> names(MAP_NAMES_CHUNK);
    uint32_t k = 0;
    for (; k < info.count; ++k) {
        const uint32_t kind = info.kinds[k].kind;
        const MapChunkInfo& chunk = s_chunkInfo[kind];
        ASSERT_TEXT(chunk.load, "info.load");
        // Each kind takes an equal share of the progress: with 20 kinds, 0.05. Begin and End must
        // pair on every way out, so the dependency failure ends its step before it breaks.
        MsProgressBegin(progress, 1.0f / (float)info.count);
        if (!MapReadDependencies(riff, name, kind, stage, &names)) {
            MsProgressEnd(progress);
            break;
        }
        const uint32_t dataId = MapChunkId(kind, MAP_CHUNK_TYPE_DATA, stage);
        uint32_t chunkBytes = 0;
        const void* chunkData = RiffChunkLock(riff, dataId, &chunkBytes);
        bool failed = false;
        // Data or names alone are enough for load, which gets null for the missing one. With
        // neither, the kind is made new if it has a create, and the map fails if it has not.
        if (chunkData || names.Count()) {
            bool ok = chunk.load(stage, name, type, chunkBytes, chunkData, names.Count() ? names.Ptr() : nullptr,
                                 progress, map);
            if (chunkData) RiffChunkUnlock(riff, dataId);
            if (!ok) {
                MapLogChunkError(name, "corrupt", kind, stage, MAP_CHUNK_TYPE_DATA);
                failed = true;
            }
        } else if (chunk.create) {
            // The size comes from the rectangle already in the record, which is zero until a kind
            // earlier in the list fills it. Edges at -3072 and 3072 give 6144.
            MathVec2 dims = {map->params.rect.x1 - map->params.rect.x0, map->params.rect.y1 - map->params.rect.y0};
            if (!chunk.create(&dims, type, stage, progress, map)) {
                MapLogChunkError(name, "missing", kind, stage, MAP_CHUNK_TYPE_DATA);
                failed = true;
            }
        } else {
            MapLogChunkError(name, "missing", kind, stage, MAP_CHUNK_TYPE_DATA);
            failed = true;
        }
        MsProgressEnd(progress);
        if (failed) break;
    }
    HandleClose(HandleOf(riff));
    // k falls short of the count only after a failure, and then it is the index of the failed
    // kind. The k kinds before it are destroyed; the failed kind's own destroy is not called.
    if (k < info.count) {
        MapDestroyKinds(map, info, k);
        MapDataFree(map);
        return nullptr;
    }
    ModelSetTextureQuality(MapParamsGetLevel(map->params) >= 3 ? 1 : 0);
    return map;
}

MapData* MapCreateEmpty(uint32_t type, const MathVec2* dims, MsProgress* progress) {
    ASSERT(type < MAP_TYPES);
    MapData* map = MapDataInit(type);
    const MapTypeInfo& info = s_mapTypeInfo[type];
    for (uint32_t k = 0; k < info.count; ++k) {
        const MapChunkInfo& chunk = s_chunkInfo[info.kinds[k].kind];
        // A kind without a create is passed over, so its part of the record stays as MapDataInit
        // left it.
        if (!chunk.create) continue;
        MsProgressBegin(progress, 1.0f / (float)info.count);
        // The program's own dimensions: every kind can be made over them.
        const bool made = chunk.create(dims, type, info.loadStage, progress, map);
        ASSERT(made);
        MsProgressEnd(progress);
    }
    return map;
}

void MapDestroy(MapData* map) {
    ASSERT(map);
    ModelSetTextureQuality(0);
    const MapTypeInfo& info = s_mapTypeInfo[map->type];
    // The whole list is walked, including kinds that MapCreateEmpty passed over, so a destroy has
    // to cope with a component that was never made.
    MapDestroyKinds(map, info, info.count);
    MapDataFree(map);
}

namespace {

HFile MapOpenStream(uint32_t fileId, uint32_t stream, uint32_t flags) {
    char16_t path[4];
    MakeArchiveFilePathEx(fileId, stream, path);
    // The error code is dropped; callers see only a null handle.
    uint32_t error = 0;
    return FileOpen(path, flags, &error);
}

// Reads the whole of an open file into a map; closes the file.
MapData* MapReadFile(HFile file, uint32_t type, const char16_t* name, MsProgress* progress) {
    // A failed lock or an empty file gives null just as a bad map does. The handle is closed in
    // every case, so the caller must not use it again.
    MapData* map = nullptr;
    uint32_t bytes = 0;
    if (const void* data = FileLockData(file, &bytes)) {
        if (bytes) map = MapFileRead(type, name, bytes, data, progress);
        FileUnlockData(file, data);
    }
    HandleClose(HandleOf(file));
    return map;
}

// Rebuilds stream 1 from stream 0; true when the Bloated copy was written.
bool MapRebloat(uint32_t fileId, uint32_t type) {
    HFile stripped = MapOpenStream(fileId, MAP_STREAM_STRIPPED, FILE_OPEN_READ);
    if (!stripped) return false;
    bool ok = false;
    uint32_t bytes = 0;
    if (const void* data = FileLockData(stripped, &bytes)) {
        if (bytes) {
            Array<uint8_t> scratch;
            MsProgress progress;
            // The rebuild gets a progress of its own, so the caller's progress does not advance
            // for it.
            MsProgressInit(&progress, nullptr, nullptr);
            ok = MapFileBloatStore(fileId, type, bytes, data, &scratch, &progress);
        }
        FileUnlockData(stripped, data);
    }
    HandleClose(HandleOf(stripped));
    return ok;
}

}  // namespace

MapData* MapFileOpen(const char16_t* name, uint32_t type, MsProgress* progress) {
    if (StrCmp(name, u"(null)") == 0) {
        const MathVec2 dims = {MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS};
        MapData* map = MapCreateEmpty(type, &dims, progress);
        ASSERT(map);
        return map;
    }
    uint32_t stream = 0, error = 0;
    const uint32_t id = ExtractArchiveFileId(name, &stream);
    // For an archive id the stream found in the name is ignored and the Bloated stream is opened.
    HFile file = id ? MapOpenStream(id, MAP_STREAM_BLOATED, FILE_OPEN_READ) : FileOpen(name, FILE_OPEN_READ, &error);
    for (uint32_t attempt = 1;; ++attempt) {
        if (file) {
            if (MapData* map = MapReadFile(file, type, name, progress)) return map;
        }
        // At most two passes: the first failure of an archive map rebuilds the Bloated stream and
        // reopens it, the second ends the loop. A plain path has id 0 and no Stripped stream to
        // rebuild from, so it stops after one.
        if (attempt == 2 || !id) break;
        char16_t printable[MAP_NAME_CHARS];
        MapPrintableName(name, printable);
        LogMsg(LOG_PERF, u"Map file '%s' failed to load.  Attempting to re-bloat.", printable);
        if (!MapRebloat(id, type)) break;
        file = MapOpenStream(id, MAP_STREAM_BLOATED, FILE_OPEN_READ);
    }
    // During event playback the failure is returned without this log line.
    if (!EventIsPlayback()) {
        char16_t printable[MAP_NAME_CHARS];
        MapPrintableName(name, printable);
        LogMsg(LOG_ERROR, u"Map '%s' failed to load", printable);
    }
    return nullptr;
}
