// Animation files merged into a model's skeleton while it is expanded: the expanded
// skeletons of the files that the stored file names (and that those name, depth first) are
// checked against the model and their sequences merged into its list, the first skeleton
// that defines a sequence id winning.

#include <algorithm>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/Intern/MdlDecomp.h"

namespace {

constexpr uint32_t STORED_ANIM_FILES = 3005;
// A record is one byte for the skeleton, a 4-byte id, 8 bytes copied unchanged, one byte each for
// the first and end tag index, and 8 more copied bytes: 1 + 4 + 8 + 1 + 1 + 8 = 23.
constexpr uint32_t SEQUENCE_BYTES = 23;
constexpr uint32_t MAX_SEQUENCES = 65535;

void Close(HFile file) {
    if (file) HandleClose(HandleOf(file));
}

// Opens one stream of an animation file (an archive id's stream, or a loose file as it is)
// and its chunk file; false after logging, with nothing left open.
bool OpenAnim(const char16_t* name, uint32_t stream, MdlSkelEntry* e) {
    uint32_t ignored = 0;
    // An id of 0 marks a loose file, which is opened by its name; `stream` has no effect on it.
    const uint32_t id = ExtractArchiveFileId(name, &ignored);
    uint32_t error = 0;
    e->file = id ? IMdlOpenStream(id, stream, FILE_OPEN_READ) : FileOpen(name, FILE_OPEN_READ, &error);
    if (!e->file) {
        if (id) LogMsgA(LOG_ERROR, "MdlBloat: unable to find anim file 0x%x", id);
        else LogMsg(LOG_ERROR, u"MdlBloat: unable to find anim file %s", name);
        return false;
    }
    uint32_t bytes = 0;
    e->data = FileLockData(e->file, &bytes);
    if (!e->data || !bytes) {
        LogMsgA(LOG_ERROR, "MdlBloat: unable to lock file %x", id);
    } else if (RiffGetType(bytes, e->data) == RIFF_TYPE_INVALID) {
        LogMsgA(LOG_ERROR, "failed to create riff");
    } else {
        // The chunk file is opened over the locked bytes without copying them, so the lock and the
        // file have to last as long as riff does.
        e->riff = RiffOpen(RIFF_CREATE_NO_COPY, bytes, e->data);
        return true;
    }
    IMdlDecompSkelFree(e);
    return false;
}

// Closes what OpenAnim opened, keeping the entry.
void CloseAnim(MdlSkelEntry* e) {
    // The order matters: riff stands on the locked bytes and the lock belongs to the file, so they
    // are released in the reverse of the order in which OpenAnim took them. The fields are cleared
    // so that a second call does nothing.
    if (e->riff) HandleClose(HandleOf(e->riff));
    if (e->data) FileUnlockData(e->file, e->data);
    Close(e->file);
    e->riff = nullptr;
    e->data = nullptr;
    e->file = nullptr;
}

// On success the skeleton chunk stays locked and the file open, because IMdlDecompCheckPartial
// leaves header, tags and seqs pointing into those bytes.
bool LoadPartial(const char16_t* name, MdlSkelEntry* e) {
    if (!OpenAnim(name, MDL_STREAM_EXPANDED, e)) return false;
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)RiffChunkLock(e->riff, MDL_CHUNK_SKELETON, &bytes);
    if (data && IMdlDecompCheckPartial(data, bytes, e)) return true;
    LogMsgA(LOG_ERROR, "MdlBloat: Parse error");
    return false;
}

// The name to write for an animation file: an archive id path as listed, a loose file's path
// relative to the model file's folder.
void AddName(const char16_t* modelName, const char16_t* listed, const char16_t* resolved, Array<uint8_t>* names) {
    uint32_t stream = 0;
    const char16_t* name = listed;
    if (!ExtractArchiveFileId(listed, &stream)) {
        // The length of the model's folder, with its last separator: "a/b/m.x" gives 4, so a
        // resolved "a/b/c.y" is written as "c.y". A model name without a separator gives 0, and
        // the resolved path is written whole.
        uint32_t folder = 0;
        for (uint32_t i = 0; modelName[i]; ++i)
            if (modelName[i] == u'/' || modelName[i] == u'\\') folder = i + 1;
        bool inFolder = true;
        // The comparison is exact, in case and in the kind of slash. It stops at the first
        // difference, so a resolved path shorter than the folder is not read past its terminator.
        // Outside the folder the listed name is written instead.
        for (uint32_t i = 0; i < folder && inFolder; ++i) inFolder = resolved[i] == modelName[i];
        if (inFolder) name = resolved + folder;
    }
    for (const char16_t* p = name;; ++p) {
        IMdlPut16(names, *p);
        if (!*p) break;
    }
}

}  // namespace

void IMdlDecompSkelFree(MdlSkelEntry* entry) {
    CloseAnim(entry);
    delete entry;
}

// Walks the chunk block by block, taking each size from the header's counts or from counts met on
// the way; nothing is copied. The sizes are computed in 64 bits so that a large 32-bit count
// cannot wrap into a small size. Fields of the entry may already be set when the result is false.
bool IMdlDecompCheckPartial(const uint8_t* data, uint32_t bytes, MdlSkelEntry* e) {
    if (bytes < MDL_SKEL_HEADER_BYTES) return false;
    const uint8_t* h = data;
    MdlCursor c = {data + MDL_SKEL_HEADER_BYTES, data + bytes};
    auto word = [&](uint32_t at) { return (uint64_t)ByteLoadLe32(h + at); };
    auto half = [&](uint32_t at) { return (uint64_t)ByteLoadLe16(h + at); };
    // Records of a fixed part whose word at `countAt` gives count x `each` further bytes.
    auto records = [&](uint64_t n, uint32_t fixed, uint32_t countAt, uint32_t each, uint32_t maxCount) {
        for (uint64_t i = 0; i < n; ++i) {
            const uint8_t* r = c.Take(fixed);
            if (!r) return false;
            const uint32_t k = ByteLoadLe32(r + countAt);
            if (k > maxCount) {
                // The only bounded count: a visibility track's keys are 16-bit indexed.
                LogMsgA(LOG_ERROR, "PartialSkeleton decomp error");
                return false;
            }
            if (!c.Take((uint64_t)k * each)) return false;
        }
        return true;
    };
    if (!c.Take(16 * word(0x14)) || !c.Take(24 * word(0x34))) return false;
    const uint64_t tracks = word(0x2C);
    if (!c.Take(16 * tracks)) return false;
    // Each track puts three 16-bit counts before its keys: counts of 2, 3 and 1 are followed by 16
    // * (2 + 1) + 20 * 3 = 108 bytes.
    for (uint64_t i = 0; i < tracks; ++i) {
        const uint8_t* r = c.Take(6);
        if (!r) return false;
        const uint64_t np = ByteLoadLe16(r), nr = ByteLoadLe16(r + 2), ns = ByteLoadLe16(r + 4);
        if (!c.Take(16 * (np + ns) + 20 * nr)) return false;
    }
    if (!records(word(0x38), 12, 4, 4, 0xFFFF)) return false;
    e->tagCount = (uint32_t)half(0x3C);
    // The table is split: first the 4-byte times of all tags, then one byte for each. With 10 tags
    // the times are at 0 to 39 and the bytes at 40 to 49, which is how IMdlDecompCombineSequences
    // reads them.
    e->tags = c.Take(5ull * e->tagCount);
    e->seqCount = (uint32_t)word(0x18);
    e->seqs = c.Take(SEQUENCE_BYTES * (uint64_t)e->seqCount);
    if (!e->tags || !e->seqs) return false;
    if (!records(half(0x52), 16, 12, 4, UINT32_MAX)) return false;
    if (!c.Take(22 * word(0x40) + 12 * word(0x44))) return false;
    const uint64_t texAnims = word(0x48);
    if (!c.Take(20 * texAnims)) return false;
    for (uint64_t i = 0; i < texAnims; ++i) {
        const uint8_t* r = c.Take(4);
        if (!r || !c.Take(16ull * ByteLoadLe16(r) + 16ull * ByteLoadLe16(r + 2))) return false;
    }
    if (!records(half(0x50), 8, 4, 8, UINT32_MAX) || !records(h[0x54], 8, 4, 8, UINT32_MAX) ||
        !records(h[0x55], 8, 4, 8, UINT32_MAX) || !records(h[0x56], 8, 4, 5, UINT32_MAX) ||
        !records(h[0x57], 8, 4, 20, UINT32_MAX) || !c.Take(12 * half(0x3E)))
        return false;
    e->header = h;
    // The blocks must use up the chunk exactly: bytes left over are refused just as a short chunk
    // is.
    return c.at == c.end;
}

// `listingName` is the file whose list is being read and changes with each level of recursion,
// while modelName and modelHeader stay those of the model. An accepted file adds one entry to
// list, one to animCount and one name to names, so the three stay in step. modelHeader must be
// readable up to offset 0x2F.
void IMdlDecompAnimFiles(const char16_t* listingName, const char16_t* modelName, HRiff stored,
                         const uint8_t* modelHeader, Array<MdlSkelEntry*>* list, uint32_t* animCount,
                         Array<uint8_t>* names) {
    uint32_t bytes = 0;
    const uint8_t* data = stored ? (const uint8_t*)RiffChunkLock(stored, STORED_ANIM_FILES, &bytes) : nullptr;
    if (!data) return;
    MdlCursor c = {data, data + bytes};
    uint32_t version = 0, count = 0;
    if (bytes >= 8 && IMdlRead32(&c, &version) && IMdlRead32(&c, &count) && version == 1) {
        for (uint32_t i = 0; i < count; ++i) {
            // The names are terminated 16-bit strings; a list that ends early ends here.
            char16_t listed[MDL_PATH_CHARS];
            uint32_t length = 0;
            bool terminated = false;
            while (c.Fits(2)) {
                const char16_t ch = (char16_t)ByteLoadLe16(c.Take(2));
                if (!ch) {
                    terminated = true;
                    break;
                }
                // Characters that do not fit are dropped but still read, so the cursor ends up on
                // the next name. One place is kept for the terminator.
                if (length + 1 < MDL_PATH_CHARS) listed[length++] = ch;
            }
            if (!terminated) break;
            listed[length] = 0;
            char16_t resolved[MDL_PATH_CHARS];
            MdlSkelEntry* e = new MdlSkelEntry;
            const char* failure = nullptr;
            bool loaded = false;
            if (!IMdlLoadDataPath(listingName, listed, resolved, MDL_PATH_CHARS)) {
                failure = "MdlBloat: Parse error";
            } else if (!(loaded = LoadPartial(resolved, e))) {
                // Logged by the load.
            } else if (ByteLoadLe32(e->header + 0x0C) != ByteLoadLe32(modelHeader + 0x0C)) {
                failure = "MdlBloat: Model signatures differ";
            } else if (ByteLoadLe32(e->header + 0x2C) != ByteLoadLe32(modelHeader + 0x2C)) {
                // Word 0x2C is the number of key tracks that IMdlDecompCheckPartial walked.
                failure = "MdlBloat: Animation counts differ";
            } else if (ByteLoadLe32(e->header + 0x10) != ByteLoadLe32(modelHeader + 0x10)) {
                failure = "MdlBloat: Vis signatures differ";
            } else if (list->Count() >= MDL_MAX_SKELETONS) {
                // A sequence names its skeleton by one byte.
                failure = "MdlBloat: too many animation files";
            } else {
                // One record with id 0 turns down the whole file, not just that sequence.
                for (uint32_t s = 0; s < e->seqCount && !failure; ++s)
                    if (!ByteLoadLe32(e->seqs + SEQUENCE_BYTES * s + 1)) failure = "MdlBloat: sequence id 0";
            }
            if (failure) LogMsgA(LOG_ERROR, "%s", failure);
            if (failure || !loaded) {
                LogMsg(LOG_ERROR, u"failed to combine skeleton %s", listed);
                IMdlDecompSkelFree(e);
                continue;
            }
            // Taken before the entry is added, so that it equals the entry's position: with 3
            // entries in the list, the new one gets 3.
            e->skelIndex = list->Count();
            ++*animCount;
            AddName(modelName, listed, resolved, names);
            list->Add(e);
            // The files this one names follow it, before the next name of this list.
            MdlSkelEntry storedForm;
            if (OpenAnim(resolved, MDL_STREAM_STORED, &storedForm)) {
                // Only a file that was just added is followed, so the MDL_MAX_SKELETONS limit also
                // ends a chain of files that name each other. `resolved` becomes the listing file
                // for the names found there.
                IMdlDecompAnimFiles(resolved, modelName, storedForm.riff, modelHeader, list, animCount, names);
                // Only the names were needed from the stored form; the expanded entry in the list
                // stays open for the combination.
                CloseAnim(&storedForm);
            }
        }
    }
    RiffChunkUnlock(stored, STORED_ANIM_FILES);
}

// The files of the list must still be open, because records and tags are read in place. The
// sequences come out in id order, with their tag runs moved into one common table. Both counts are
// set, not added to.
void IMdlDecompCombineSequences(const Array<MdlSkelEntry*>& list, Array<uint8_t>* seqs, uint32_t* seqCount,
                                Array<uint8_t>* tags, uint32_t* tagCount) {
    struct Gathered {
        uint32_t entry, id;
        const uint8_t* record;
    };
    std::vector<Gathered> all;
    for (uint32_t e = 0; e < list.Count(); ++e)
        for (uint32_t s = 0; s < list[e]->seqCount; ++s) {
            const uint8_t* r = list[e]->seqs + SEQUENCE_BYTES * s;
            // Sequences an animation file borrowed itself are not taken again.
            if (r[0] == 0) all.push_back({e, ByteLoadLe32(r + 1), r});
        }
    // Sorting by id and then by list position puts the earliest skeleton's records first in each
    // id group; the stable sort keeps their order within that skeleton.
    std::stable_sort(all.begin(), all.end(), [](const Gathered& a, const Gathered& b) {
        return a.id != b.id ? a.id < b.id : a.entry < b.entry;
    });
    std::vector<Gathered> kept;
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        while (j < all.size() && all[j].id == all[i].id) {
            // All records of that first skeleton with this id are kept, not just one: if entry 0
            // has id 7 twice and entry 2 has it once, both of entry 0's stay and entry 2's is
            // dropped.
            if (all[j].entry == all[i].entry) kept.push_back(all[j]);
            ++j;
        }
        i = j;
    }
    if (kept.size() > MAX_SEQUENCES) {
        LogMsgA(LOG_ERROR, "skeleton exceeds maximum sequences after combination");
        // The records are in id order, so the cut drops the highest ids.
        kept.resize(MAX_SEQUENCES);
    }
    // Two buffers, because the output table, like the input, holds all times before the first tag
    // byte.
    Array<uint8_t> tagTimes, tagBytes;
    uint32_t total = 0;
    for (const Gathered& g : kept) {
        const MdlSkelEntry& e = *list[g.entry];
        const uint8_t* r = g.record;
        const uint32_t first = r[13], end = r[14];
        IMdlPut8(seqs, e.skelIndex);
        IMdlPutBytes(seqs, r + 1, 12);
        // The run moves from the skeleton's own table to the common one: with 10 tags gathered so
        // far, a run from 5 to 8 becomes 10 to 13.
        IMdlPut8(seqs, total);
        IMdlPut8(seqs, total + (end - first));
        IMdlPutBytes(seqs, r + 15, 8);
        if (e.tagCount) {
            // Only the run that lies in the skeleton's table is taken.
            for (uint32_t t = first; t < end && t < e.tagCount; ++t, ++total) {
                IMdlPutBytes(&tagTimes, e.tags + 4ull * t, 4);
                IMdlPut8(&tagBytes, e.tags[4ull * e.tagCount + t]);
            }
        }
    }
    IMdlPutBytes(tags, tagTimes.Ptr(), tagTimes.Count());
    IMdlPutBytes(tags, tagBytes.Ptr(), tagBytes.Count());
    *seqCount = (uint32_t)kept.size();
    *tagCount = total;
}
