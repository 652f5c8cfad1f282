// The expansion of the stored skeleton chunk: key times and rotation angles decoded, blocks
// checked record by record and put in their expanded order, the sequences of borrowed
// animation files merged in, and the sound events bound to the final sequence list.

#include <algorithm>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlDecomp.h"

namespace {

// The stored header ends at 0x2C, so each field the code sets from 0x2C upward exists only in the
// expanded header and has no stored counterpart.
constexpr uint32_t STORED_SKEL_HEADER = 44;
// An expanded sequence is one leading byte plus the 22 stored bytes, which puts its id at offset
// 1.
constexpr uint32_t SEQUENCE_BYTES = 23;
constexpr uint32_t SOUND_EVENT_ANY_SEQUENCE = 0xD3BDF2C9;
// Lies above any 16-bit sequence index, so events bound to it sort behind those bound to such an
// index.
constexpr uint32_t SOUND_EVENT_ALL = 0x10000;

// Stored skeleton block flags.
enum : uint32_t {
    // Tested against the word at 0x08 of the stored header. The bit order is not the order of the
    // blocks in the data; Blocks fixes that order.
    SKEL_ACTION_POINTS = 0x8,
    SKEL_TRACKS = 0x10,
    SKEL_TEX_ANIMS = 0x20,
    SKEL_MTL_ANIMS = 0x40,
    SKEL_VIS_TRACKS = 0x80,
    SKEL_TAGS = 0x100,
    SKEL_SOUND_EVENTS = 0x200,
    SKEL_SCALE_ANIMS = 0x400,
    SKEL_SCALAR_ANIMS = 0x800,
    SKEL_VECTOR_ANIMS = 0x1000,
    SKEL_BYTE_ANIMS = 0x2000,
    SKEL_DEFORMERS = 0x4000,
    SKEL_MODEL_EVENTS = 0x8000,
};

// A stored sound event, widened.
struct SoundEvent {
    int32_t time;
    uint32_t sequenceId, occurrence, path;
    uint32_t distance;  // f32 bits
    uint8_t position[6];
    // An index into the final sequence list, not an id. It stays 0 until WriteSoundEvents resolves
    // sequenceId and occurrence.
    uint32_t sequence = 0;
};

// Blocks are read in one order and written in another, so each waits here until IMdlDecompSkeleton
// appends it. Cylinders and action points need no buffer, because they go straight behind the
// header.
struct Buffers {
    Array<uint8_t> tracks, tags, seqs, deformers, mtlAnims, texAnims, scalarAnims, byteAnims, vectorAnims,
        modelEvents, visTracks, scaleAnims, groups;
    std::vector<SoundEvent> events;
};

// count times of the delta-delta code into the output; each value takes at least a byte.
bool Times(MdlCursor* c, Array<uint8_t>* out, uint32_t count) {
    // Also bounds the allocation below: a corrupt count cannot ask for more values than there are
    // bytes left.
    if (!c->Fits(count)) return false;
    Array<uint32_t> times;
    times.SetCount(count);
    if (count && !ExpandUnsignedDeltaDeltaVLEToDword(c, times.Ptr(), count)) return false;
    for (uint32_t i = 0; i < count; ++i) IMdlPut32(out, times[i]);
    return true;
}

// Each 22-byte record is split: 16 bytes of descriptor go to out, and the last 6, three 16-bit key
// counts, go in front of that track's keys. On failure out may already hold some descriptors, so
// the caller must give up the whole skeleton.
bool Tracks(MdlCursor* c, Array<uint8_t>* out, uint32_t* count, uint32_t* chunkFlags) {
    // The product is taken in 64 bits so that a huge count cannot wrap to a small size. It covers
    // only the fixed records, not the keys between them, so the loop still tests each read.
    if (!IMdlRead32(c, count) || !IMdlRead32(c, chunkFlags) || !c->Fits(22ull * *count)) return false;
    // The descriptors come first, the keys after them.
    Array<uint8_t> keys;
    for (uint32_t i = 0; i < *count; ++i) {
        const uint8_t* r = c->Take(22);
        if (!r) return false;
        IMdlPutBytes(out, r, 16);
        const uint32_t np = ByteLoadLe16(r + 16), nr = ByteLoadLe16(r + 18), ns = ByteLoadLe16(r + 20);
        IMdlPutBytes(&keys, r + 16, 6);
        // The calls run from left to right and each moves the cursor, so their order is the stored
        // order. With np = 2, two coded times become 8 bytes and are followed by 24 bytes of
        // values copied as they are.
        if (!Times(c, &keys, np) || !IMdlCopy(c, &keys, 12ull * np) || !IMdlDecompRotationKeys(&keys, c, nr) ||
            !Times(c, &keys, ns) || !IMdlCopy(c, &keys, 12ull * ns))
            return false;
    }
    IMdlPutBytes(out, keys.Ptr(), keys.Count());
    return true;
}

// Works like Tracks with 24-byte records: 20 bytes of descriptor, then two 16-bit counts that lead
// the keys. Both key lists hold 12-byte values.
bool TexAnims(MdlCursor* c, Array<uint8_t>* out, uint32_t* count, uint32_t* word) {
    if (!IMdlRead32(c, count) || !IMdlRead32(c, word) || !c->Fits(24ull * *count)) return false;
    Array<uint8_t> keys;
    for (uint32_t i = 0; i < *count; ++i) {
        const uint8_t* r = c->Take(24);
        if (!r) return false;
        IMdlPutBytes(out, r, 20);
        const uint32_t p = ByteLoadLe16(r + 20), q = ByteLoadLe16(r + 22);
        IMdlPutBytes(&keys, r + 20, 4);
        if (!Times(c, &keys, p) || !IMdlCopy(c, &keys, 12ull * p) || !Times(c, &keys, q) ||
            !IMdlCopy(c, &keys, 12ull * q))
            return false;
    }
    IMdlPutBytes(out, keys.Ptr(), keys.Count());
    return true;
}

// u32 n, then n records of `lead` words whose word `countAt` (the last one unless given) is
// k, followed by k x `each` bytes.
bool Keyed(MdlCursor* c, Array<uint8_t>* out, uint32_t* n, uint32_t lead, uint32_t each, uint32_t countAt = 0) {
    // The count is not checked in advance. A false one ends the loop at the first record that Take
    // cannot supply.
    if (!IMdlRead32(c, n)) return false;
    for (uint32_t i = 0; i < *n; ++i) {
        const uint8_t* fixed = c->Take(4 * lead);
        if (!fixed) return false;
        IMdlPutBytes(out, fixed, 4 * lead);
        // Zero stands for the last word, so word 0 cannot be chosen as the count. With lead 3 and
        // countAt 1 the count is read at byte 4; with lead 2 and no countAt it is also word 1.
        const uint32_t at = countAt ? countAt : lead - 1;
        // The keys stay directly behind their own record, unlike in Tracks and TexAnims, where all
        // descriptors come first.
        if (!IMdlCopy(c, out, (uint64_t)ByteLoadLe32(fixed + 4 * at) * each)) return false;
    }
    return true;
}

bool SoundEvents(MdlCursor* c, Buffers* b, uint32_t* groupCount) {
    uint32_t w = 0;
    if (!IMdlRead32(c, &w) || !IMdlRead32(c, groupCount)) return false;
    // The low 16 bits hold the event count, and bit 16 tells whether the occurrence takes two
    // bytes instead of one, which makes a record 21 bytes instead of 20.
    const uint32_t n = w & 0xFFFF;
    const bool wide = w & 0x10000;
    // Covers all event records and the groups behind them at once, which is why the loop uses the
    // result of Take without a test.
    if (!c->Fits((uint64_t)n * (wide ? 21 : 20) + 12ull * *groupCount)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* r = c->Take(wide ? 21 : 20);
        SoundEvent e;
        e.time = (int32_t)ByteLoadLe32(r);
        e.sequenceId = ByteLoadLe32(r + 4);
        e.occurrence = wide ? ByteLoadLe16(r + 8) : r[8];
        // From here on both record forms agree: one path byte, four distance bytes and six
        // position bytes.
        const uint8_t* rest = r + (wide ? 10 : 9);
        e.path = rest[0];
        e.distance = ByteLoadLe32(rest + 1);
        std::copy(rest + 5, rest + 11, e.position);
        b->events.push_back(e);
    }
    return IMdlCopy(c, &b->groups, 12ull * *groupCount);
}

// Binds each event to its sequence of the final list (sorted by id), drops those whose
// sequence is missing, and writes them sorted by sequence and time.
void WriteSoundEvents(const char16_t* fileName, std::vector<SoundEvent>* events, const uint8_t* seqs,
                      uint32_t seqCount, Array<uint8_t>* out, uint32_t* kept) {
    std::vector<SoundEvent> bound;
    for (SoundEvent e : *events) {
        // A binary search for the first sequence whose id is not below the wanted one. It relies
        // on the list being sorted by id, and lo equals seqCount if all ids are smaller.
        uint32_t lo = 0, hi = seqCount;
        while (lo < hi) {
            const uint32_t mid = (lo + hi) / 2;
            if (ByteLoadLe32(seqs + SEQUENCE_BYTES * mid + 1) < e.sequenceId) lo = mid + 1;
            else hi = mid;
        }
        // The occurrence counts on from the first sequence with that id. With ids 5, 5, 9, event
        // 5:1 lands on index 1, while 5:2 lands on index 2, whose id is 9, and so finds no match.
        // The 64-bit sum cannot wrap.
        const uint64_t at = (uint64_t)lo + e.occurrence;
        if (at < seqCount && ByteLoadLe32(seqs + SEQUENCE_BYTES * at + 1) == e.sequenceId) {
            e.sequence = (uint32_t)at;
        } else if (e.sequenceId == SOUND_EVENT_ANY_SEQUENCE) {
            // Reached only when no sequence carries this id itself. All such events get time 0, so
            // among themselves they keep their stored order.
            e.sequence = SOUND_EVENT_ALL;
            e.time = 0;
        } else {
            char16_t name[MDL_PATH_CHARS];
            IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
            LogMsg(LOG_ERROR, u"Model (%s): Sound effect missing sequence %u:%u", name, e.sequenceId, e.occurrence);
            // A missing sequence costs only this event; the skeleton still expands, and the kept
            // count leaves the event out.
            continue;
        }
        bound.push_back(e);
    }
    // Stable, so events with the same sequence and time stay in stored order.
    std::stable_sort(bound.begin(), bound.end(), [](const SoundEvent& a, const SoundEvent& b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.time < b.time;
    });
    // Two arrays result: first all sequence indices, 4 bytes each, then the 18-byte records in the
    // same order. IMdlDiagShapes steps over the first array to reach the records.
    for (const SoundEvent& e : bound) IMdlPut32(out, e.sequence);
    for (const SoundEvent& e : bound) {
        IMdlPut32(out, (uint32_t)e.time);
        IMdlPut32(out, e.path);
        IMdlPut32(out, e.distance);
        IMdlPutBytes(out, e.position, 6);
    }
    *kept = (uint32_t)bound.size();
}

// Overwrites bytes that out already holds, so the header must have been written first. Any width
// other than 1 or 2 is taken as 4.
void Store(Array<uint8_t>* out, uint32_t at, uint32_t bytes, uint32_t v) {
    if (bytes == 1) (*out)[at] = (uint8_t)v;
    else if (bytes == 2) ByteStoreLe16(out->Ptr() + at, (uint16_t)v);
    else ByteStoreLe32(out->Ptr() + at, v);
}

// The blocks after the cylinders, in stored order, into their buffers and header fields.
bool Blocks(MdlCursor* c, const uint8_t* h, Array<uint8_t>* out, Buffers* b) {
    const uint32_t flags = ByteLoadLe32(h + 0x08);
    // Header fields narrower than the stored counts: a count that does not fit is refused.
    auto count = [&](uint32_t at, uint32_t bytes, uint32_t n) {
        // For two bytes the limit is 1 << 16, so 65535 passes and 65536 is refused. Four-byte
        // fields skip the test, since a shift by 32 would be undefined.
        if (bytes < 4 && n >= (1u << (8 * bytes))) return false;
        Store(out, at, bytes, n);
        return true;
    };
    uint32_t n = 0, m = 0;
    if (flags & SKEL_ACTION_POINTS) {
        if (!IMdlRead32(c, &n) || !IMdlCopy(c, out, 24ull * n)) return false;
        Store(out, 0x34, 4, n);
    }
    if (flags & SKEL_TRACKS) {
        if (!Tracks(c, &b->tracks, &n, &m)) return false;
        Store(out, 0x2C, 4, n);
        Store(out, 0x30, 4, m);
    }
    if (flags & SKEL_TAGS) {
        if (!IMdlRead32(c, &n) || !IMdlCopy(c, &b->tags, 5ull * n) || !count(0x3C, 2, n)) return false;
    }
    const uint32_t seqCount = ByteLoadLe32(h + 0x18);
    // Sequences have no flag of their own; their count comes from the stored header. This check
    // covers them all, so the copies in the loop need no test.
    if (!c->Fits(22ull * seqCount)) return false;
    for (uint32_t i = 0; i < seqCount; ++i) {
        // This byte widens the sequence to 23 bytes and moves its id to offset 1, where
        // WriteSoundEvents looks for it.
        IMdlPut8(&b->seqs, 0);
        IMdlCopy(c, &b->seqs, 22);
    }
    if (flags & SKEL_DEFORMERS) {
        // A deformer block that is flagged but empty is an error, unlike the other blocks, where a
        // count of zero passes.
        if (!Keyed(c, &b->deformers, &n, 4, 4) || !n || !count(0x52, 2, n)) return false;
    }
    if (flags & SKEL_SOUND_EVENTS) {
        // Only the group count goes into the header here. The event count waits until
        // WriteSoundEvents has dropped the events it cannot bind.
        if (!SoundEvents(c, b, &m)) return false;
        Store(out, 0x44, 4, m);
    }
    if ((flags & SKEL_MTL_ANIMS) && (!Keyed(c, &b->mtlAnims, &n, 2, 8) || !count(0x50, 2, n))) return false;
    if (flags & SKEL_TEX_ANIMS) {
        if (!TexAnims(c, &b->texAnims, &n, &m)) return false;
        Store(out, 0x48, 4, n);
        Store(out, 0x4C, 4, m);
    }
    if ((flags & SKEL_SCALAR_ANIMS) && (!Keyed(c, &b->scalarAnims, &n, 2, 8) || !count(0x55, 1, n))) return false;
    if ((flags & SKEL_BYTE_ANIMS) && (!Keyed(c, &b->byteAnims, &n, 2, 5) || !count(0x56, 1, n))) return false;
    if ((flags & SKEL_VECTOR_ANIMS) && (!Keyed(c, &b->vectorAnims, &n, 2, 20) || !count(0x57, 1, n))) return false;
    if (flags & SKEL_MODEL_EVENTS) {
        if (!IMdlRead32(c, &n) || !count(0x3E, 2, n)) return false;
        // Stored as three columns: all times, then all first bytes, then all second bytes. The
        // three takes must keep this order.
        const uint8_t* times = c->Take(4ull * n);
        const uint8_t* first = c->Take(n);
        const uint8_t* second = c->Take(n);
        if (!times || !first || !second) return false;
        IMdlPutBytes(&b->modelEvents, times, 4ull * n);
        // The times stay together in front, and the two bytes of each event become a pair of words
        // behind them, so 6 stored bytes per event grow to 12.
        for (uint32_t i = 0; i < n; ++i) {
            IMdlPut32(&b->modelEvents, first[i]);
            IMdlPut32(&b->modelEvents, second[i]);
        }
    }
    if (flags & SKEL_VIS_TRACKS) {
        if (!Keyed(c, &b->visTracks, &n, 3, 4, 1)) return false;
        Store(out, 0x38, 4, n);
    }
    if ((flags & SKEL_SCALE_ANIMS) && (!Keyed(c, &b->scaleAnims, &n, 2, 8) || !count(0x54, 1, n))) return false;
    return true;
}

void Append(Array<uint8_t>* out, const Array<uint8_t>& part) { IMdlPutBytes(out, part.Ptr(), part.Count()); }

}  // namespace

bool IMdlDecompSkeleton(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out, const char16_t* fileName,
                        HRiff stored, MdlSkelOut* result) {
    const uint64_t bytes = (uint64_t)(end - data);
    // Fewer than 5 bytes count as having no skeleton: the call succeeds and leaves out and result
    // untouched. From 5 to 43 bytes the header is cut short, which is an error.
    if (bytes < 5) return true;
    if (bytes < STORED_SKEL_HEADER) return false;
    result->classFlags = ByteLoadLe32(data + 0x1C);
    IMdlPutBytes(out, data, STORED_SKEL_HEADER);
    // The added fields start at zero, so a block whose flag is clear reads as having a count of 0.
    for (uint32_t i = STORED_SKEL_HEADER; i < MDL_SKEL_HEADER_BYTES; i += 4) IMdlPut32(out, 0);
    MdlCursor c = {data + STORED_SKEL_HEADER, end};
    const uint32_t cylinders = ByteLoadLe32(data + 0x14);
    if (!c.Fits(16ull * cylinders)) return false;
    // Reads at the cursor without moving it; the copy after it takes the same bytes into out and
    // moves on. The cylinders thus end up both in result and in out.
    IMdlPutBytes(&result->cylinders, c.at, 16ull * cylinders);
    IMdlCopy(&c, out, 16ull * cylinders);
    result->cylinderCount = cylinders;
    Buffers b;
    if (!Blocks(&c, data, out, &b)) return false;

    // Entry 0 is this skeleton; the animation files follow.
    Array<MdlSkelEntry*> list;
    // Lives on the stack and borrows the arrays of b, so it is never freed with the other entries.
    MdlSkelEntry self;
    self.header = out->Ptr();
    self.tags = b.tags.Ptr();
    self.tagCount = b.tags.Count() / 5;
    self.seqs = b.seqs.Ptr();
    self.seqCount = b.seqs.Count() / SEQUENCE_BYTES;
    list.Add(&self);
    IMdlDecompAnimFiles(fileName, fileName, stored, out->Ptr(), &list, &result->animFileCount,
                        &result->animFileNames);
    Append(out, b.tracks);
    Append(out, b.visTracks);
    Array<uint8_t> seqs, tags;
    const Array<uint8_t>* finalSeqs = &b.seqs;
    // With borrowed sequences present, the merged lists replace this skeleton's own, and both
    // header counts must follow. Either way the tags precede the sequences in out.
    if (list.Count() > 1) {
        uint32_t seqCount = 0, tagCount = 0;
        IMdlDecompCombineSequences(list, &seqs, &seqCount, &tags, &tagCount);
        Store(out, 0x3C, 2, tagCount);
        Store(out, 0x18, 4, seqCount);
        Append(out, tags);
        Append(out, seqs);
        finalSeqs = &seqs;
    } else {
        Append(out, b.tags);
        Append(out, b.seqs);
    }
    // Starts at 1 to spare self, and runs only after the merge has finished with the entries.
    for (uint32_t i = 1; i < list.Count(); ++i) IMdlDecompSkelFree(list[i]);
    Append(out, b.deformers);
    uint32_t kept = 0;
    // Must come after the merge, because events store indices into the final list and borrowed
    // sequences can shift them.
    WriteSoundEvents(fileName, &b.events, finalSeqs->Ptr(), finalSeqs->Count() / SEQUENCE_BYTES, out, &kept);
    Append(out, b.groups);
    Store(out, 0x40, 4, kept);
    for (const Array<uint8_t>* part : {&b.texAnims, &b.mtlAnims, &b.scaleAnims, &b.scalarAnims, &b.byteAnims,
                                       &b.vectorAnims, &b.modelEvents})
        Append(out, *part);
    return true;
}
