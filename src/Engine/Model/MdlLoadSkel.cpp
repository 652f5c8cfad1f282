// The skeleton chunk (4001) and the animated cameras (4009). Every key track is checked
// once here (no keys, or at least two at strictly increasing times), sequences are kept
// inside their tag table and their loops inside their length, and the bones' walk of the
// transform stack is checked to stay within the stack: sampling and posing then never meet
// a track or a hierarchy they cannot take.

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Model/Intern/MdlLoad.h"

namespace {

// The deepest bone hierarchy the transform stack takes on top of its callers' own pushes.
constexpr uint32_t MDL_MAX_BONE_DEPTH = 24;
constexpr uint32_t MDL_SEQ_BYTES = 23;
constexpr float MDL_TICK_SECONDS = 0.00001f;

// A keyed track at the cursor: n times, then n values of `valueBytes`. Copies them
// (aligned, native) in the pass that has a block.
bool ParseTrack(MdlCursor* cursor, CMdlPack* pack, uint32_t n, uint32_t floats, float limit, MdlKeyTrack* out) {
    const uint8_t* times = cursor->Take(4ull * n);
    const uint8_t* values = times ? cursor->Take(4ull * floats * n) : nullptr;
    if (!values || !IMdlLoadTimesValid(times, n, 4)) return false;
    if (limit && !IMdlLoadFloatsValid(values, n, floats, 4ull * floats, limit)) return false;
    int32_t* t = (int32_t*)pack->Take(4ull * n);
    float* v = (float*)pack->Take(4ull * floats * n);
    if (pack->Block()) {
        for (uint32_t i = 0; i < n; ++i) t[i] = (int32_t)ByteLoadLe32(times + 4 * i);
        for (uint64_t i = 0; i < (uint64_t)floats * n; ++i) v[i] = ByteLoadLeF32(values + 4 * i);
        *out = {n, t, v};
    }
    return true;
}

// The bones: descriptors, then each bone's translation, rotation and scale tracks. A
// composited skeleton (one that part files are combined on) names each bone's parent
// (1-based, 0 none, always an earlier bone) where others hold their stack steps; the
// combination turns the parents into steps.
bool LoadBones(ModelSkel* skel, uint32_t count, bool parents, MdlCursor* cursor) {
    if (!count) return false;
    CMdlPack pack;
    const MdlCursor start = *cursor;
    MdlBone* bones = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        *cursor = start;
        const uint8_t* d = cursor->Take(16ull * count);
        if (!d) return false;
        bones = (MdlBone*)pack.Take(sizeof(MdlBone) * count);
        uint32_t depth = 0, deepest = 0;
        for (uint32_t i = 0; i < count; ++i) {
            MdlBone bone = {};
            for (int k = 0; k < 3; ++k) bone.pivot[k] = ByteLoadLeF32(d + 16 * i + 4 * k);
            bone.flags = ByteLoadLe32(d + 16 * i + 12);
            // Each bone climbs its parent step and pushes itself; it cannot climb past the
            // skeleton's own first level.
            const uint32_t step = bone.flags & 0xFF;
            if (parents ? step > i : step > depth) return false;
            depth = parents ? 1 : depth - step + 1;  // parents: flat until the combination nests it
            if (depth > deepest) deepest = depth;
            // Pivots and keys must keep the bone's matrix within what the world transform
            // takes; scales at or below 0 are the pose's to clamp.
            if (!IMdlLoadFloatsValid(d + 16 * i, 1, 3, 12, MDL_MAX_COORD)) return false;
            const uint8_t* n = cursor->Take(6);
            if (!n || !ParseTrack(cursor, &pack, ByteLoadLe16(n), 3, MDL_MAX_COORD, &bone.translate) ||
                !ParseTrack(cursor, &pack, ByteLoadLe16(n + 2), 4, MDL_MAX_QUAT, &bone.rotate) ||
                !ParseTrack(cursor, &pack, ByteLoadLe16(n + 4), 3, MDL_MAX_SCALE, &bone.scale))
                return false;
            if (bones) bones[i] = bone;
        }
        if (deepest > MDL_MAX_BONE_DEPTH) return false;
        skel->m_boneDepth = depth;
        if (pass == 0 && !pack.Allocate()) return false;
    }
    skel->m_blocks[MdlSkelDesc::BLOCK_BONES] = pack.Block();
    skel->m_bones = bones;
    skel->m_geoAnimCount = count;
    return true;
}

bool LoadTexAnims(ModelSkel* skel, uint32_t count, MdlCursor* cursor) {
    CMdlPack pack;
    const MdlCursor start = *cursor;
    MdlTexAnim* anims = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        *cursor = start;
        const uint8_t* d = cursor->Take(20ull * count);
        if (!d) return false;
        anims = (MdlTexAnim*)pack.Take(sizeof(MdlTexAnim) * count);
        for (uint32_t i = 0; i < count; ++i) {
            MdlTexAnim a = {};
            for (int k = 0; k < 3; ++k) a.base[k] = ByteLoadLeF32(d + 20 * i + 4 * k);
            a.flags = ByteLoadLe32(d + 20 * i + 12);
            a.hash = ByteLoadLe32(d + 20 * i + 16);
            const uint8_t* n = cursor->Take(4);
            if (!n || !ParseTrack(cursor, &pack, ByteLoadLe16(n), 3, 0, &a.translate) ||
                !ParseTrack(cursor, &pack, ByteLoadLe16(n + 2), 3, 0, &a.scale))
                return false;
            if (anims) anims[i] = a;
        }
        if (pass == 0 && !pack.Allocate()) return false;
    }
    skel->m_blocks[MdlSkelDesc::BLOCK_TEX_ANIMS] = pack.Block();
    skel->m_dualTracks = anims;
    skel->m_dualTrackCount = count;
    return true;
}

// Size rules of the {hash, n, n times, n values} animation tables.
template <uint32_t VALUE_BYTES>
bool KeyedSize(const uint8_t* fixed, uint64_t* bytes) {
    *bytes = (4ull + VALUE_BYTES) * ByteLoadLe32(fixed + 4);
    return true;
}

// A table of keyed animations, each track checked; count 0 is an empty table.
bool LoadKeyed(MdlCursor* cursor, uint32_t count, MdlSizeRule rule, void** block, const uint8_t* const** table,
               uint32_t* outCount) {
    if (!count) return true;
    const uint8_t** records = IMdlLoadRecords(cursor, count, 8, rule);
    if (!records) return false;
    *block = records;
    *table = records;
    *outCount = count;
    for (uint32_t i = 0; i < count; ++i)
        if (!IMdlLoadTimesValid(records[i] + 8, ByteLoadLe32(records[i] + 4), 4)) return false;
    return true;
}

bool VisTrackSize(const uint8_t* fixed, uint64_t* bytes) {
    *bytes = 4ull * ByteLoadLe32(fixed + 4);
    return true;
}

bool DeformerSize(const uint8_t* fixed, uint64_t* bytes) {
    *bytes = 4ull * ByteLoadLe32(fixed + 12);
    return true;
}

bool LoadSequences(ModelSkel* skel, uint32_t tagCount, uint32_t seqCount, MdlCursor* cursor, uint32_t* code) {
    *code = MDL_ERR_TAGS;
    const uint8_t* times = cursor->Take(4ull * tagCount);
    const uint8_t* tagBytes = times ? cursor->Take(tagCount) : nullptr;
    if (!tagBytes) return false;
    *code = MDL_ERR_SEQUENCES;
    const uint8_t* recs = seqCount ? cursor->Take((uint64_t)MDL_SEQ_BYTES * seqCount) : nullptr;
    if (!recs) return false;
    MdlTag* tags = (MdlTag*)MEM_ALLOC(sizeof(MdlTag) * (tagCount ? tagCount : 1));
    skel->m_blocks[MdlSkelDesc::BLOCK_TAGS] = tags;
    skel->m_tags = tags;
    skel->m_tagCount = tagCount;
    for (uint32_t i = 0; i < tagCount; ++i)
        tags[i] = {tagBytes[i], (float)(int32_t)ByteLoadLe32(times + 4 * i) * MDL_TICK_SECONDS};
    MdlSeq* seqs = (MdlSeq*)MEM_ALLOC(sizeof(MdlSeq) * seqCount);
    skel->m_blocks[MdlSkelDesc::BLOCK_SEQS] = seqs;
    skel->m_seqs = seqs;
    skel->m_seqCount = seqCount;
    for (uint32_t i = 0; i < seqCount; ++i) {
        const uint8_t* r = recs + (size_t)MDL_SEQ_BYTES * i;
        MdlSeq& s = seqs[i];
        s.skeletonIndex = r[0];
        s.id = ByteLoadLe32(r + 1);
        s.start = (int32_t)ByteLoadLe32(r + 5);
        s.end = (int32_t)ByteLoadLe32(r + 9);
        const uint32_t first = r[13], end = r[14];
        s.loopStart = ByteLoadLe32(r + 15);
        s.value = ByteLoadLeF32(r + 19);
        // The animating skeleton must be one this skeleton has; the time span and the tag
        // run must lie the right way round and within their tables.
        if (s.skeletonIndex > skel->m_animFileCount || s.end < s.start || first > end || end > tagCount) return false;
        // A loop that would start at or past the end loops the whole sequence instead.
        if ((int64_t)s.loopStart >= (int64_t)s.end - s.start) s.loopStart = 0;
        s.tagCount = end - first;
        s.tags = tags + first;
    }
    return true;
}

bool LoadModelEvents(ModelSkel* skel, uint32_t count, MdlCursor* cursor) {
    if (!count) return true;
    const uint8_t* times = cursor->Take(4ull * count);
    const uint8_t* pairs = times ? cursor->Take(8ull * count) : nullptr;
    if (!pairs) return false;
    uint32_t* block = (uint32_t*)MEM_ALLOC(12ull * count);
    skel->m_blocks[MdlSkelDesc::BLOCK_MODEL_EVENTS] = block;
    for (uint32_t i = 0; i < count; ++i) block[i] = ByteLoadLe32(times + 4 * i);
    for (uint32_t i = 0; i < 2 * count; ++i) block[count + i] = ByteLoadLe32(pairs + 4 * i);
    skel->m_modelEventTimes = (const int32_t*)block;
    skel->m_modelEvents = block + count;
    skel->m_modelEventCount = count;
    return true;
}

// Cylinders in record order fill 0, 1, 2: a record whose index word names the cylinder
// being filled gives its values; a cylinder without one takes the first record's.
bool LoadCylinders(ModelSkel* skel, uint32_t count, MdlCursor* cursor) {
    const uint8_t* recs = cursor->Take(16ull * count);
    if (!recs) return false;
    for (MdlCylinder& c : skel->m_cylinders) c = {36, 72, 0};
    if (!count) return true;
    auto read = [recs](uint32_t r) {
        return MdlCylinder{ByteLoadLeF32(recs + 16 * r + 4), ByteLoadLeF32(recs + 16 * r + 8),
                           ByteLoadLeF32(recs + 16 * r + 12)};
    };
    uint32_t next = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        if (next < count && ByteLoadLe32(recs + 16 * next) == i)
            skel->m_cylinders[i] = read(next++);
        else
            skel->m_cylinders[i] = read(0);
    }
    return true;
}

float DefaultImpostorDist(const MdlCylinder& c) {
    float d = 2 * c.radius > c.top ? 2 * c.radius : c.top;
    d = d * 5.2083335f / 0.767327f;
    return d < 3000 ? 3000 : (d > 16000 ? 16000 : d);
}

}  // namespace

uint32_t IMdlLoadSkeleton(ModelSkel* skel, const uint8_t* data, uint32_t bytes) {
    if (bytes < MDL_SKEL_HEADER_BYTES) return MDL_ERR_SHORT;
    const uint8_t* h = data;
    MdlCursor cursor = {data + MDL_SKEL_HEADER_BYTES, data + bytes};
    if (!LoadCylinders(skel, ByteLoadLe32(h + 0x14), &cursor)) return MDL_ERR_CYLINDERS;

    const uint32_t apCount = ByteLoadLe32(h + 0x34);
    if (apCount) {
        const uint8_t* recs = cursor.Take(24ull * apCount);
        if (!recs || !IMdlLoadFloatsValid(recs + 4, apCount, 3, 24, MDL_MAX_COORD)) return MDL_ERR_ACTION_POINTS;
        MdlActionPoint* points = (MdlActionPoint*)MEM_ALLOC(sizeof(MdlActionPoint) * apCount);
        skel->m_blocks[MdlSkelDesc::BLOCK_ACTION_POINTS] = points;
        for (uint32_t i = 0; i < apCount; ++i) {
            const uint8_t* r = recs + 24 * i;
            points[i] = {ByteLoadLe32(r),
                         {ByteLoadLeF32(r + 4), ByteLoadLeF32(r + 8), ByteLoadLeF32(r + 12)},
                         ByteLoadLe32(r + 16),
                         ByteLoadLe32(r + 20)};
        }
        skel->m_actionPointRecs = points;
        skel->m_actionPointCount = apCount;
    }

    skel->m_geoAnimFlags = ByteLoadLe32(h + 0x30);
    if (!LoadBones(skel, ByteLoadLe32(h + 0x2C), (ByteLoadLe32(h + 0x08) & 0x1) != 0, &cursor))
        return MDL_ERR_TRANSFORMS;

    const uint32_t visCount = ByteLoadLe32(h + 0x38);
    if (visCount) {
        const uint8_t** vis = IMdlLoadRecords(&cursor, visCount, 12, VisTrackSize);
        if (!vis) return MDL_ERR_VIS_TRACKS;
        skel->m_blocks[MdlSkelDesc::BLOCK_VIS_TRACKS] = vis;
        skel->m_visTracks = vis;
        skel->m_visTrackCount = visCount;
        for (uint32_t i = 0; i < visCount; ++i)
            if (!IMdlLoadTimesValid(vis[i] + 12, ByteLoadLe32(vis[i] + 4), 4)) return MDL_ERR_VIS_TRACKS;
    }

    uint32_t code;
    if (!LoadSequences(skel, ByteLoadLe16(h + 0x3C), ByteLoadLe32(h + 0x18), &cursor, &code)) return code;

    const uint32_t deformers = ByteLoadLe16(h + 0x52);
    if (deformers) {
        const uint8_t** d = IMdlLoadRecords(&cursor, deformers, 16, DeformerSize);
        if (!d) return MDL_ERR_DEFORMERS;
        skel->m_blocks[MdlSkelDesc::BLOCK_DEFORMERS] = d;
        skel->m_deformers = d;
        skel->m_deformerCount = deformers;
    }

    const uint32_t events = ByteLoadLe32(h + 0x40), groups = ByteLoadLe32(h + 0x44);
    if (events || groups) {
        uint8_t* block = IMdlLoadBlock(&cursor, 22ull * events + 12ull * groups);
        if (!block) return MDL_ERR_SOUND_EVENTS;
        skel->m_blocks[MdlSkelDesc::BLOCK_SOUND_EVENTS] = block;
        skel->m_soundEvents = block;
        skel->m_soundEventCount = events;
        skel->m_soundGroupCount = groups;
    }

    const uint32_t texAnims = ByteLoadLe32(h + 0x48);
    if (texAnims && !LoadTexAnims(skel, texAnims, &cursor)) return MDL_ERR_TEX_ANIMS;
    MdlSkelDesc* d = skel;
    if (!LoadKeyed(&cursor, ByteLoadLe16(h + 0x50), KeyedSize<4>, &d->m_blocks[MdlSkelDesc::BLOCK_MTL_ANIMS],
                   &d->m_mtlAnims, &d->m_mtlAnimCount))
        return MDL_ERR_MTL_ANIMS;
    if (!LoadKeyed(&cursor, h[0x54], KeyedSize<4>, &d->m_blocks[MdlSkelDesc::BLOCK_SCALE_ANIMS], &d->m_scaleAnims,
                   &d->m_scaleAnimCount))
        return MDL_ERR_EMITTERS;
    if (!LoadKeyed(&cursor, h[0x55], KeyedSize<4>, &d->m_blocks[MdlSkelDesc::BLOCK_SCALAR_ANIMS], &d->m_scalarAnims,
                   &d->m_scalarAnimCount))
        return MDL_ERR_SCALAR_ANIMS;
    if (!LoadKeyed(&cursor, h[0x56], KeyedSize<1>, &d->m_blocks[MdlSkelDesc::BLOCK_BYTE_ANIMS], &d->m_byteAnims,
                   &d->m_byteAnimCount))
        return MDL_ERR_BYTE_ANIMS;
    if (!LoadKeyed(&cursor, h[0x57], KeyedSize<16>, &d->m_blocks[MdlSkelDesc::BLOCK_VECTOR_ANIMS], &d->m_vectorAnims,
                   &d->m_vectorAnimCount))
        return MDL_ERR_VECTOR_ANIMS;
    if (!LoadModelEvents(skel, ByteLoadLe16(h + 0x3E), &cursor)) return MDL_ERR_MODEL_EVENTS;

    const uint32_t stored = ByteLoadLe32(h + 0x08);
    if (stored & 0x1) skel->m_skeletonFlags |= MODEL_SKELETON_FLAG_COMPOSITED;
    if (stored & 0x6) skel->m_skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTOR;
    const float distance = ByteLoadLeF32(h + 0x20);
    skel->m_impostorDist = distance > 0 ? distance : DefaultImpostorDist(skel->m_cylinders[0]);
    skel->m_modelSignature = ByteLoadLe32(h + 0x0C);
    skel->m_visSignature = ByteLoadLe32(h + 0x10);
    skel->m_classFlags = ByteLoadLe32(h + 0x1C);
    skel->m_linkPoint = ByteLoadLe32(h + 0x24);
    const float linkScale = ByteLoadLeF32(h + 0x28);
    skel->m_linkScale = linkScale == 0 ? 1.0f : linkScale;
    // A skeleton with one still pose and nothing else that moves needs no animation step.
    const MdlBone& first = skel->m_bones[0];
    const bool still = skel->m_seqCount == 1 && !skel->m_visTrackCount && skel->m_geoAnimCount == 1 &&
                       !first.translate.count && !first.rotate.count && !first.scale.count &&
                       (int32_t)skel->m_geoAnimFlags >= 0 && !skel->m_mtlAnimCount && !skel->m_dualTrackCount;
    if (!still) skel->m_skeletonFlags |= MODEL_SKELETON_FLAG_ANIMATED;
    return MDL_LOAD_OK;
}

static bool CameraSize(const uint8_t* fixed, uint64_t* bytes) {
    const uint64_t p = ByteLoadLe32(fixed + 36), q = ByteLoadLe32(fixed + 40), r = ByteLoadLe32(fixed + 44);
    *bytes = 16 * p + 20 * q + 8 * r;
    return true;
}

uint32_t IMdlLoadCameras(ModelSkel* skel, HRiff riff) {
    skel->m_camerasRead = true;
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)RiffChunkLock(riff, MDL_CHUNK_CAMERAS, &bytes);
    if (!data) return MDL_LOAD_OK;
    uint32_t code = MDL_LOAD_OK;
    MdlCursor cursor = {data, data + bytes};
    const uint8_t* version = cursor.Take(4);
    const uint8_t* count = version ? cursor.Take(4) : nullptr;
    if (!version || ByteLoadLe32(version) != 1) {
        code = MDL_ERR_VERSION;
    } else if (!count) {
        code = MDL_ERR_CAMERAS;
    } else if (const uint32_t n = ByteLoadLe32(count); n) {
        const uint8_t** cams = IMdlLoadRecords(&cursor, n, 48, CameraSize);
        if (!cams) {
            code = MDL_ERR_CAMERAS;
        } else {
            skel->m_blocks[MdlSkelDesc::BLOCK_CAMERAS] = cams;
            skel->m_cameras = cams;
            skel->m_cameraCount = n;
            for (uint32_t i = 0; i < n && code == MDL_LOAD_OK; ++i) {
                uint8_t* c = const_cast<uint8_t*>(cams[i]);
                const uint32_t counts[3] = {ByteLoadLe32(c + 36), ByteLoadLe32(c + 40), ByteLoadLe32(c + 44)};
                const uint32_t valueBytes[3] = {12, 16, 4};
                uint8_t* at = c + 48;
                for (int k = 0; k < 3 && code == MDL_LOAD_OK; ++k) {
                    for (uint32_t t = 0; t < counts[k]; ++t) {
                        int32_t ticks = 0;
                        if (!IMdlLoadTicks(ByteLoadLeF32(at + 4 * t), &ticks)) code = MDL_ERR_CAMERAS;
                        ByteStoreLe32(at + 4 * t, (uint32_t)ticks);
                    }
                    if (code == MDL_LOAD_OK && !IMdlLoadTimesValid(at, counts[k], 4)) code = MDL_ERR_CAMERAS;
                    at += (size_t)counts[k] * (4 + valueBytes[k]);
                }
            }
            if (code == MDL_LOAD_OK && cursor.Left()) code = MDL_ERR_TRAILING;
            if (code != MDL_LOAD_OK) skel->m_cameraCount = 0;  // nothing of a broken chunk is used
        }
    }
    RiffChunkUnlock(riff, MDL_CHUNK_CAMERAS);
    return code;
}
