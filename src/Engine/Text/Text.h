// The text engine: coded text, and its resolution into display text in the player's
// language. A coded string is a short run of 16-bit words naming a text id and the typed
// parameters the text needs; it is cheap to build, copy, send and compare, and becomes
// display text only when shown, through the string files of the current language.
// All state lives in the text context of the calling thread's current context (context
// slot 6): each thread works on its own context only, and nothing here is locked.
#pragma once

#include <cstdarg>
#include <cstdint>

template <typename T>
class Array;

// Building coded strings. Every builder returns a TERM_FINAL-terminated coded string.
// "Scratch" results live in a buffer of the calling context, valid until its next
// TextReleaseScratch; code that keeps a coded string copies it. Parameter lists are
// (type, value) pairs closed by a type 0: for TEXT_PARAM_STR1..3 the value is a
// terminated 16-bit string, for TEXT_PARAM_CODED1..3 a coded string, for every other
// type a uint32_t (never a wider integer).
// A coded string given to a builder may come from a server: one that is not valid (see
// TextValidateCoded) is logged and stands for the empty text; null pointers are fatal.
const char16_t* TextCode(uint32_t textId);             // scratch
const char16_t* TextCodeFormat(uint32_t textId, ...);  // scratch
const char16_t* TextCodeFormatV(uint32_t textId, va_list args);
// Clears the caller's array and encodes into it; returns its words.
const char16_t* TextCodeToBuffer(Array<char16_t>* buffer, uint32_t textId);
const char16_t* TextCodeFormatToBuffer(Array<char16_t>* buffer, uint32_t textId, ...);
// The id and string key of codedString's first id segment with new parameters (scratch).
const char16_t* TextCodeFormatCoded(const char16_t* codedString, ...);
// Appends to the caller's array, empty or holding a coded string; returns its words.
const char16_t* TextAppend(Array<char16_t>* buffer, uint32_t textId);
const char16_t* TextAppendFormat(Array<char16_t>* buffer, uint32_t textId, ...);
const char16_t* TextAppendCoded(Array<char16_t>* buffer, const char16_t* codedString);
// existing (may be "") followed by the new text (scratch). An empty existing string adds
// no joining word, so the result can be decoded as it is.
const char16_t* TextConcat(const char16_t* existing, uint32_t textId);
const char16_t* TextConcatFormat(const char16_t* existing, uint32_t textId, ...);
const char16_t* TextConcatCoded(const char16_t* existing, const char16_t* codedString);

// Rewrites the numeric parameters typed firstParam..lastParam (the callers use the
// TEXT_PARAM_FILTER types) through callback(value): a coded string becomes a nested one
// (type TEXT_PARAM_CODED1 + type - firstParam), null an empty literal string (type
// TEXT_PARAM_STR1 + type - firstParam). A result that is not valid becomes the empty text.
typedef const char16_t* (*TextFilterFunc)(uint32_t value);
struct TextFilterInfo {
    const char16_t* codedString;
    uint32_t firstParam;
    uint32_t lastParam;
    TextFilterFunc callback;
};
const char16_t* TextFilterParams(const TextFilterInfo& info);  // scratch

// Whether a coded string from anywhere is well formed, nests at most 16 levels and starts
// with a text id. Quiet: logs nothing, touches no context; any thread.
bool TextValidateCoded(const char16_t* codedString);

// Recycles the calling context's scratch buffers, keeping at most 16 idle ones. The user
// interface calls it once per frame.
void TextReleaseScratch();

// The number of text ids and one bit per id (bit id % 32 of word id / 32) marking the
// texts stored enciphered; such ids coded from code log an error and code as id 0. A
// second call with another count is fatal.
void TextSetStringCount(uint32_t count, const uint32_t* securityBits);
// The language (0 to 17) and feminine flag (0 or 1) of new TextDecode requests.
void TextSetLanguage(uint32_t language);
uint32_t TextGetLanguage();
void TextSetFeminine(uint32_t feminine);

// Resolution. resultFunc(param, text) is called exactly once when the display text is
// ready, unless cancelled; it may be called before TextDecode returns, and the text is
// valid only during the call. A coded string that is not valid (or names a text id
// beyond the string files) is logged and shows as the empty text. The request returned
// names the work only; it may be finished (and reused) already.
struct TextRequest;
typedef void (*TextResultFunc)(void* param, const char16_t* text);
TextRequest* TextDecode(const char16_t* codedString, TextResultFunc resultFunc, void* param);
// Every pending request with this pair stops delivering; its loading goes on silently.
void TextDecodeCancel(TextResultFunc resultFunc, void* param);

// String files. The hook hears the archive file id of each string file found missing, at
// most once per file; the user interface asks the download layer for it. The id paths
// (archive file id paths, or any paths) must outlive the context; file i holds the ids
// i * stringsPerFile to (i + 1) * stringsPerFile - 1. Each language is set once.
typedef void (*TextDownloadFunc)(uint32_t fileId);
void TextSetDownloadFunc(TextDownloadFunc downloadFunc, uint32_t stringsPerFile);
void TextSetLanguageFiles(uint32_t language, uint32_t fileCount, const char16_t* const* idPaths);
// The number of string files set for a language (0: none yet).
uint32_t TextGetLanguageFileCount(uint32_t language);
// The cache's work for one frame: frees strings unused for a minute, polls the string
// files being loaded and delivers what arrived. elapsedMs drives the cache clock.
void TextUpdate(uint32_t elapsedMs);

// Word kinds of a coded string.
constexpr char16_t TERM_FINAL = 0;         // end of the whole coded string, its last word
constexpr char16_t TERM_INTERMEDIATE = 1;  // end of a nested string, a literal parameter or segment
constexpr char16_t CONCAT_CODED = 2;       // joins: an id segment follows
constexpr char16_t CONCAT_LITERAL = 3;     // joins: a literal segment follows
// The lowest character inside literal text (the line feed); 11 to 31 pass the coded-string
// check but are refused in the finished display text.
constexpr char16_t STRING_CHAR_FIRST = 10;
// Value words: (word & 0x7FFF) is 0x100 + a base-0x7F00 digit, most significant first,
// and WORD_BIT_MORE is set on every digit but the last.
constexpr char16_t WORD_VALUE_BASE = 0x100;
constexpr char16_t WORD_BIT_MORE = 0x8000;
constexpr uint32_t WORD_VALUE_RADIX = 0x7F00;

// Parameter types; a parameter's marker word is WORD_VALUE_BASE + type.
enum TextParamType : uint32_t {
    TEXT_PARAM_END = 0,
    // A number: %num1% to %num6%.
    TEXT_PARAM_NUM1 = 1,
    TEXT_PARAM_NUM2,
    TEXT_PARAM_NUM3,
    TEXT_PARAM_NUM4,
    TEXT_PARAM_NUM5,
    TEXT_PARAM_NUM6,
    // A literal 16-bit string: %str1% to %str3%.
    TEXT_PARAM_STR1,
    TEXT_PARAM_STR2,
    TEXT_PARAM_STR3,
    // A nested coded string: %str1% to %str3% as well.
    TEXT_PARAM_CODED1,
    TEXT_PARAM_CODED2,
    TEXT_PARAM_CODED3,
    // A number that TextFilterParams turns into a string; no placeholder.
    TEXT_PARAM_FILTER1,
    TEXT_PARAM_FILTER2,
    TEXT_PARAM_FILTER3,
    TEXT_PARAM_TYPES
};

constexpr uint32_t LANGUAGES = 18;
constexpr uint32_t TEXT_ID_EMPTY = 0;  // the empty text
