/*
 * Keeps the text context in a property slot and builds on it the scratch buffers, the checking of
 * coded strings and the text settings. ContextGet finds or creates the context that the other
 * calls read or change. Callers' coded strings pass through CheckedCoded, and results go into
 * buffers from ScratchTake, which stay readable until TextReleaseScratch recycles them together.
 */
#include "Engine/Text/Text.h"
#include "Engine/Text/TextStrings.h"

#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/TextInternal.h"
#include "Engine/Text/TextParser.h"
#include "Engine/Text/TextTestHooks.h"

using namespace IText;

namespace {

// Words of a rejected string written to the log; a server string can be long.
constexpr uint32_t REJECTED_DUMP_WORDS = 32;

void* TextContextCreate() { return new (MEM_ALLOC(sizeof(Context))) Context; }

void ScratchFree(ScratchBuffer* buffer) {
    buffer->~ScratchBuffer();
    MemFree(buffer);
}

// Cached strings go first because their records hold pointers to waiting requests, which
// RequestsFree then frees. The scratch loops end because destroying a buffer takes it off its
// list.
void TextContextFree(void* value) {
    Context* context = (Context*)value;
    CacheFree(context);
    RequestsFree(context);
    while (ScratchBuffer* buffer = context->m_usedList.Head()) ScratchFree(buffer);
    while (ScratchBuffer* buffer = context->m_freeList.Head()) ScratchFree(buffer);
    context->~Context();
    MemFree(context);
}

struct TextRegister {
    TextRegister() {
        PropRegisterCreate(PROP_SLOT_TEXT, TextContextCreate);
        PropRegisterDestroy(PROP_SLOT_TEXT, TextContextFree);
    }
} s_register;

}  // namespace

Context* IText::ContextGet() {
    // The default context runs no creators: its text context comes on first use.
    Context* context = (Context*)PropGetSlot(PROP_SLOT_TEXT);
    if (!context) {
        context = (Context*)TextContextCreate();
        PropSetSlot(PROP_SLOT_TEXT, context);
    }
    return context;
}

// The context keeps ownership of the buffer: a caller may use the array until the next
// TextReleaseScratch and must not free it.
Array<char16_t>* IText::ScratchTake(Context* context) {
    ScratchBuffer* buffer = context->m_freeList.Head();
    if (buffer) {
        ASSERT_TEXT(context->m_freeCount, "m_freeCount");
        --context->m_freeCount;
    } else {
        buffer = new (MEM_ALLOC(sizeof(ScratchBuffer))) ScratchBuffer;
    }
    context->m_usedList.Link(buffer, LIST_LINK_BEFORE, nullptr);
    ++context->m_usedCount;
    // A reused buffer still holds the words of its last use.
    buffer->m_words.SetCount(0);
    return &buffer->m_words;
}

void TextReleaseScratch() {
    Context* context = ContextGet();
    context->m_freeList.Splice(&context->m_usedList, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    context->m_freeCount += context->m_usedCount;
    context->m_usedCount = 0;
    // Spare buffers above the limit are freed, so a burst of text building does not hold its
    // memory for good.
    while (context->m_freeCount > SCRATCH_FREE_MAX) {
        ScratchFree(context->m_freeList.Head());
        --context->m_freeCount;
    }
}

uint32_t IText::CodedWords(const char16_t* codedString) { return StrLen(codedString); }

// Digits are found lowest first and written highest first, each but the last marked with
// WORD_BIT_MORE. For example, WORD_VALUE_RADIX + 2 becomes (WORD_VALUE_BASE + 1) | WORD_BIT_MORE,
// then WORD_VALUE_BASE + 2. Zero still gives one word, thanks to the do loop. Eight digits hold
// any 64-bit value only while the radix is at least 256.
void IText::WriteValue(Array<char16_t>* dest, uint64_t value) {
    char16_t digits[8];
    uint32_t count = 0;
    do {
        digits[count++] = (char16_t)(WORD_VALUE_BASE + value % WORD_VALUE_RADIX);
        value /= WORD_VALUE_RADIX;
    } while (value);
    while (count-- > 0) dest->Add((char16_t)(digits[count] | (count ? WORD_BIT_MORE : 0)));
}

void IText::LogWords(const char16_t* data, const char16_t* term) {
    constexpr uint32_t WORDS_PER_LINE = 8;
    // Four hex digits and a space per word plus the terminator: 8 * 5 + 1 = 41 characters.
    char line[WORDS_PER_LINE * 5 + 1];
    while (data < term) {
        uint32_t used = 0;
        for (uint32_t i = 0; i < WORDS_PER_LINE && data < term; ++i, ++data)
            used += StrPrintfA(line + used, sizeof(line) - used, "%04x ", (unsigned)*data);
        LogMsgA(LOG_ERROR, "%s", line);
    }
}

// Returns the position just past the terminator, or null if the string is rejected. With decodable
// set, the first word must also be a value word, since a decode starts from a text id.
const char16_t* IText::ValidateOutsideCoded(const char16_t* codedString, bool decodable) {
    ASSERT(codedString);
    const char16_t* term = codedString + StrLen(codedString) + 1;
    bool valid = !decodable || (codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE;
    return valid && ValidateOutside(codedString, term) == term ? term : nullptr;
}

// Returns the caller's own pointer or EMPTY_TEXT, so the result can be used without a further
// test. A rejected string of 100 words is logged with its full count, but only its first 32 words
// are dumped.
const char16_t* IText::CheckedCoded(const char16_t* codedString, bool decodable) {
    if (ValidateOutsideCoded(codedString, decodable)) return codedString;
    uint32_t words = StrLen(codedString) + 1;
    LogMsgA(LOG_ERROR, "Text: Invalid coded string of %u words shows as empty text:", words);
    LogWords(codedString, codedString + (words < REJECTED_DUMP_WORDS ? words : REJECTED_DUMP_WORDS));
    return EMPTY_TEXT;
}

bool TextValidateCoded(const char16_t* codedString) { return ValidateOutsideCoded(codedString, true) != nullptr; }

const char16_t* TextFilterParams(const TextFilterInfo& info) {
    Context* context = ContextGet();
    const char16_t* source = CheckedCoded(info.codedString, false);
    Array<char16_t>* dest = ScratchTake(context);
    CParser::Filter(source, source + CodedWords(source) + 1, info.firstParam, info.lastParam, info.callback, dest);
    // The callback can influence what was written, so the result is checked again and replaced by
    // the empty text's id if it no longer parses.
    if (CParser::Validate(dest->Ptr(), dest->Term(), false) != dest->Term()) {
        dest->SetCount(0);
        WriteValue(dest, TEXT_ID_EMPTY);
        dest->Add(TERM_FINAL);
    }
    return dest->Ptr();
}

void TextSetStringCount(uint32_t count, const uint32_t* securityBits) {
    Context* context = ContextGet();
    ASSERT_TEXT(!context->strCount || (context->strCount == count),
                "!context->strCount || (context->strCount == count)");
    context->strCount = count;
    // Only the pointer is kept: the array must outlive its use here and hold one bit for each id
    // below count.
    context->m_securityBits = securityBits;
}

bool TextIdHasText(uint32_t textId) {
    const Context* context = ContextGet();
    if (!context->strCount) return true;
    if (textId >= context->strCount) return false;
    const uint32_t* bits = context->m_securityBits;
    // A set bit means the id counts as having no text. Id 70 is looked up in word 2, bit 6.
    return !bits || !(bits[textId / 32] >> (textId % 32) & 1);
}

// Affects later decodes only: TextDecode copies the language into each request as it starts, and
// pending requests keep theirs.
void TextSetLanguage(uint32_t language) {
    ASSERT(language < LANGUAGES);
    ContextGet()->m_language = language;
}

uint32_t TextGetLanguage() { return ContextGet()->m_language; }

void TextSetFeminine(uint32_t feminine) {
    ASSERT(feminine <= 1);
    ContextGet()->m_feminine = feminine;
}

uint32_t TextTestGetFeminine() { return ContextGet()->m_feminine; }

TextScratchCounts TextTestGetScratchCounts() {
    Context* context = ContextGet();
    return TextScratchCounts{context->m_usedCount, context->m_freeCount};
}
