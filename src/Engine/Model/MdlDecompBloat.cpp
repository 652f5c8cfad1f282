// The expansion of a stored model file, chunk by chunk: geometry and skeleton by their own
// expansions, the version-prefixed lists and cameras copied behind their checks, and the
// collision data file (class flags, collision records, bounding cylinders, plane sets).
// A failing chunk is reported with a checksum of its stored bytes and left empty; the others
// are still expanded.

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/Intern/MdlDecomp.h"

namespace {

constexpr uint32_t STORED_GEOMETRY = 3000;
constexpr uint32_t STORED_SKELETON = 3001;
constexpr uint32_t STORED_COLLISION = 3002;
constexpr uint32_t STORED_CAMERAS = 3006;
constexpr uint32_t STORED_PLANES = 3007;

// The state shared by the steps of one expansion. ok is cleared by a failure and not set again, so
// one bad chunk makes the final result false while the later steps still run.
struct Bloat {
    const char16_t* fileName;
    HRiff stored;
    bool ok = true;

    // The stored chunk's bytes (null and 0 when absent).
    const uint8_t* Lock(uint32_t id, uint32_t* bytes) {
        *bytes = 0;
        return (const uint8_t*)RiffChunkLock(stored, id, bytes);
    }
    void Unlock(uint32_t id, const uint8_t* data) {
        if (data) RiffChunkUnlock(stored, id);
    }
    // Call this while `out` is still being written and `data` is still locked: the report reads
    // the data for its checksum and then empties `out`, so the caller's RiffChunkEndWrite closes
    // an empty chunk.
    void Fail(uint32_t id, Array<uint8_t>* out, uint32_t bytes, const uint8_t* data, uint32_t flags) {
        ModelDecompReportFailure(fileName, id, out, bytes, data, flags);
        ok = false;
    }
};

// A chunk of {u32 version 1, rest}: the rest, after `lead` (written first).
void CopyList(Bloat* b, uint32_t storedId, HRiff dest, uint32_t destId, bool lead) {
    uint32_t bytes = 0;
    const uint8_t* data = b->Lock(storedId, &bytes);
    // An absent or empty list is not a failure; no destination chunk is made for it.
    if (!data || !bytes) {
        b->Unlock(storedId, data);
        return;
    }
    Array<uint8_t>* out = RiffChunkBeginWrite(dest, destId);
    // The size is tested first so that the version is not read past the end and bytes - 4 below
    // cannot wrap. Exactly 4 bytes is a valid list with nothing in it.
    if (bytes < 4 || ByteLoadLe32(data) != 1) {
        b->Fail(storedId, out, bytes, data, 0);
    } else {
        if (lead) IMdlPut32(out, 1);
        IMdlPutBytes(out, data + 4, bytes - 4);
    }
    RiffChunkEndWrite(dest, destId);
    b->Unlock(storedId, data);
}

void CollisionRecords(Bloat* b, HRiff collision) {
    uint32_t bytes = 0;
    const uint8_t* data = b->Lock(STORED_COLLISION, &bytes);
    if (data && bytes >= 8) {
        Array<uint8_t>* out = RiffChunkBeginWrite(collision, MDL_CHUNK_COLLISION_RECORDS);
        // Widened to 64 bits because 0x10000000 records of 16 bytes would wrap to a size of 0 in
        // 32 bits and pass the test. With 3 records, 8 + 48 = 56 bytes are copied and anything
        // after them is dropped.
        const uint64_t n = ByteLoadLe32(data + 4);
        if (ByteLoadLe32(data) != 2 || 8 + 16 * n > bytes) b->Fail(STORED_COLLISION, out, bytes, data, 0);
        else IMdlPutBytes(out, data, 8 + 16 * n);
        RiffChunkEndWrite(collision, MDL_CHUNK_COLLISION_RECORDS);
    }
    b->Unlock(STORED_COLLISION, data);
}

// The sets differ in length, so they have to be walked to find where the last one ends. Two sets
// with counts of 4 and 6 take (8 + 64) + (8 + 96) = 176 bytes after the 8-byte header. A set count
// of 0 is a failure.
void Planes(Bloat* b, HRiff collision) {
    uint32_t bytes = 0;
    const uint8_t* data = b->Lock(STORED_PLANES, &bytes);
    if (data && bytes > 4) {
        Array<uint8_t>* out = RiffChunkBeginWrite(collision, MDL_CHUNK_PLANES);
        MdlCursor c = {data, data + bytes};
        uint32_t version = 0, n = 0;
        bool fits = IMdlRead32(&c, &version) && IMdlRead32(&c, &n) && version == 1 && n;
        const uint8_t* records = c.at;
        for (uint32_t i = 0; fits && i < n; ++i) {
            uint32_t kind = 0, k = 0;
            fits = IMdlRead32(&c, &kind) && IMdlRead32(&c, &k) && c.Take(16ull * k);
        }
        if (!fits) {
            b->Fail(STORED_PLANES, out, bytes, data, 0);
        } else {
            // Bytes after the n sets are not part of the chunk.
            IMdlPut32(out, 1);
            IMdlPut32(out, n);
            IMdlPutBytes(out, records, (uint64_t)(c.at - records));
        }
        RiffChunkEndWrite(collision, MDL_CHUNK_PLANES);
    }
    b->Unlock(STORED_PLANES, data);
}

}  // namespace

// --- Output helpers --------------------------------------------------------------------------

void IMdlPut8(Array<uint8_t>* out, uint32_t v) { out->Add((uint8_t)v); }
// Only the low 16 bits of v are kept, and they are stored little-endian whatever the machine's own
// order.
void IMdlPut16(Array<uint8_t>* out, uint32_t v) { ByteStoreLe16(out->AddRaw(2), (uint16_t)v); }
void IMdlPut32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
void IMdlPutF32(Array<uint8_t>* out, float v) { ByteStoreLeF32(out->AddRaw(4), v); }
// With 0 bytes `p` is not used at all. Otherwise the size has to fit in 32 bits.
void IMdlPutBytes(Array<uint8_t>* out, const uint8_t* p, uint64_t bytes) {
    if (bytes) out->Append(p, (uint32_t)bytes);
}

// All or nothing: when the cursor cannot supply the bytes, nothing is appended.
bool IMdlCopy(MdlCursor* cursor, Array<uint8_t>* out, uint64_t bytes) {
    const uint8_t* p = cursor->Take(bytes);
    if (!p) return false;
    IMdlPutBytes(out, p, bytes);
    return true;
}

// On failure *v keeps its old value, so the result has to be tested before the value is used.
bool IMdlRead32(MdlCursor* cursor, uint32_t* v) {
    const uint8_t* p = cursor->Take(4);
    if (p) *v = ByteLoadLe32(p);
    return p;
}

bool IMdlRead16(MdlCursor* cursor, uint32_t* v) {
    const uint8_t* p = cursor->Take(2);
    if (p) *v = ByteLoadLe16(p);
    return p;
}

// --- Failure report --------------------------------------------------------------------------

uint32_t ModelDecompChecksum(const uint8_t* data, uint32_t bytes) {
    // The arithmetic wraps at 32 bits: the single byte 1 gives (0xA20B56F5 ^ 4 ^ 1) * 2 =
    // 0x4416ADE0. With no bytes the start value itself is returned.
    uint32_t h = 0xA20B56F5;
    for (uint32_t i = 0; i < bytes; ++i) h = (h ^ (uint32_t)data[i] * 4 ^ data[i]) * 2;
    return h;
}

void ModelDecompReportFailure(const char16_t* fileName, uint32_t chunkId, Array<uint8_t>* out, uint32_t bytes,
                              const uint8_t* data, uint32_t flags) {
    char16_t name[MDL_PATH_CHARS];
    IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
    LogMsg(LOG_ERROR, u"Model Decomp failed on '%s' chunk %u size %u flags %x", name, chunkId, bytes, flags);
    // Null data counts as 0 bytes here, whatever size was reported above.
    LogMsgA(LOG_ERROR, "checksum %x", ModelDecompChecksum(data, data ? bytes : 0));
    out->SetCount(0);
}

// --- The driver ------------------------------------------------------------------------------

bool IMdlDecompBloat(const char16_t* fileName, HRiff stored, HRiff expanded, HRiff collision) {
    Bloat b{fileName, stored};
    uint32_t bytes = 0;

    // Kept beyond the geometry step: the flags go into its failure report and later into the
    // collision file's class flags.
    uint32_t geomFlags = 0;
    const uint8_t* data = b.Lock(STORED_GEOMETRY, &bytes);
    if (data) {
        Array<uint8_t>* out = RiffChunkBeginWrite(expanded, MDL_CHUNK_GEOMETRY);
        if (!IMdlDecompGeometry(data, data + bytes, out, &geomFlags))
            b.Fail(STORED_GEOMETRY, out, bytes, data, geomFlags);
        RiffChunkEndWrite(expanded, MDL_CHUNK_GEOMETRY);
    }
    b.Unlock(STORED_GEOMETRY, data);

    CopyList(&b, 3003, expanded, MDL_CHUNK_TEX_PATHS, false);
    CopyList(&b, 3004, expanded, MDL_CHUNK_SOUND_PATHS, false);
    CopyList(&b, 3008, expanded, MDL_CHUNK_AMAT_PATHS, false);
    CopyList(&b, 3009, expanded, MDL_CHUNK_EVENT_FILES, false);
    CopyList(&b, STORED_CAMERAS, expanded, MDL_CHUNK_CAMERAS, true);

    // Filled by the skeleton's expansion and read after its chunk is closed. The animation file
    // names, class flags and cylinders go into chunks of their own, so the skeleton has to be
    // expanded before those are written.
    MdlSkelOut skel;
    data = b.Lock(STORED_SKELETON, &bytes);
    if (data) {
        Array<uint8_t>* out = RiffChunkBeginWrite(expanded, MDL_CHUNK_SKELETON);
        if (!IMdlDecompSkeleton(data, data + bytes, out, fileName, stored, &skel))
            b.Fail(STORED_SKELETON, out, bytes, data, skel.classFlags);
        RiffChunkEndWrite(expanded, MDL_CHUNK_SKELETON);
    }
    b.Unlock(STORED_SKELETON, data);
    // This depends on the count alone, not on whether the skeleton's expansion succeeded.
    if (skel.animFileCount) {
        Array<uint8_t>* out = RiffChunkBeginWrite(expanded, MDL_CHUNK_ANIM_FILES);
        IMdlPut32(out, skel.animFileCount);
        IMdlPutBytes(out, skel.animFileNames.Ptr(), skel.animFileNames.Count());
        RiffChunkEndWrite(expanded, MDL_CHUNK_ANIM_FILES);
    }

    // Written in every case, even when the stored file has neither geometry nor a skeleton: the
    // version, then the geometry's flags, then the skeleton's.
    Array<uint8_t>* flags = RiffChunkBeginWrite(collision, MDL_CHUNK_CLASS_FLAGS);
    IMdlPut32(flags, 1);
    IMdlPut32(flags, geomFlags);
    IMdlPut32(flags, skel.classFlags);
    RiffChunkEndWrite(collision, MDL_CHUNK_CLASS_FLAGS);
    CollisionRecords(&b, collision);
    if (skel.cylinderCount) {
        Array<uint8_t>* out = RiffChunkBeginWrite(collision, MDL_CHUNK_CYLINDERS);
        IMdlPut32(out, 1);
        IMdlPut32(out, skel.cylinderCount);
        IMdlPutBytes(out, skel.cylinders.Ptr(), skel.cylinders.Count());
        RiffChunkEndWrite(collision, MDL_CHUNK_CYLINDERS);
    }
    Planes(&b, collision);
    return b.ok;
}
