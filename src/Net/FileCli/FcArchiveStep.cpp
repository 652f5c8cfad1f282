// One store record's processing: reading a saved side stream back, expanding (also as a
// delta against the kept previous version) and checking, converting and writing into the
// archive, saving; and the clean-up of retired versions once the dependency table is in.
#include <algorithm>

#include "Base/Compress/CmpApi.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Net/FileCli/FcArchiveInternal.h"

namespace IFileCli {

namespace {

// Both tables get extra treatment: Expand compares a new one with the version it replaces, and
// Write hands its content on once stored.
bool IsDependTable(uint32_t baseId) { return baseId == FILECLI_BASE_DEPEND_OLD || baseId == FILECLI_BASE_DEPEND_TABLE; }

// The content stays under id | FILE_ID_OLD only; an id that is retired already stays.
void RetireId(ExeFileArchive* primary, uint32_t id) {
    if (id & FILE_ID_OLD) return;
    // The plain id goes only after the link took hold. If the link is refused, the content keeps
    // its old id instead of losing its last one.
    if (ExeFileLink(primary, id | FILE_ID_OLD, id)) ExeFileDelete(primary, id);
}

// The version number forms the id to close, so it is cleared last. Data locked from that file must
// be unlocked before this is called.
void CloseOld(FcArchiveRec* rec) {
    bool opened = rec->m_deltaFileOpened;
    if (opened) ExeFileClose(FcS().primary, rec->m_oldVersion | FILE_ID_OLD, 0, &opened);
    rec->m_deltaFileOpened = false;
    rec->m_oldVersion = 0;
}

// Asks for the file again: requests must see it as neither held nor saved from here on.
void Corrupt(FcArchiveRec* rec) {
    // m_shownPending is computed from this flag and m_data, so callers must also have m_data null
    // by now.
    rec->m_savedDataOnDisk = false;
    FcStore& s = FcS();
    // The step runs without the store lock, yet requests on other threads read the shown values.
    // The lock is left again before the file is reported.
    s.lock.Enter();
    FcRecordPublish(rec);
    s.lock.Leave();
    FileCliOnFileCorrupt(rec->GetValue(), rec->m_baseId);
}

// Reads the saved side stream back into the record: STEP_NOTHING when done, else a step
// result to return.
uint32_t ReadSaved(FcArchiveRec* rec) {
    // Takes more than one step if the read is slow: m_savedFileOpened keeps the stream open
    // between calls, and each call returns FC_STEP_WAIT until it is ready.
    ExeFileArchive* primary = FcS().primary;
    uint32_t fileId = rec->GetValue();
    if (!rec->m_savedFileOpened) {
        bool opened = false;
        if (!ExeFileOpen(primary, fileId, FC_SAVED_STREAM, EXE_FILE_OPEN_READ, &opened)) {
            // With the flag cleared, later steps don't try the stream again and the record waits
            // for a download.
            rec->m_savedDataOnDisk = false;
            return FC_STEP_IDLE;
        }
        rec->m_savedFileOpened = opened;
    }
    if (!ExeFileIsReady(primary, fileId, FC_SAVED_STREAM)) return FC_STEP_WAIT;
    uint32_t total = 0;
    const uint8_t* stream = (const uint8_t*)ExeFileLockData(primary, fileId, FC_SAVED_STREAM, &total);
    bool valid = false;
    if (total > FC_SAVED_TRAILER_BYTES) {
        // What precedes the trailer includes up to three padding bytes, so the true size comes
        // from the trailer. A stream of 24 bytes has length 12 and may hold 10 bytes of data.
        uint32_t length = total - FC_SAVED_TRAILER_BYTES;
        uint32_t crc = ByteLoadLe32(stream + length);
        uint32_t outputBytes = ByteLoadLe32(stream + length + 4);
        uint32_t compressedBytes = ByteLoadLe32(stream + length + 8);
        uint32_t dataBytes = compressedBytes ? compressedBytes : outputBytes;
        // The trailer is read back from the disk: its sizes are bounded as a server's are.
        valid = dataBytes && dataBytes <= length && outputBytes && outputBytes <= MAX_FILE_BYTES;
        if (valid) {
            rec->m_crc = crc;
            rec->m_outputBytes = outputBytes;
            rec->m_compressedBytes = compressedBytes;
            // The locked stream is given back below, so the record needs its own copy.
            rec->m_data = (uint8_t*)MEM_DUP(stream, dataBytes);
        }
    }
    ExeFileUnlockData(stream);
    bool opened = true;
    ExeFileClose(primary, fileId, FC_SAVED_STREAM, &opened);
    rec->m_savedFileOpened = false;
    // m_savedDataOnDisk stays true: the stream remains until Write deletes it, and a save before
    // then only has to free the memory.
    if (valid) return FC_STEP_NOTHING;
    LogMsgA(LOG_ERROR, "FcArchive: saved download of file %#x is damaged", fileId);
    ExeFileDelete(primary, fileId);
    Corrupt(rec);
    return FC_STEP_IDLE;
}

// Deletes the files whose base ids an old dependency table listed and the new one drops.
void DropRetiredBases(uint32_t oldBytes, const void* oldData, uint32_t newBytes, const void* newData) {
    Array<FcDepPair> oldPairs, newPairs;
    // Unless both tables parse, nothing is deleted; a new table taken as empty would drop every
    // old base.
    if (!FcDepParsePairs(oldBytes, oldData, &oldPairs) || !FcDepParsePairs(newBytes, newData, &newPairs)) return;
    auto byBase = [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; };
    std::sort(oldPairs.Ptr(), oldPairs.Term(), byBase);
    std::sort(newPairs.Ptr(), newPairs.Term(), byBase);
    ExeFileArchive* primary = FcS().primary;
    uint32_t n = 0;
    // Walks both sorted lists together. With old bases 10, 20, 30 and new bases 10, 30, only 20
    // has no match, so its file and base ids go, plain and retired. A match doesn't advance n, so
    // a repeated old base matches again.
    for (uint32_t o = 0; o < oldPairs.Count(); ++o) {
        uint32_t baseId = oldPairs[o].baseId;
        while (n < newPairs.Count() && newPairs[n].baseId < baseId) ++n;
        if (n < newPairs.Count() && newPairs[n].baseId == baseId) continue;
        uint32_t fileId = oldPairs[o].fileId;
        ExeFileDelete(primary, fileId);
        ExeFileDelete(primary, baseId);
        ExeFileDelete(primary, fileId | FILE_ID_OLD);
        ExeFileDelete(primary, baseId | FILE_ID_OLD);
    }
}

bool Expand(FcArchiveRec* rec) {
    ExeFileArchive* primary = FcS().primary;
    uint32_t fileId = rec->GetValue();
    const void* oldData = nullptr;
    uint32_t oldBytes = 0;
    if (rec->m_oldVersion) {
        // FcArchiveStep ensures this: it opens the old version and waits until it is ready, or
        // sets m_oldVersion to 0.
        ASSERT_TEXT(rec->m_deltaFileOpened, "deltaFileOpened");
        oldData = ExeFileLockData(primary, rec->m_oldVersion | FILE_ID_OLD, 0, &oldBytes);
    }
    uint8_t* buffer = (uint8_t*)MEM_ALLOC(rec->m_outputBytes);
    bool ok = CmpDecompress(buffer, rec->m_outputBytes, rec->m_data, rec->m_compressedBytes,
                            oldBytes ? oldData : nullptr, oldBytes);
    if (ok) {
        uint8_t idBytes[4];
        ByteStoreLe32(idBytes, fileId);
        // The checksum runs over the content and then the four bytes of the file id, so correct
        // content delivered under another id fails too.
        uint32_t crc = Crc32(Crc32(0, buffer, rec->m_outputBytes), idBytes, sizeof(idBytes));
        ok = crc == rec->m_crc;
        if (!ok) LogMsgA(LOG_ERROR, "FcArchive: file %#x fails its check (%#x, %#x)", fileId, crc, rec->m_crc);
    }
    // Needs the old table still locked, and runs only after the new one passed its check, since it
    // deletes files.
    if (ok && oldBytes && IsDependTable(rec->m_baseId)) DropRetiredBases(oldBytes, oldData, rec->m_outputBytes, buffer);
    if (oldData) ExeFileUnlockData(oldData);
    CloseOld(rec);
    MemFree(rec->m_data);
    rec->m_data = nullptr;
    if (!ok) {
        MemFree(buffer);
        Corrupt(rec);
        return false;
    }
    rec->m_data = buffer;
    // Zero marks the data as expanded: later steps skip Expand, and a save takes its size from
    // m_outputBytes.
    rec->m_compressedBytes = 0;
    return true;
}

// True when finished (written, or failed and reported).
bool Write(FcArchiveRec* rec, bool incremental, bool flush) {
    ExeFileArchive* primary = FcS().primary;
    uint32_t fileId = rec->GetValue();
    uint32_t baseId = rec->m_baseId;
    // Done once, before the first slice. From here the saved stream is gone and m_data is the only
    // copy, so a conversion under way can't be ended by saving.
    if (!rec->m_incrementalBloat) {
        ASSERT_TEXT(!rec->m_savedFileOpened, "!rec->savedFileOpened");
        CloseOld(rec);
        rec->m_savedDataOnDisk = false;
        ExeFileDelete(primary, fileId);  // and any saved side stream with it
    }
    Array<uint8_t> newData;
    uint32_t failed = 0;
    const FileCliBloat& bloat = FileCliGetBloat();
    do {
        // A conversion begun in slices goes on in slices even if low priority mode has ended
        // meanwhile, because its state is in m_incrementalBloat.
        bool sliced = rec->m_incrementalBloat || incremental;
        bloat.bloat(fileId, rec->m_outputBytes, rec->m_data, &failed, &newData,
                    sliced ? &rec->m_incrementalBloat : nullptr);
    } while (flush && rec->m_incrementalBloat);
    if (rec->m_incrementalBloat) return false;
    if (failed) {
        LogMsgA(LOG_ERROR, "FcArchive: file %#x could not be converted", fileId);
        MemFree(rec->m_data);
        rec->m_data = nullptr;
        Corrupt(rec);
        return false;
    }
    bool opened = false;
    // An empty newData means the conversion produced no replacement, and the expanded data is
    // stored as it is.
    if (newData.Count()) ExeFileWrite(primary, fileId, 0, newData.Ptr(), newData.Count(), 0, &opened);
    else ExeFileWrite(primary, fileId, 0, rec->m_data, rec->m_outputBytes, 0, &opened);
    if (opened) ExeFileClose(primary, fileId, 0, &opened);
    // The retired ids of the kept previous version go with it.
    uint32_t lo, hi;
    // The range is asked for again after each delete because it shrinks. A refused delete ends the
    // loop, which would otherwise find the same id forever.
    while (ExeFileGetLinkRange(primary, baseId | FILE_ID_OLD, &lo, &hi) && hi > fileId)
        if (!ExeFileDelete(primary, hi)) break;
    // The presence check wants both ids on one content: for base 100 and file 120, a link range of
    // exactly 100 to 120. When the ids are equal, the write alone gives that.
    if (baseId != fileId) {
        bool result = ExeFileLink(primary, baseId, fileId);
        ASSERT(result);
    }
    if (IsDependTable(baseId)) {
        ASSERT_TEXT(!newData.Bytes(), "!newData.Bytes()");
        FileCliCheckCorrupt(fileId, baseId, FileCliOnDependTable(baseId, rec->m_outputBytes, rec->m_data));
    }
    return true;
}

}  // namespace

// Called with the store lock held when a copy arrives below the threshold, and without it from a
// step. A record without data is left as it is.
void FcArchiveSave(FcArchiveRec* rec) {
    if (!rec->m_data) return;
    if (!rec->m_savedDataOnDisk) {
        uint32_t dataBytes = rec->m_compressedBytes ? rec->m_compressedBytes : rec->m_outputBytes;
        // Padding puts the trailer at a multiple of four: 10 data bytes become 12, and the stream
        // is 24 bytes long.
        uint32_t length = (dataBytes + 3) & ~3u;
        Array<uint8_t> stream;
        stream.SetCount(length + FC_SAVED_TRAILER_BYTES);
        MemCopy(stream.Ptr(), rec->m_data, dataBytes);
        MemZero(stream.Ptr() + dataBytes, length - dataBytes);
        ByteStoreLe32(stream.Ptr() + length, rec->m_crc);
        ByteStoreLe32(stream.Ptr() + length + 4, rec->m_outputBytes);
        ByteStoreLe32(stream.Ptr() + length + 8, rec->m_compressedBytes);
        bool opened = false;
        ExeFileWrite(FcS().primary, rec->GetValue(), FC_SAVED_STREAM, stream.Ptr(), stream.Count(), EXE_FILE_WRITE_RAW,
                     &opened);
        if (opened) ExeFileClose(FcS().primary, rec->GetValue(), FC_SAVED_STREAM, &opened);
        rec->m_savedDataOnDisk = true;
    }
    MemFree(rec->m_data);
    rec->m_data = nullptr;
}

// Falls through the stages in order: read back, expand, get flags, choose the thread, write.
// Progress is kept in the record, so a call after FC_STEP_WAIT resumes where the last one stopped.
uint32_t FcArchiveStep(FcArchiveRec* rec, uint32_t thread, bool lowPriority, bool flush) {
    // At a flush, data is saved for a later run rather than converted. Only a conversion already
    // begun passes on, and Write then loops until it is finished.
    if (flush && !rec->m_incrementalBloat) {
        FcArchiveSave(rec);
        return FC_STEP_DONE;
    }
    if (rec->m_savedDataOnDisk && !rec->m_data) {
        uint32_t result = ReadSaved(rec);
        if (result != FC_STEP_NOTHING) return result;
    }
    if (rec->m_data && rec->m_compressedBytes) {
        // A record created for a download saved earlier never went through Accept, so its old
        // version may not be open yet.
        if (rec->m_oldVersion && !rec->m_deltaFileOpened) {
            bool opened = false;
            ExeFileOpen(FcS().primary, rec->m_oldVersion | FILE_ID_OLD, 0, EXE_FILE_OPEN_READ, &opened);
            rec->m_deltaFileOpened = opened;
            if (!opened) rec->m_oldVersion = 0;
        }
        if (rec->m_deltaFileOpened && !ExeFileIsReady(FcS().primary, rec->m_oldVersion | FILE_ID_OLD, 0))
            return FC_STEP_WAIT;
        if (!Expand(rec)) return FC_STEP_IDLE;
    }
    if (!rec->m_data) return FC_STEP_NOTHING;
    // Asked once per record. The top bit is masked off so that the answer can't be taken for
    // unknown; FcArchiveWork relies on that bit to give a record its first step even in low
    // priority mode.
    if (rec->m_bloatFlags & FC_BLOAT_UNKNOWN)
        rec->m_bloatFlags = FileCliGetBloat().getFlags(rec->m_outputBytes, rec->m_data) & ~FC_BLOAT_UNKNOWN;
    if (rec->m_bloatFlags & FILECLI_BLOAT_CLIENT_THREAD) {
        if (!FcS().clientContext) {
            FcArchiveSave(rec);
            return FC_STEP_DONE;
        }
        // FcArchiveWork moves the record to the client list, where FcArchiveUpdate takes it up
        // with its data already expanded.
        if (thread != FC_THREAD_CLIENT) return FC_STEP_CLIENT;
    }
    // In low priority mode a deferred conversion stays idle and others go in slices; otherwise the
    // conversion is done in one call.
    if (!lowPriority || !(rec->m_bloatFlags & FILECLI_BLOAT_DEFERRED))
        return Write(rec, lowPriority, flush) ? FC_STEP_DONE : FC_STEP_WAIT;
    return FC_STEP_IDLE;
}

void FcArchiveCleanup() {
    FcStore& s = FcS();
    ExeFileArchive* primary = s.primary;
    if (!primary) return;
    ExeArchiveSetFlushOnChange(primary, false);
    Array<FcDepPair> pairs;
    FcDepListAll(&pairs);
    std::sort(pairs.Ptr(), pairs.Term(), [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; });
    Array<ArchiveFileRecord> files;
    // The list is taken before anything is retired, so the changes below don't disturb the walk.
    ExeArchiveEnumFiles(primary, &files);
    std::sort(files.Ptr(), files.Term(),
              [](const ArchiveFileRecord& a, const ArchiveFileRecord& b) { return a.lowestId < b.lowestId; });
    uint32_t previous = 0;
    uint32_t p = 0;
    for (uint32_t f = 0; f < files.Count(); ++f) {
        uint32_t lowest = files[f].lowestId, highest = files[f].highestId;
        // Skips contents whose lowest id is zero or has the top bit set, bases below the
        // retirement limit, and repeats, which sorting made adjacent.
        if ((int32_t)lowest <= 0 || lowest < FILECLI_BASE_RETIRE_MIN || lowest == previous) continue;
        previous = lowest;
        while (p < pairs.Count() && pairs[p].baseId < lowest) ++p;
        // The highest id tells which version is held. If the table pairs base 100 with file 130
        // but the archive has 100 to 120, both ids are retired and the content can serve as the
        // previous version for a delta.
        if (p < pairs.Count() && pairs[p].baseId == lowest && pairs[p].fileId != highest) {
            RetireId(primary, lowest);
            if (highest != lowest) RetireId(primary, highest);
        }
    }
    ExeArchiveSetFlushOnChange(primary, true);
}

}  // namespace IFileCli
