// The builders of coded strings.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextInternal.h"
#include "Engine/Text/TextParser.h"

using namespace IText;

namespace {

// Writes one coded string into a buffer, from joining to closing.
class CEncoder {
public:
    // Both pointers are borrowed, and the string being built lives entirely in the buffer, so
    // several encoders may work on it in turn. The order is existing text, Join, then an id with
    // its parameters or a whole coded string, and Close last.
    CEncoder(Context* context, Array<char16_t>* buffer) : m_context(context), m_buffer(buffer) {}

    // A caller's buffer must hold a coded string to append to; one that does not (its
    // words may have come from a server) is logged and dropped.
    void CheckExisting() {
        // An empty buffer is a normal start, not a damaged string, so nothing is logged.
        if (!m_buffer->Count()) return;
        if (ValidateOutside(m_buffer->Ptr(), m_buffer->Term()) == m_buffer->Term()) return;
        LogMsgA(LOG_ERROR, "Text: Invalid coded string of %u words dropped before appending", m_buffer->Count());
        m_buffer->SetCount(0);
    }
    // An existing string (checked) copied whole; an empty one adds nothing, so that the
    // result begins with its new id and can be decoded.
    void CopyExisting(const char16_t* existing) {
        // The + 1 takes the terminator along, because Join expects it as the last word.
        if (existing[0]) m_buffer->AddN(existing, CodedWords(existing) + 1);
    }
    // The old TERM_FINAL becomes the join to the new id segment.
    void Join() {
        // With nothing before it, the new segment starts the string and needs no join.
        if (!m_buffer->Count()) return;
        ASSERT_TEXT(*m_buffer->Top() == TERM_FINAL, "*buffer->Top() == TERM_FINAL");
        *m_buffer->Top() = CONCAT_CODED;
    }
    // An id whose security bit is set is replaced by the empty text, since no key is written here.
    // The comparison with strCount keeps the bit lookup inside the array; ids beyond it are
    // written unchanged.
    void Id(uint32_t textId) {
        const uint32_t* bits = m_context->m_securityBits;
        if (bits && textId < m_context->strCount && (bits[textId / 32] >> (textId % 32) & 1)) {
            LogMsgA(LOG_ERROR, "Text: Encoding encrypted string (%u). Check this string's security field.", textId);
            textId = TEXT_ID_EMPTY;
        }
        WriteValue(m_buffer, textId);
    }
    // The id and key words of a checked, decodable coded string's first segment.
    void CopyIdKey(const char16_t* codedString) {
        const char16_t* data = codedString;
        for (int value = 0; value < 2; ++value) {
            // The second value, the key, is optional. It is recognized by WORD_BIT_MORE on its
            // first word, which the type words written by Params do not carry, nor does the
            // terminator.
            if (value && !(*data & WORD_BIT_MORE)) break;
            for (;;) {
                char16_t word = *data++;
                ASSERT_TEXT((word & ~WORD_BIT_MORE) >= WORD_VALUE_BASE, "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
                m_buffer->Add(word);
                // The word without WORD_BIT_MORE is the last of its value.
                if (!(word & WORD_BIT_MORE)) break;
            }
        }
    }
    // Reads pairs of type and value until TEXT_PARAM_END. Callers must pass that end mark, or the
    // loop reads beyond the arguments given.
    void Params(va_list args) {
        for (;;) {
            uint32_t type = va_arg(args, uint32_t);
            if (type == TEXT_PARAM_END) return;
            m_buffer->Add((char16_t)(WORD_VALUE_BASE + type));
            if (type >= TEXT_PARAM_STR1 && type <= TEXT_PARAM_STR3) {
                const char16_t* string = va_arg(args, const char16_t*);
                ASSERT(string);
                for (; *string; ++string) {
                    // Names and chat reach here from outside: a control character that
                    // would end or break the literal is left out.
                    if (*string < STRING_CHAR_FIRST) continue;
                    // Brackets and backslashes get a backslash in front: the name a[b] is stored
                    // as a\[b\].
                    if (*string == '[' || *string == ']' || *string == '\\') m_buffer->Add('\\');
                    m_buffer->Add(*string);
                }
                m_buffer->Add(TERM_INTERMEDIATE);
            } else if (type >= TEXT_PARAM_CODED1 && type <= TEXT_PARAM_CODED3) {
                const char16_t* codedString = va_arg(args, const char16_t*);
                ASSERT(codedString);
                // A nested string need not begin with a text id, so it is checked without the
                // decodable rule.
                codedString = CheckedCoded(codedString, false);
                // The nested terminator is left out and TERM_INTERMEDIATE closes the parameter
                // instead, as a final terminator here would end the outer string.
                m_buffer->AddN(codedString, CodedWords(codedString));
                m_buffer->Add(TERM_INTERMEDIATE);
            } else {
                // Numbers need no closing mark, because the last word of a value lacks
                // WORD_BIT_MORE.
                WriteValue(m_buffer, va_arg(args, uint32_t));
            }
        }
    }
    // Leaves the terminator to Close, which asserts that it has not been written yet.
    void CopyCoded(const char16_t* codedString) { m_buffer->AddN(codedString, CodedWords(codedString)); }
    // Completes the string and returns the buffer's own storage, so the pointer is good only while
    // the buffer is neither changed nor released. A string that is empty or ends in a join must
    // not get here.
    const char16_t* Close() {
        ASSERT_TEXT(m_buffer->Count(), "m_buffer->Count()");
        ASSERT_TEXT(*m_buffer->Top() != TERM_FINAL, "*m_buffer->Top() != TERM_FINAL");
        ASSERT_TEXT(*m_buffer->Top() != CONCAT_CODED, "*m_buffer->Top() != CONCAT_CODED");
        ASSERT_TEXT(*m_buffer->Top() != CONCAT_LITERAL, "*m_buffer->Top() != CONCAT_LITERAL");
        m_buffer->Add(TERM_FINAL);
        ASSERT_TEXT(CParser::Validate(m_buffer->Ptr(), m_buffer->Term(), true) == m_buffer->Term(),
                    "CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term()");
        return m_buffer->Ptr();
    }

private:
    Context* m_context;
    Array<char16_t>* m_buffer;
};

// The shared path of the id builders. The buffer must be empty or hold a checked string with its
// terminator: Join makes an append out of the second case and does nothing in the first. The
// caller still has to call va_end.
const char16_t* CodeIntoV(Context* context, Array<char16_t>* buffer, uint32_t textId, va_list args) {
    CEncoder encoder(context, buffer);
    encoder.Join();
    encoder.Id(textId);
    encoder.Params(args);
    return encoder.Close();
}

// Gives callers without a va_list a way into CodeIntoV, by passing TEXT_PARAM_END as the whole
// parameter list.
const char16_t* CodeInto(Context* context, Array<char16_t>* buffer, uint32_t textId, ...) {
    va_list args;
    va_start(args, textId);
    const char16_t* result = CodeIntoV(context, buffer, textId, args);
    va_end(args);
    return result;
}

const char16_t* AppendV(Array<char16_t>* buffer, uint32_t textId, va_list args) {
    Context* context = ContextGet();
    CEncoder(context, buffer).CheckExisting();
    return CodeIntoV(context, buffer, textId, args);
}

// Works on a copy in a new scratch buffer, so the existing string stays unchanged and may itself
// be an earlier scratch result.
const char16_t* ConcatV(const char16_t* existing, uint32_t textId, va_list args) {
    Context* context = ContextGet();
    existing = CheckedCoded(existing, false);
    Array<char16_t>* buffer = ScratchTake(context);
    CEncoder(context, buffer).CopyExisting(existing);
    return CodeIntoV(context, buffer, textId, args);
}

}  // namespace

// The result lives in scratch and must be copied if it is needed after TextReleaseScratch.
const char16_t* TextCode(uint32_t textId) {
    Context* context = ContextGet();
    return CodeInto(context, ScratchTake(context), textId, TEXT_PARAM_END);
}

const char16_t* TextCodeFormatV(uint32_t textId, va_list args) {
    Context* context = ContextGet();
    return CodeIntoV(context, ScratchTake(context), textId, args);
}

const char16_t* TextCodeFormat(uint32_t textId, ...) {
    va_list args;
    va_start(args, textId);
    const char16_t* result = TextCodeFormatV(textId, args);
    va_end(args);
    return result;
}

const char16_t* TextCodeToBuffer(Array<char16_t>* buffer, uint32_t textId) {
    buffer->SetCount(0);
    return CodeInto(ContextGet(), buffer, textId, TEXT_PARAM_END);
}

// String parameters must not point into buffer, which is emptied and rewritten while they are
// being read.
const char16_t* TextCodeFormatToBuffer(Array<char16_t>* buffer, uint32_t textId, ...) {
    buffer->SetCount(0);
    va_list args;
    va_start(args, textId);
    const char16_t* result = CodeIntoV(ContextGet(), buffer, textId, args);
    va_end(args);
    return result;
}

// Takes only the id and key of codedString's first segment. Parameters it already had, and
// segments joined to it, are dropped in favour of the new arguments.
const char16_t* TextCodeFormatCoded(const char16_t* codedString, ...) {
    Context* context = ContextGet();
    codedString = CheckedCoded(codedString, true);
    CEncoder encoder(context, ScratchTake(context));
    encoder.CopyIdKey(codedString);
    va_list args;
    va_start(args, codedString);
    encoder.Params(args);
    va_end(args);
    return encoder.Close();
}

const char16_t* TextAppend(Array<char16_t>* buffer, uint32_t textId) {
    return TextAppendFormat(buffer, textId, TEXT_PARAM_END);
}

const char16_t* TextAppendFormat(Array<char16_t>* buffer, uint32_t textId, ...) {
    va_list args;
    va_start(args, textId);
    const char16_t* result = AppendV(buffer, textId, args);
    va_end(args);
    return result;
}

// codedString must begin with a text id, as it follows a coded join. It must also lie outside
// buffer, because Join overwrites the terminator there before CopyCoded measures the string.
const char16_t* TextAppendCoded(Array<char16_t>* buffer, const char16_t* codedString) {
    Context* context = ContextGet();
    codedString = CheckedCoded(codedString, true);
    CEncoder encoder(context, buffer);
    encoder.CheckExisting();
    encoder.Join();
    encoder.CopyCoded(codedString);
    return encoder.Close();
}

const char16_t* TextConcat(const char16_t* existing, uint32_t textId) {
    return TextConcatFormat(existing, textId, TEXT_PARAM_END);
}

const char16_t* TextConcatFormat(const char16_t* existing, uint32_t textId, ...) {
    va_list args;
    va_start(args, textId);
    const char16_t* result = ConcatV(existing, textId, args);
    va_end(args);
    return result;
}

const char16_t* TextConcatCoded(const char16_t* existing, const char16_t* codedString) {
    Context* context = ContextGet();
    // The existing string may be empty, in which case the result is just codedString; the appended
    // one must start with an id. If either is rejected, the empty text takes its place and the
    // other is still used.
    existing = CheckedCoded(existing, false);
    codedString = CheckedCoded(codedString, true);
    CEncoder encoder(context, ScratchTake(context));
    encoder.CopyExisting(existing);
    encoder.Join();
    encoder.CopyCoded(codedString);
    return encoder.Close();
}
