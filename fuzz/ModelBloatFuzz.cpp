// Stored model files from outside expanded into their working form (geometry with its
// vertex buffers and reduced lists, cloths, skeleton with its key codecs, sound events and
// the collision file), and the collision file then read back; the expanded file is read by
// the loaders too. Animation files the input names by relative paths are looked for in the
// working folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Err.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "Engine/Model/Intern/MdlLoad.h"

namespace {

const uint8_t* s_input;
size_t s_inputSize;

// A failed assertion is a finding: the input is kept beside the run.
void KeepInput(const char*, const char*, int, const ErrDumpContext*) {
    if (FILE* f = fopen("bloat-assertion-input", "wb")) {
        fwrite(s_input, 1, s_inputSize, f);
        fclose(f);
    }
}

void Bytes(HRiff riff, Array<uint8_t>* out) {
    out->SetCount(0);
    RiffWrite(riff, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    s_input = data;
    s_inputSize = size;
    static const bool s_ready = [] {
        NtRegister();
        ErrSetAssertReport(KeepInput);
        return true;
    }();
    (void)s_ready;
    if (size > (1u << 20)) return 0;
    const uint32_t type = RiffGetType((uint32_t)size, data);
    if (type != RIFF_TYPE_MODEL && type != RIFF_TYPE_MODEL_EXTRA) return 0;
    HRiff stored = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)size, data);
    HRiff expanded = RiffCreate(type);
    HRiff collision = RiffCreate(RIFF_TYPE_MODEL);
    IMdlDecompBloat(u"fuzz/stored.mdl", stored, expanded, collision);

    Array<uint8_t> bytes;
    Bytes(collision, &bytes);
    uint32_t skelFlags = 0, geomFlags = 0;
    Array<uint8_t> records, cylinders;
    Array<uint32_t> flags, counts;
    Array<float> planes;
    IMdlReadCollisionData(bytes.Count(), bytes.Ptr(), &skelFlags, &geomFlags, &records, &cylinders);
    IMdlReadCollisionPlaneData(bytes.Count(), bytes.Ptr(), &flags, &counts, &planes);

    Bytes(expanded, &bytes);
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, bytes.Count(), bytes.Ptr());
    ModelGeom* geom = ModelGeomCreate(u"fuzz/stored.mdl");
    uint32_t chunkBytes = 0;
    if (const uint8_t* p = (const uint8_t*)RiffChunkLock(riff, MDL_CHUNK_GEOMETRY, &chunkBytes)) {
        IMdlLoadGeometry(geom, p, chunkBytes);
        RiffChunkUnlock(riff, MDL_CHUNK_GEOMETRY);
    }
    ModelGeomClear(geom);
    delete geom;
    for (HRiff r : {riff, collision, expanded, stored}) HandleClose(HandleOf(r));
    return 0;
}
