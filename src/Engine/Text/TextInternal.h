// The text engine's own structures: the text context (context slot 6) with its scratch
// pool, string cache, decode requests and fix-up spans, and the calls between its files.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Engine/Text/Text.h"

namespace IText {

// Idle scratch buffers kept by TextReleaseScratch.
constexpr uint32_t SCRATCH_FREE_MAX = 16;
constexpr uint32_t BUFFER_CHUNK = 128;  // words by which coded-string buffers grow
// Nested coded strings deeper than this are refused: the walks recurse per level, and a
// server string could otherwise nest until the stack runs out. No text of the game comes
// near it.
constexpr uint32_t NESTING_MAX = 32;
// Strings from outside nest less, so that code can still wrap them in its own.
constexpr uint32_t NESTING_OUTSIDE_MAX = 16;
// A string unused for longer than this is freed, at most EVICT_MAX per frame.
constexpr uint32_t EVICT_AGE_MS = 60000;
constexpr uint32_t EVICT_MAX = 128;

// The string file entry header (StringHeader): {u16 bytes, u16 base, u8 bits, u8 reserved}.
constexpr uint32_t STRING_HEADER_BYTES = 6;
constexpr uint32_t STRING_BITS_MAX = 16;

struct ScratchBuffer {
    CLink m_link;
    Array<char16_t> m_words{BUFFER_CHUNK};
};

// One string of one language in memory, keyed by text id and compared on both.
struct StringKey {
    uint32_t m_id = 0;
    uint32_t m_language = 0;
    uint32_t GetHash() const { return HashKey32(m_id); }
    bool operator==(const StringKey& other) const { return m_id == other.m_id && m_language == other.m_language; }
};

struct StringRecord : StringKey {
    Array<TextRequest*> m_waiting{64};  // served last first
    uint8_t* m_entry = nullptr;         // the whole entry, header included; null until loaded
    uint32_t m_lastUse = 0;             // cache clock
    uint32_t m_busy = 0;                // being delivered: not evicted meanwhile
    CHashLink m_hashLink;
    CLink m_lruLink;
    CLink m_readyLink;
};

struct FileRecord {
    bool m_requested = false;  // the download hook was called
    uint32_t m_elapsed = 0;    // ms since loading began
    bool m_tried = false;      // an open was tried since loading began
    uint32_t m_lastTryMs = 0;  // process clock of that try
    const char16_t* m_idPath = nullptr;
    HFile m_file = nullptr;
    uint32_t m_language = 0;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
    CLink m_loadingLink;
};

struct Cache {
    List<StringRecord> m_readyList{LINK_OFFSET(StringRecord, m_readyLink)};
    Hash<StringRecord, StringKey> m_stringHash{LINK_OFFSET(StringRecord, m_hashLink)};
    List<StringRecord> m_lruList{LINK_OFFSET(StringRecord, m_lruLink)};  // oldest first
    Array<FileRecord*> m_fileArray[LANGUAGES];
    List<FileRecord> m_loadingList{LINK_OFFSET(FileRecord, m_loadingLink)};
    uint32_t m_clock = 0;  // ms, the sum of every TextUpdate's elapsed time
    TextDownloadFunc m_downloadFunc = nullptr;
    uint32_t m_stringsPerFile = 0;
};

// Decode requests are keyed by result function and parameter, for cancelling.
struct RequestKey {
    TextResultFunc m_keyFunc = nullptr;
    void* m_keyParam = nullptr;
    // The parameters are heap blocks whose low bits hardly vary, and the table picks a bucket
    // by the low bits: the key is mixed so that every bit moves them.
    uint32_t GetHash() const {
        uint64_t x = (uint64_t)(uintptr_t)m_keyFunc ^ (uint64_t)(uintptr_t)m_keyParam;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return (uint32_t)x;
    }
    bool operator==(const RequestKey& other) const {
        return m_keyFunc == other.m_keyFunc && m_keyParam == other.m_keyParam;
    }
};

// A fix-up table row (fixupData).
struct FixupRow {
    uint32_t language;  // 0 to 5, or FIXUP_LANGUAGE_ANY
    uint32_t type;      // FIXUP_TYPE_*
    uint32_t fixup;     // StrHashI of the tag's name
    uint32_t position;  // FIXUP_POSITION_*
};

struct Span {
    const char16_t* start;
    const char16_t* last;
    uint32_t type;  // SPAN_TYPE_*
    const FixupRow* row;
};

}  // namespace IText

struct TextRequest : IText::RequestKey {
    TextResultFunc m_resultFunc = nullptr;  // cleared by a cancel
    void* m_param = nullptr;
    uint32_t m_current = 0;  // which buffer is the source
    Array<char16_t> m_buffer[2] = {Array<char16_t>(IText::BUFFER_CHUNK), Array<char16_t>(IText::BUFFER_CHUNK)};
    uint32_t m_language = 0;
    uint32_t m_feminine = 0;
    uint32_t m_pendingCount = 0;
    CHashLink m_hashLink;
    CLink m_link;  // pending list or free list
};

namespace IText {

struct Context {
    uint32_t m_usedCount = 0;
    List<ScratchBuffer> m_usedList{LINK_OFFSET(ScratchBuffer, m_link)};
    uint32_t m_freeCount = 0;
    List<ScratchBuffer> m_freeList{LINK_OFFSET(ScratchBuffer, m_link)};
    // Parser debug state: the range being walked and the template being expanded.
    const char16_t* parserDebugDataStart = nullptr;
    const char16_t* parserDebugDataTerm = nullptr;
    uint32_t m_substituteId = 0;
    const char16_t* m_substituteString = nullptr;
    Cache m_cache;
    Array<uint8_t> m_entryBytes;       // a string entry's data, deciphered
    Array<char16_t> m_templateBuffer;  // its characters, terminated
    Array<uint32_t> decodeIdArray;
    List<TextRequest> m_requestFreeList{LINK_OFFSET(TextRequest, m_link)};
    List<TextRequest> m_pendingList{LINK_OFFSET(TextRequest, m_link)};
    Hash<TextRequest, RequestKey> m_pendingHash{LINK_OFFSET(TextRequest, m_hashLink)};
    Array<Span> m_spanArray;
    uint32_t m_feminine = 0;
    uint32_t m_language = 0;
    uint32_t strCount = 0;
    const uint32_t* m_securityBits = nullptr;  // not owned
};

// What a coded string from outside that is not valid shows: the empty text.
inline constexpr char16_t EMPTY_TEXT[] = {WORD_VALUE_BASE + TEXT_ID_EMPTY, TERM_FINAL};

// The calling thread's text context, created on first use.
Context* ContextGet();

// Scratch (TextApi.cpp): a cleared buffer of the calling context.
Array<char16_t>* ScratchTake(Context* context);

// Coded strings given from outside the engine's own builders, checked quietly. Validate:
// the string's term when it is valid (`decodable`: and begins with a text id), else
// null. Checked: the string when it is valid, else the empty text (logged).
const char16_t* ValidateOutsideCoded(const char16_t* codedString, bool decodable);
const char16_t* CheckedCoded(const char16_t* codedString, bool decodable);
// The quiet validation of a coded string from outside: as CParser::Validate, with the
// tighter nesting limit.
const char16_t* ValidateOutside(const char16_t* data, const char16_t* term);
// The words of a TERM_FINAL-terminated coded string, terminator excluded.
uint32_t CodedWords(const char16_t* codedString);
// Writes a value word by word.
void WriteValue(Array<char16_t>* dest, uint64_t value);
// Writes the "%04x " dump of words, eight to a line, to the log at Error level.
void LogWords(const char16_t* data, const char16_t* term);

// The cache (TextCache.cpp).
void CacheRequest(Context* context, uint32_t language, uint32_t id, TextRequest* request);
void CacheUpdate(Context* context, uint32_t elapsedMs);
void CacheFree(Context* context);
// Whether a string file of the language holds `id`. A language without string files
// answers true: requesting from it is the caller's fault and fatal.
bool CacheHoldsId(Context* context, uint32_t language, uint32_t id);

// String files (TextCache.cpp). The entry at `data` is valid when a header fits in
// `remaining`, its size lies between the header and `remaining`, and its bits per
// character between 1 and 16.
bool EntryIsValid(const uint8_t* data, uint32_t remaining);
// An entry's characters, terminated, into `out`, deciphered with a non-zero key first
// (`scratch` holds the data bytes).
void EntryRead(const uint8_t* entry, uint64_t key, Array<uint8_t>* scratch, Array<char16_t>* out);

// Decode requests (TextDecode.cpp).
void RequestGiveString(Context* context, TextRequest* request, uint32_t id, const uint8_t* entry);
void RequestsFree(Context* context);

// The fix-up pass (TextFixup.cpp): the finished coded text into display text in dest.
void Fixup(Context* context, Array<char16_t>* dest, const char16_t* text, uint32_t language, uint32_t feminine);

}  // namespace IText
