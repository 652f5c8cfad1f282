// The model file cache and the load driver: an object is found by kind and name (case
// folded) or made empty, entered and then filled once from the expanded stream, which is
// expanded from the stored stream first when it is missing, and once more when the skeleton
// finds it stale. A failed object stays in the cache empty.

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Model.h"

namespace {

Hash<ModelData, CMdlFileKey>& Files() {
    static Hash<ModelData, CMdlFileKey> s_modelFiles(LINK_OFFSET(ModelData, m_cacheLink), 8);
    return s_modelFiles;
}

void Close(HFile file) {
    if (file) HandleClose(HandleOf(file));
}

void LogFailed(const char16_t* fileName, uint32_t code) {
    char16_t name[MDL_PATH_CHARS];
    IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
    LogMsg(LOG_ERROR, u"Model: load failed on '%s' (%u)", name, code);
}

// Holds a failed animation file's skeleton once, so that it waits in the unused list like
// any other released object instead of staying in the cache with no holder for good.
void DropUnheld(ModelSkel* skel) {
    if (skel->m_instanceCount) return;
    ModelDataAcquire(skel);
    ModelDataRelease(skel, false);
}

// Sound events that name a path the file does not list are dropped (logged), so that no
// sequence ever starts one: the two event columns close up and the group records follow.
void DropBadSoundEvents(ModelSkel* skel, const char16_t* fileName) {
    const uint32_t count = skel->m_soundEventCount, groups = skel->m_soundGroupCount;
    if (!count) return;
    uint8_t* block = (uint8_t*)skel->m_blocks[MdlSkelDesc::BLOCK_SOUND_EVENTS];
    const uint8_t* records = block + 4ull * count;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t path = ByteLoadLe32(records + 18ull * i + 4);
        if (path < skel->m_soundPathCount) ++kept;
        else {
            char16_t name[MDL_PATH_CHARS];
            IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
            LogMsg(LOG_ERROR, u"Model: sound event %u of '%s' names sound path %u of %u; dropped", i, name, path,
                   skel->m_soundPathCount);
        }
    }
    if (kept == count) return;
    // Every part moves towards the block's start, so copying forward never overwrites what
    // is still to be read.
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (ByteLoadLe32(records + 18ull * i + 4) < skel->m_soundPathCount)
            memmove(block + 4ull * at++, block + 4ull * i, 4);
    at = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (ByteLoadLe32(records + 18ull * i + 4) < skel->m_soundPathCount)
            memmove(block + 4ull * kept + 18ull * at++, records + 18ull * i, 18);
    memmove(block + 22ull * kept, block + 22ull * count, 12ull * groups);
    skel->m_soundEventCount = kept;
}

}  // namespace

uint32_t IMdlLoadSkeletonFile(ModelSkel* skel, HRiff riff, const char16_t* fileName) {
    MdlSkelDesc& d = *skel;
    d.m_soundPaths = IMdlLoadStringList(riff, MDL_CHUNK_SOUND_PATHS, &d.m_soundPathCount);
    d.m_blocks[MdlSkelDesc::BLOCK_SOUND_PATHS] = (void*)d.m_soundPaths;
    d.m_animFileNames = IMdlLoadStringList(riff, MDL_CHUNK_ANIM_FILES, &d.m_animFileCount);
    d.m_blocks[MdlSkelDesc::BLOCK_ANIM_FILE_NAMES] = (void*)d.m_animFileNames;
    if (d.m_animFileCount) {
        skel->m_lineage = (ModelSkel**)MEM_ALLOC_ZERO(sizeof(ModelSkel*) * d.m_animFileCount);
        skel->m_lineageCount = d.m_animFileCount;
    }
    d.m_modelEventFiles = IMdlLoadStringList(riff, MDL_CHUNK_EVENT_FILES, &d.m_modelEventFileCount);
    d.m_blocks[MdlSkelDesc::BLOCK_MODEL_EVENT_FILES] = (void*)d.m_modelEventFiles;

    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)RiffChunkLock(riff, MDL_CHUNK_SKELETON, &bytes);
    if (data) {
        uint32_t code = bytes < 4 || ByteLoadLe32(data) != MDL_FILE_VERSION ? MDL_ERR_VERSION
                                                                             : IMdlLoadSkeleton(skel, data, bytes);
        RiffChunkUnlock(riff, MDL_CHUNK_SKELETON);
        if (code) {
            LogFailed(fileName, code);
            ModelSkelClear(skel);
            return code;
        }
        DropBadSoundEvents(skel, fileName);
    }
    for (uint32_t i = 0; i < skel->m_lineageCount; ++i) {
        char16_t name[MDL_PATH_CHARS];
        ModelSkel* anim = nullptr;
        if (IMdlLoadDataPath(fileName, d.m_animFileNames[i], name, MDL_PATH_CHARS)) {
            ModelFileLoad(name, nullptr, &anim, nullptr);
            // A file that names itself would hold itself for good.
            if (anim == skel) anim = nullptr;
        }
        if (!anim || !anim->IsValid()) {
            LogFailed(fileName, MDL_ERR_ANIM_FILE);
            if (anim) DropUnheld(anim);
            ModelSkelClear(skel);
            return MDL_ERR_TRAILING;
        }
        ModelDataAcquire(anim);
        skel->m_lineage[i] = anim;
    }
    return MDL_LOAD_OK;
}

void IMdlLoadGeometryFile(ModelGeom* geom, HRiff riff, const char16_t* fileName) {
    geom->m_texPaths = IMdlLoadStringList(riff, MDL_CHUNK_TEX_PATHS, &geom->m_texPathCount);
    geom->m_blocks[ModelGeom::BLOCK_TEX_PATHS] = (void*)geom->m_texPaths;
    geom->m_amatPaths = IMdlLoadStringList(riff, MDL_CHUNK_AMAT_PATHS, &geom->m_amatPathCount);
    geom->m_blocks[ModelGeom::BLOCK_AMAT_PATHS] = (void*)geom->m_amatPaths;
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)RiffChunkLock(riff, MDL_CHUNK_GEOMETRY, &bytes);
    if (!data) return;
    const uint32_t code = bytes < 4 || ByteLoadLe32(data) != MDL_FILE_VERSION ? MDL_ERR_VERSION
                                                                             : IMdlLoadGeometry(geom, data, bytes);
    RiffChunkUnlock(riff, MDL_CHUNK_GEOMETRY);
    if (code) {
        LogFailed(fileName, code);
        ModelGeomClear(geom);
    }
}

namespace {

// A tiny model (few triangles at its lowest detail, one object) or a flat one is never
// worth an impostor.
void CheckImpostor(const ModelGeom* geom, ModelSkel* skel) {
    if (!geom->m_geoCount || !(skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR)) return;
    const uint32_t objects = geom->m_streakSystemCount + geom->m_lightningSystemCount + geom->m_clothCount +
                             geom->m_emitterGroupCount + geom->m_geoCount;
    uint64_t indices = 0;
    for (uint32_t i = 0; i < geom->m_geoCount; ++i) indices += geom->m_geoHdrs[i].indexCount[2];
    const MdlCylinder& c = skel->m_cylinders[0];
    const float height = c.top - c.bottom;
    if ((indices < 300 && objects <= 1) || (height < 2.0f && height > -2.0f))
        skel->m_skeletonFlags &= ~MODEL_SKELETON_FLAG_IMPOSTOR;
}

// Expands the stored stream of fileId again.
void Rebloat(uint32_t fileId) {
    uint32_t bytes = 0;
    HFile stored = IMdlOpenStream(fileId, MDL_STREAM_STORED, FILE_OPEN_READ);
    if (!stored) return;
    if (const void* data = FileLockData(stored, &bytes)) {
        if (bytes) ModelFileBloat(fileId, bytes, data, nullptr);
        FileUnlockData(stored, data);
    }
    Close(stored);
}

}  // namespace

HRiff IMdlLoadOpenRiff(HFile file, const char16_t* fileName, const void** data) {
    uint32_t bytes = 0;
    *data = FileLockData(file, &bytes);
    const uint32_t type = *data ? RiffGetType(bytes, *data) : RIFF_TYPE_INVALID;
    HRiff riff = nullptr;
    if (type == RIFF_TYPE_MODEL || type == RIFF_TYPE_MODEL_EXTRA) riff = RiffOpen(RIFF_CREATE_NO_COPY, bytes, *data);
    if (riff) return riff;
    char16_t name[MDL_PATH_CHARS];
    IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
    LogMsg(LOG_ERROR, u"Model: invalid model file '%s'", name);
    if (*data) FileUnlockData(file, *data);
    *data = nullptr;
    return nullptr;
}

bool IMdlLoadDataPath(const char16_t* baseName, const char16_t* name, char16_t* out, uint32_t outChars) {
    uint32_t stream = 0;
    if (ExtractArchiveFileId(name, &stream)) {
        StrCopy(out, name, outChars);
        return true;
    }
    if (!name[0] || name[0] == u'/' || name[0] == u'\\') return false;
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u':') return false;
        const bool partStart = p == name || p[-1] == u'/' || p[-1] == u'\\';
        if (partStart && p[0] == u'.' && p[1] == u'.' && (!p[2] || p[2] == u'/' || p[2] == u'\\')) return false;
    }
    // The folder of the base file's own path, ending in its separator (none for an id path).
    uint32_t folder = 0;
    if (!ExtractArchiveFileId(baseName, &stream))
        for (uint32_t i = 0; baseName[i]; ++i)
            if (baseName[i] == u'/' || baseName[i] == u'\\') folder = i + 1;
    if (folder + StrLen(name) + 1 > outChars) return false;
    for (uint32_t i = 0; i < folder; ++i) out[i] = baseName[i];
    uint32_t at = folder;
    for (const char16_t* p = name; *p; ++p) out[at++] = *p == u'\\' ? u'/' : *p;
    out[at] = 0;
    return true;
}

HFile IMdlOpenStream(uint32_t fileId, uint32_t stream, uint32_t flags) {
    // Through the id path: a process without a default archive opens nothing.
    char16_t path[4];
    MakeArchiveFilePathEx(fileId, stream, path);
    uint32_t error = 0;
    return FileOpen(path, flags, &error);
}

void IMdlLoadPrintableName(const char16_t* fileName, char16_t* out, uint32_t outChars) {
    uint32_t stream = 0;
    if (const uint32_t id = ExtractArchiveFileId(fileName, &stream))
        StrPrintf(out, outChars, u"%#08x", id);
    else
        StrCopy(out, fileName, outChars);
}

ModelData* IMdlLoadFindCached(uint32_t kind, const char16_t* name) { return Files().Find(CMdlFileKey(kind, name)); }

bool IMdlLoadIsCached(uint32_t kind, const char16_t* name) { return IMdlLoadFindCached(kind, name) != nullptr; }

void IMdlLoadCacheAdd(ModelData* data) {
    Files().Add(data);
    data->m_cached = true;
}

HFile ModelFileOpen(const char16_t* fileName, uint32_t flags) {
    uint32_t stream = 0, error = 0;
    const uint32_t fileId = ExtractArchiveFileId(fileName, &stream);
    if (!fileId) return FileOpen(fileName, flags, &error);
    HFile file = IMdlOpenStream(fileId, MDL_STREAM_EXPANDED, flags);
    if (file || (flags & FILE_OPEN_WRITE)) return file;
    Rebloat(fileId);
    return IMdlOpenStream(fileId, MDL_STREAM_EXPANDED, flags);
}

void ModelFileLoad(const char16_t* fileName, ModelGeom** geomOut, ModelSkel** skelOut, HFile* fileOut) {
    if (fileOut) *fileOut = nullptr;
    ModelGeom* geom = nullptr;
    ModelSkel* skel = nullptr;
    if (geomOut) {
        *geomOut = (ModelGeom*)IMdlLoadFindCached(MODEL_DATA_GEOM, fileName);
        if (!*geomOut) {
            geom = *geomOut = ModelGeomCreate(fileName);
            IMdlLoadCacheAdd(geom);
        }
    }
    if (skelOut) {
        *skelOut = (ModelSkel*)IMdlLoadFindCached(MODEL_DATA_SKEL, fileName);
        if (!*skelOut) {
            skel = *skelOut = ModelSkelCreate(fileName);
            IMdlLoadCacheAdd(skel);
        }
    }
    if (!geom && !skel) return;

    uint32_t stream = 0;
    const uint32_t fileId = ExtractArchiveFileId(fileName, &stream);
    HFile file = ModelFileOpen(fileName, FILE_OPEN_READ);
    if (!file) return;
    const void* data = nullptr;
    HRiff riff = IMdlLoadOpenRiff(file, fileName, &data);
    if (riff && skel && IMdlLoadSkeletonFile(skel, riff, fileName)) {
        // The expanded file has gone stale (an animation file changed): expand it once more
        // and read the skeleton from the new one.
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
        LogMsg(LOG_PERF, u"Model: rebloating '%s'", name);
        ModelSkelClear(skel);
        HandleClose(HandleOf(riff));
        FileUnlockData(file, data);
        riff = nullptr;
        if (fileId) {
            Close(file);
            Rebloat(fileId);
            file = IMdlOpenStream(fileId, MDL_STREAM_EXPANDED, FILE_OPEN_READ);
        }
        if (file) riff = IMdlLoadOpenRiff(file, fileName, &data);
        if (riff) IMdlLoadSkeletonFile(skel, riff, fileName);
    }
    if (riff && geom) IMdlLoadGeometryFile(geom, riff, fileName);
    if (geom && !fileId) geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_LOOSE_FILE;
    if (riff && geom && skel) CheckImpostor(geom, skel);
    if (riff) {
        HandleClose(HandleOf(riff));
        FileUnlockData(file, data);
    }
    if (fileOut)
        *fileOut = file;
    else
        Close(file);
}
