// The combination of part geometries, standing in for the engine's (linked in place of
// MdlCombine.cpp): the first part's geometry chunk is read again into the combined
// geometry, so that a combined rebuild has components to build and to release.

#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"

bool ModelCombineParts(ModelGeom* geom, uint32_t count, ModelGeom* const* parts, ModelSkel*, HGrTexture*,
                       int32_t* out) {
    HFile file = ModelFileOpen(parts[0]->m_name, FILE_OPEN_READ);
    if (!file) return false;
    uint32_t bytes = 0, chunkBytes = 0;
    const void* data = FileLockData(file, &bytes);
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
    const uint8_t* chunk = (const uint8_t*)RiffChunkLock(riff, MDL_CHUNK_GEOMETRY, &chunkBytes);
    const bool ok = chunk && IMdlLoadGeometry(geom, chunk, chunkBytes) == MDL_LOAD_OK;
    if (chunk) RiffChunkUnlock(riff, MDL_CHUNK_GEOMETRY);
    HandleClose(HandleOf(riff));
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    for (uint32_t i = 0; i < count; ++i) out[i] = ok ? 1 : 0;
    if (!ok) ModelGeomClear(geom);
    return ok;
}
