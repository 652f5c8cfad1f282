// The text cache: string files loaded on demand, strings kept while they are used and
// forgotten a minute after, and the reading of string file entries.
#include <new>

#include "Base/Crypt/Crypt.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Time.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextInternal.h"

using namespace IText;

namespace {

// Loading is polled every 32 ms for the first quarter second, every 128 ms after.
constexpr uint32_t LOAD_FAST_MS = 256;
constexpr uint32_t LOAD_FAST_SHIFT = 5;
constexpr uint32_t LOAD_SLOW_SHIFT = 7;
// While the cache clock stands still (no TextUpdate, as before the game view runs) every
// decode runs the cache with 0 ms: a file not yet opened is tried again only once this much
// process time has passed since its last try, so a missing or late file costs one open per
// interval instead of one per decode.
constexpr uint32_t LOAD_IDLE_RETRY_MS = 1u << LOAD_FAST_SHIFT;

// Packed values 1 to 31 stand for these characters; 0 ends the text.
constexpr char16_t PACKED_CHARS[32] = {0,   '0', '1', '2',  '3', '4', '5', '6', 's', 't', 'r',
                                       'n', 'u', 'm', '(',  ')', '[', ']', '<', '>', '%', '#',
                                       '/', ':', '-', '\'', '"', ' ', ',', '.', '!', '\n'};
constexpr uint32_t PACKED_FIXED = 32;     // values from here on are base + value - 32
constexpr uint32_t PACKED_REFILL = 25;    // bytes are added while fewer bits are pending
constexpr uint32_t STRING_KEY_BYTES = 8;  // the 64-bit string key, little-endian

StringRecord* FindString(Cache* cache, uint32_t language, uint32_t id) {
    StringKey key;
    key.m_id = id;
    key.m_language = language;
    return cache->m_stringHash.Find(key);
}

StringRecord* NewString(Cache* cache, uint32_t language, uint32_t id) {
    StringRecord* record = new (MEM_ALLOC(sizeof(StringRecord))) StringRecord;
    record->m_id = id;
    record->m_language = language;
    cache->m_stringHash.Add(record);
    return record;
}

void FreeString(StringRecord* record) {
    MemFree(record->m_entry);
    record->~StringRecord();  // its links leave the hash and the lists
    MemFree(record);
}

void Touch(Cache* cache, StringRecord* record) {
    record->m_lastUse = cache->m_clock;
    cache->m_lruList.Link(record, LIST_LINK_BEFORE, nullptr);
}

// A valid entry found while its file is parsed.
void StoreEntry(Cache* cache, uint32_t language, uint32_t id, const uint8_t* data) {
    uint32_t bytes = ByteLoadLe16(data);
    ASSERT_TEXT(bytes, "data->bytes");
    StringRecord* record = FindString(cache, language, id);
    if (!record) {
        // An empty string nobody waits for is not kept.
        if (bytes <= STRING_HEADER_BYTES) return;
        record = NewString(cache, language, id);
    }
    Touch(cache, record);
    if (!record->m_entry) record->m_entry = (uint8_t*)MEM_DUP(data, bytes);
}

// Serves the record's waiting requests, last first. A request's callback may ask for
// this string again (it waits anew and is served here too) or run the cache: the record
// stays in memory meanwhile.
void Deliver(Context* context, StringRecord* record) {
    context->m_cache.m_readyList.Unlink(record);
    ++record->m_busy;
    while (uint32_t count = record->m_waiting.Count()) {
        TextRequest* request = record->m_waiting[count - 1];
        record->m_waiting.SetCount(count - 1);
        RequestGiveString(context, request, record->m_id, record->m_entry);
    }
    --record->m_busy;
    record->m_waiting.Free();
}

void LoadFile(Context* context, FileRecord* file, uint32_t elapsedMs) {
    Cache* cache = &context->m_cache;
    uint32_t old = file->m_elapsed;
    uint32_t now = old + elapsedMs;
    file->m_elapsed = now;
    uint32_t shift = old <= LOAD_FAST_MS ? LOAD_FAST_SHIFT : LOAD_SLOW_SHIFT;
    if (old && !((old ^ now) >> shift)) return;
    if (!now && file->m_tried && (int32_t)(TimeGetMsRaw() - file->m_lastTryMs) < (int32_t)LOAD_IDLE_RETRY_MS) return;

    uint32_t fileId = ExtractArchiveFileId(file->m_idPath, nullptr);
    if (fileId && !file->m_requested) {
        file->m_requested = true;
        ASSERT_TEXT(cache->m_downloadFunc, "m_downloadFunc");
        cache->m_downloadFunc(fileId);
    }
    if (!file->m_file) {
        file->m_file = FileOpen(file->m_idPath, FILE_OPEN_READ, nullptr);
        file->m_tried = true;
        file->m_lastTryMs = TimeGetMsRaw();
    }
    if (!file->m_file || !FileIsReady(file->m_file)) return;

    uint32_t bytes;
    const uint8_t* data = (const uint8_t*)FileLockData(file->m_file, &bytes);
    uint32_t offset = 0;
    bool valid = true;
    for (uint32_t id = file->m_first; id < file->m_end; ++id) {
        if (!EntryIsValid(data + offset, bytes - offset)) {
            LogMsgA(LOG_ERROR, "Invalid text string file data at language %u string %u", file->m_language, id);
            valid = false;
            break;
        }
        StoreEntry(cache, file->m_language, id, data + offset);
        offset += ByteLoadLe16(data + offset);
    }
    FileUnlockData(file->m_file, data);
    HandleClose(HandleOf(file->m_file));
    file->m_file = nullptr;
    file->m_elapsed = 0;
    file->m_tried = false;
    cache->m_loadingList.Unlink(file);
    // A damaged file delivers nothing: its waiting requests stay pending.
    if (!valid) return;
    // A string asked for while this file's strings are delivered (an outer text whose
    // nested ones just came in) has no entry yet: it waits for the file's next read.
    for (uint32_t id = file->m_first; id < file->m_end; ++id) {
        StringRecord* record = FindString(cache, file->m_language, id);
        if (record && record->m_entry) Deliver(context, record);
    }
}

}  // namespace

void TextSetDownloadFunc(TextDownloadFunc downloadFunc, uint32_t stringsPerFile) {
    Cache* cache = &ContextGet()->m_cache;
    cache->m_downloadFunc = downloadFunc;
    cache->m_stringsPerFile = stringsPerFile;
}

uint32_t TextGetLanguageFileCount(uint32_t language) {
    ASSERT(language < LANGUAGES);
    return ContextGet()->m_cache.m_fileArray[language].Count();
}

void TextSetLanguageFiles(uint32_t language, uint32_t fileCount, const char16_t* const* idPaths) {
    Cache* cache = &ContextGet()->m_cache;
    ASSERT(language < LANGUAGES);
    ASSERT_TEXT(!cache->m_fileArray[language].Count(), "!m_fileArray[language].Count()");
    ASSERT_TEXT(cache->m_stringsPerFile, "m_stringsPerFile");
    for (uint32_t i = 0; i < fileCount; ++i) {
        FileRecord* file = new (MEM_ALLOC(sizeof(FileRecord))) FileRecord;
        file->m_idPath = idPaths[i];
        file->m_language = language;
        file->m_first = i * cache->m_stringsPerFile;
        file->m_end = file->m_first + cache->m_stringsPerFile;
        cache->m_fileArray[language].Add(file);
    }
}

void TextUpdate(uint32_t elapsedMs) { CacheUpdate(ContextGet(), elapsedMs); }

void IText::CacheRequest(Context* context, uint32_t language, uint32_t id, TextRequest* request) {
    Cache* cache = &context->m_cache;
    ASSERT_TEXT(language < arrsize(cache->m_fileArray), "language < arrsize(m_fileArray)");
    uint32_t index = id;
    ASSERT_TEXT(index < cache->m_stringsPerFile * cache->m_fileArray[language].Count(),
                "index < m_stringsPerFile * m_fileArray[language].Count()");
    StringRecord* record = FindString(cache, language, id);
    if (!record) record = NewString(cache, language, id);
    Touch(cache, record);
    record->m_waiting.Add(request);
    if (record->m_entry) {
        if (!record->m_readyLink.IsLinked()) cache->m_readyList.Link(record, LIST_LINK_BEFORE, nullptr);
        return;
    }
    FileRecord* file = cache->m_fileArray[language][id / cache->m_stringsPerFile];
    if (!file->m_loadingLink.IsLinked()) cache->m_loadingList.Link(file, LIST_LINK_BEFORE, nullptr);
}

bool IText::CacheHoldsId(Context* context, uint32_t language, uint32_t id) {
    Cache* cache = &context->m_cache;
    ASSERT(language < LANGUAGES);
    uint32_t files = cache->m_fileArray[language].Count();
    return !files || id / cache->m_stringsPerFile < files;
}

void IText::CacheUpdate(Context* context, uint32_t elapsedMs) {
    Cache* cache = &context->m_cache;
    cache->m_clock += elapsedMs;
    for (uint32_t evicted = 0; evicted < EVICT_MAX; ++evicted) {
        StringRecord* record = cache->m_lruList.Head();
        if (!record || !record->m_entry || record->m_waiting.Count() || record->m_busy ||
            cache->m_clock - record->m_lastUse <= EVICT_AGE_MS)
            break;
        FreeString(record);
    }
    for (FileRecord* file = cache->m_loadingList.Head(); file;) {
        FileRecord* next = cache->m_loadingList.Next(file);
        LoadFile(context, file, elapsedMs);
        // A callback that ran the cache itself may have finished the next file already.
        if (next && !next->m_loadingLink.IsLinked()) break;
        file = next;
    }
    while (StringRecord* record = cache->m_readyList.Head()) Deliver(context, record);
}

void IText::CacheFree(Context* context) {
    Cache* cache = &context->m_cache;
    while (StringRecord* record = cache->m_stringHash.Head()) FreeString(record);
    for (Array<FileRecord*>& files : cache->m_fileArray) {
        for (uint32_t i = 0; i < files.Count(); ++i) {
            if (files[i]->m_file) HandleClose(HandleOf(files[i]->m_file));
            files[i]->~FileRecord();
            MemFree(files[i]);
        }
        files.Free();
    }
}

bool IText::EntryIsValid(const uint8_t* data, uint32_t remaining) {
    if (remaining < STRING_HEADER_BYTES) return false;
    uint32_t bytes = ByteLoadLe16(data);
    uint32_t bits = data[4];
    // Sizes below the header and 0 bits per character cannot be read: invalid too.
    return bytes >= STRING_HEADER_BYTES && bytes <= remaining && bits >= 1 && bits <= STRING_BITS_MAX;
}

void IText::EntryRead(const uint8_t* entry, uint64_t key, Array<uint8_t>* scratch, Array<char16_t>* out) {
    uint32_t bytes = ByteLoadLe16(entry);
    ASSERT_TEXT(bytes >= STRING_HEADER_BYTES, "data->bytes >= sizeof(StringHeader)");
    uint32_t base = ByteLoadLe16(entry + 2);
    uint32_t bits = entry[4];
    uint32_t length = bytes - STRING_HEADER_BYTES;
    const uint8_t* data = entry + STRING_HEADER_BYTES;
    if (key) {
        uint8_t keyBytes[STRING_KEY_BYTES];
        ByteStoreLe64(keyBytes, key);
        Array<uint8_t> derived;
        CryptKeyDerive(CRYPT_RC4, STRING_KEY_BYTES, keyBytes, &derived);
        HCryptKey cryptKey = CryptKeyCreate(CRYPT_RC4, derived.Count(), derived.Ptr());
        CryptKeyProcess(cryptKey, length, data, scratch);
        HandleClose(HandleOf(cryptKey));
        MemClearBytes(derived.Ptr(), derived.Count());
        MemClearBytes(keyBytes, sizeof(keyBytes));
        data = scratch->Ptr();
    }
    out->SetCount(0);
    if (!base && bits == 16 && !(length & 1)) {
        for (uint32_t i = 0; i < length; i += 2) out->Add((char16_t)ByteLoadLe16(data + i));
        out->Add(0);
        return;
    }
    ASSERT(bits >= 1 && bits <= STRING_BITS_MAX);
    uint32_t count = length * 8 / bits + 1;
    char16_t* chars = out->AddRaw(count);
    uint32_t mask = (1u << bits) - 1;
    uint32_t accumulator = 0, pending = 0, next = 0;
    for (uint32_t i = 0; i < count; ++i) {
        while (pending < PACKED_REFILL && next < length) {
            accumulator |= (uint32_t)data[next++] << pending;
            pending += 8;
        }
        uint32_t value = accumulator & mask;
        accumulator >>= bits;
        pending = pending > bits ? pending - bits : 0;
        chars[i] = value < PACKED_FIXED ? PACKED_CHARS[value] : (char16_t)(base + value - PACKED_FIXED);
    }
    // The last character of a damaged entry need not be 0: the text always ends here.
    out->Add(0);
}
