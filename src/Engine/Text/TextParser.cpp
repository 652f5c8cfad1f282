/*
 * Walks coded strings by recursive descent: a string is a run of literal and id segments up to a
 * terminator, and an id segment's parameters may hold further strings. The functions at the end
 * build a CWalk over the data, set the fields for what they want gathered or written, and start it
 * at depth 0. Read serves validation and the gathering jobs, while Substitute and Filter copy
 * their input to m_dest and change selected parts. Texts resolve from the inside out: CollectIds
 * gives the ids with nothing nested to wait for, then each Substitute pass sets in one delivered
 * text and appends the ids this made ready.
 */
#include "Engine/Text/TextParser.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/TextInternal.h"

using namespace IText;

namespace {

// Template placeholders: StrHashI over at most the five characters after the opening
// '%', which takes in the closing '%' of the four-letter names.
constexpr uint32_t PLACEHOLDER_NAME_CHARS = 5;
struct Placeholder {
    uint32_t hash;
    uint32_t slot;  // parameter type, for %str% also type + 3
};
// Slots start at 1, which leaves 0 free in Expand to mean that no entry matched.
constexpr Placeholder PLACEHOLDERS[] = {
    {0x5829E095, 1}, {0x7C9A0264, 2}, {0xA8306315, 3}, {0x7D560162, 4}, {0x24A97EA7, 5},
    {0xA9970028, 6}, {0x91B35395, 7}, {0xEE949334, 8}, {0x11325663, 9},
};

// One walk over [start, term). Asserting walks publish their range (and the template
// being expanded) in the context for the failure dump; quiet walks touch no context, so
// any thread may validate.
class CWalk {
public:
    // Null pointers fail the assertions in quiet mode too. The context is fetched only after the
    // quiet return, so m_context stays null for a quiet walk and the destructor then leaves the
    // context alone.
    CWalk(const char16_t* data, const char16_t* term, bool assertOnFail, uint32_t maxDepth = NESTING_MAX)
        : m_term(term), m_assert(assertOnFail), m_maxDepth(maxDepth) {
        ASSERT(data);
        ASSERT(term);
        if (!m_assert) return;
        m_context = ContextGet();
        m_savedStart = m_context->parserDebugDataStart;
        m_savedTerm = m_context->parserDebugDataTerm;
        m_context->parserDebugDataStart = data;
        m_context->parserDebugDataTerm = term;
    }
    // Puts back the range saved by the constructor, so a walk started while another is running,
    // for instance from a Filter callback, leaves the outer walk's dump range intact. This needs
    // walks to end in reverse order of their start, as locals do.
    ~CWalk() {
        if (!m_context) return;
        ASSERT_TEXT(m_context->parserDebugDataStart, "context->parserDebugDataStart");
        ASSERT_TEXT(m_context->parserDebugDataTerm, "context->parserDebugDataTerm");
        m_context->parserDebugDataStart = m_savedStart;
        m_context->parserDebugDataTerm = m_savedTerm;
    }
    CWalk(const CWalk&) = delete;
    CWalk& operator=(const CWalk&) = delete;

    // False on a fault; an asserting walk dumps and stops the program instead.
    bool Check(bool cond, const char* text, int line) const {
        // The dump has to come before ErrAssertFailed, because the program does not continue after
        // it.
        if (cond) return true;
        if (m_assert) {
            Dump();
            ErrAssertFailed(text, __FILE__, line);
        }
        return false;
    }

    // The reading methods return the position after what they read, or null on a fault in a quiet
    // walk, so a caller that can run quietly must test the result before using it.
    const char16_t* ReadValue(const char16_t* data, uint64_t* value) const;
    const char16_t* ReadIdKey(const char16_t* data, uint32_t* id, uint64_t* key) const;
    const char16_t* SkipLiteral(const char16_t* data) const;
    // One (nested) string, gathering what the walk asks for; *hasId set when it holds an
    // id segment.
    const char16_t* Read(const char16_t* data, uint32_t depth, bool* hasId);
    // The same without gathering anything.
    const char16_t* SkipNested(const char16_t* data, uint32_t depth, bool* hasId);
    const char16_t* SkipParam(const char16_t* data, uint32_t depth);
    const char16_t* Substitute(const char16_t* data, uint32_t depth, bool* allLiteral, bool* replaced);
    const char16_t* Filter(const char16_t* data, uint32_t depth);

    // What a read walk gathers.
    Array<uint32_t>* m_ids = nullptr;
    uint32_t m_keyId = 0;
    uint64_t* m_key = nullptr;
    // Kept apart from the key itself, since 0 is also the result for a matching segment without a
    // key; a later segment with the same id must not overwrite it.
    bool m_keyFound = false;
    uint32_t* m_maxId = nullptr;
    // What a writing walk needs.
    Array<char16_t>* m_dest = nullptr;
    // Only Substitute and Expand use this id and the template after it; the parameter range and
    // callback below serve Filter alone.
    uint32_t m_textId = 0;
    const char16_t* m_template = nullptr;
    uint32_t m_firstParam = 0;
    uint32_t m_lastParam = 0;
    TextFilterFunc m_callback = nullptr;

private:
    void Dump() const;
    void Expand(const char16_t* params);
    void WriteParam(const char16_t* params, uint32_t slot);
    void WriteNumber(uint32_t value) const;
    // Copies the words of [from, to) as they are and adds no terminator; callers include one in
    // the range or add it themselves.
    void Write(const char16_t* from, const char16_t* to) const { m_dest->AddN(from, (uint32_t)(to - from)); }

    const char16_t* m_term;
    bool m_assert;
    uint32_t m_maxDepth;
    Context* m_context = nullptr;
    const char16_t* m_savedStart = nullptr;
    const char16_t* m_savedTerm = nullptr;
};

// A macro so that __LINE__ names the failing check and the quiet path can return from the calling
// method. It fits only CWalk methods that return a pointer.
#define WALK_CHECK(cond, text) \
    if (!Check((cond), (text), __LINE__)) return nullptr

void CWalk::Dump() const {
    LogMsgA(LOG_ERROR, "Text parser data string:");
    LogWords(m_context->parserDebugDataStart, m_context->parserDebugDataTerm);
    LogMsgA(LOG_ERROR, "");
    // Set only while CParser::Substitute runs, so other walks dump just the data string.
    if (const char16_t* text = m_context->m_substituteString) {
        LogMsgA(LOG_ERROR, "Text parser substitute string %u:", m_context->m_substituteId);
        LogWords(text, text + StrLen(text));
        LogMsgA(LOG_ERROR, "");
    }
}

// Digits come most significant first in radix WORD_VALUE_RADIX, each stored as WORD_VALUE_BASE +
// digit, and every word but the last carries WORD_BIT_MORE. Two words with digits 2 and 5 give 2 *
// WORD_VALUE_RADIX + 5. *value is written only on success.
const char16_t* CWalk::ReadValue(const char16_t* data, uint64_t* value) const {
    uint64_t v = 0;
    for (;;) {
        WALK_CHECK(data < m_term, "data <= term");
        char16_t word = *data++;
        WALK_CHECK((word & ~WORD_BIT_MORE) >= WORD_VALUE_BASE, "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
        v = v * WORD_VALUE_RADIX + ((word & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        if (!(word & WORD_BIT_MORE)) break;
    }
    *value = v;
    return data;
}

// An id segment after any CONCAT_CODED: the id, then a key when a word with
// WORD_BIT_MORE follows.
const char16_t* CWalk::ReadIdKey(const char16_t* data, uint32_t* id, uint64_t* key) const {
    uint64_t value;
    data = ReadValue(data, &value);
    if (!data) return nullptr;
    *id = (uint32_t)value;
    *key = 0;
    // The id's last word has WORD_BIT_MORE clear, so a following word with the bit set can only
    // start a key. A key therefore takes at least two words, and a plain word here is left for the
    // caller as a marker, a terminator or the next segment.
    if (data < m_term && (*data & WORD_BIT_MORE)) data = ReadValue(data, key);
    return data;
}

const char16_t* CWalk::SkipLiteral(const char16_t* data) const {
    for (;; ++data) {
        WALK_CHECK(data < m_term, "data < term");
        if (*data == TERM_INTERMEDIATE) return data + 1;
        WALK_CHECK(*data >= STRING_CHAR_FIRST, "(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)");
    }
}

// Substitute looks ahead through nested strings while m_ids is its output list. Detaching the
// gathering fields keeps Read from adding ids there; they are put back even when Read returns
// null.
const char16_t* CWalk::SkipNested(const char16_t* data, uint32_t depth, bool* hasId) {
    Array<uint32_t>* ids = m_ids;
    uint64_t* key = m_key;
    uint32_t* maxId = m_maxId;
    m_ids = nullptr;
    m_key = nullptr;
    m_maxId = nullptr;
    data = Read(data, depth, hasId);
    m_ids = ids;
    m_key = key;
    m_maxId = maxId;
    return data;
}

// A parameter from its marker on.
const char16_t* CWalk::SkipParam(const char16_t* data, uint32_t depth) {
    // Reads the marker without a bounds check, so the caller must already know that data lies
    // before term.
    WALK_CHECK(IsParam(*data), "IsParam(data)");
    char16_t marker = *data++;
    // A nested string counts one level deeper, so the depth check in Read bounds the recursion on
    // this path as well.
    if (IsParamSegment(marker)) return SkipNested(data, depth + 1, nullptr);
    if (IsParamLiteral(marker)) return SkipLiteral(data);
    WALK_CHECK(IsParamNumeric(marker), "IsParamNumeric(data)");
    uint64_t value;
    return ReadValue(data, &value);
}

const char16_t* CWalk::Read(const char16_t* data, uint32_t depth, bool* hasId) {
    // Depth starts at 0 for the outer string, so a limit of N admits N levels of nesting below it.
    // The check bounds the recursion.
    WALK_CHECK(depth <= m_maxDepth, "depth <= NESTING_MAX");
    for (;;) {
        WALK_CHECK(data < m_term, "data < term");
        char16_t c = *data;
        if (c == TERM_INTERMEDIATE) {
            // This terminator ends a nested string, so at least the enclosing string's own
            // terminator must follow.
            WALK_CHECK(data + 1 < m_term, "data + 1 < term");
            return data + 1;
        }
        if (c == TERM_FINAL) {
            // TERM_FINAL must be the last word of the range. Inside a nested string it would
            // return term to the enclosing call, whose next bounds check then fails, so it can
            // only end the outer string.
            WALK_CHECK(data + 1 == m_term, "data + 1 == term");
            return data + 1;
        }
        if (c == CONCAT_LITERAL) {
            data = SkipLiteral(data + 1);
            if (!data) return nullptr;
            continue;
        }
        // CONCAT_CODED is optional: a segment may also begin directly with its id.
        if (c == CONCAT_CODED) ++data;
        uint32_t id;
        uint64_t key;
        data = ReadIdKey(data, &id, &key);
        if (!data) return nullptr;
        // Marking this level is enough for the caller: deeper ids can only sit in the parameters
        // of an id segment, which has already set the flag here.
        if (hasId) *hasId = true;
        if (m_key && id == m_keyId && !m_keyFound) {
            *m_key = key;
            m_keyFound = true;
        }
        if (m_maxId && id > *m_maxId) *m_maxId = id;
        bool nestedHasId = false;
        for (;;) {
            WALK_CHECK(data < m_term, "data < term");
            // A word up to CONCAT_LITERAL ends the parameter list and is left for the outer loop,
            // which reads it as a terminator or as the start of the next segment.
            if (*data <= CONCAT_LITERAL) break;
            WALK_CHECK(IsParam(*data), "IsParam(data)");
            // Nested strings go through Read and not SkipParam, so that their ids and keys are
            // gathered too. The flag is shared by all parameters of the segment: one waiting
            // nested string is enough to hold it back.
            if (IsParamSegment(*data)) data = Read(data + 1, depth + 1, &nestedHasId);
            else data = SkipParam(data, depth);
            if (!data) return nullptr;
        }
        // Added after the parameters, which gives the innermost-first order. If id 5 has a nested
        // string naming id 7, the inner call adds 7 and sets nestedHasId, so 5 is left out until
        // Substitute has set in 7.
        if (m_ids && !nestedHasId) m_ids->Add(id);
    }
}

// Writes the decimal digits with a [sep] tag between groups of three and a tag for singular or
// plural: 1234567 becomes 1[sep]234[sep]567[plur], 1 becomes 1[sing] and 0 becomes 0[plur].
void CWalk::WriteNumber(uint32_t value) const {
    // Ten digits hold the largest 32-bit value, 4294967295.
    char16_t digits[10];
    uint32_t count = 0;
    uint32_t rest = value;
    do {
        digits[count++] = (char16_t)(rest % 10);
        rest /= 10;
    } while (rest);
    for (uint32_t i = count; i-- > 0;) {
        uint32_t digit = digits[i];
        ASSERT(digit < 10);
        m_dest->Add((char16_t)('0' + digit));
        // i is the number of digits still to come, so a separator falls where a multiple of three
        // remains, but not after the last digit.
        if (i && !(i % 3)) m_dest->AddN(u"[sep]", 5);
    }
    if (value == 1) m_dest->AddN(u"[sing]", 6);
    else m_dest->AddN(u"[plur]", 6);
}

// The first parameter of the segment that fills the slot, written as display text.
void CWalk::WriteParam(const char16_t* data, uint32_t slot) {
    for (;;) {
        ASSERT_TEXT(data < m_term, "checkData < term");
        char16_t marker = *data;
        // The parameters ran out: a placeholder without a matching parameter writes nothing.
        if (marker <= CONCAT_LITERAL) return;
        uint32_t type = ParamType(marker);
        // String slots also accept the type three higher, so one placeholder can be filled by
        // either of two parameter types.
        if (type == slot || (slot >= TEXT_PARAM_STR1 && type == slot + 3)) break;
        data = SkipParam(data, 0);
    }
    char16_t marker = *data++;
    if (IsParamLiteral(marker)) {
        const char16_t* end = data;
        while (*end != TERM_INTERMEDIATE) ++end;
        Write(data, end);
    } else if (IsParamSegment(marker)) {
        // A ready segment's nested strings are all literal by now.
        while (*data != TERM_INTERMEDIATE) {
            ASSERT_TEXT(*data == CONCAT_LITERAL, "*data == CONCAT_LITERAL");
            const char16_t* end = ++data;
            while (*end != TERM_INTERMEDIATE) ++end;
            Write(data, end);
            // Steps over the literal's own terminator. Another TERM_INTERMEDIATE right after it
            // ends the nested string and the loop.
            data = end + 1;
        }
    } else {
        ASSERT_TEXT(IsParamNumeric(marker), "IsParamNumeric(checkData)");
        uint64_t value = 0;
        ReadValue(data, &value);
        WriteNumber((uint32_t)value);
    }
}

// The template with the segment's parameters (starting at `params`) in place of its
// placeholders. The template comes from a string file: every read stays inside it.
void CWalk::Expand(const char16_t* params) {
    const char16_t* p = m_template;
    for (;;) {
        const char16_t* run = p;
        while (*p && *p != '%') ++p;
        Write(run, p);
        if (!*p) return;
        // A doubled percent sign stands for one: a%%b gives a%b.
        if (p[1] == '%') {
            m_dest->Add('%');
            p += 2;
            continue;
        }
        // The hash is taken at the name's start, before its end is known; a name longer than five
        // characters is matched by its first five.
        uint32_t hash = StrHashI(p + 1, PLACEHOLDER_NAME_CHARS);
        uint32_t slot = 0;
        for (const Placeholder& placeholder : PLACEHOLDERS)
            if (placeholder.hash == hash) slot = placeholder.slot;
        const char16_t* close = p + 1;
        while (*close && *close != '%') ++close;
        // An opening percent sign without a closing one ends the expansion, and the text from it
        // on is dropped.
        if (!*close) return;
        p = close + 1;
        // An unknown placeholder is consumed and leaves nothing in the output.
        if (slot) WriteParam(params, slot);
    }
}

// Copies one string to m_dest and reports on its own level: *allLiteral is cleared when an id
// segment stays, *replaced is set when one was replaced. Both are only ever changed in that
// direction, so a segment can pass the same pair to all its nested strings. Results of the reading
// methods are used without null tests because this runs only in asserting walks.
const char16_t* CWalk::Substitute(const char16_t* data, uint32_t depth, bool* allLiteral, bool* replaced) {
    WALK_CHECK(depth <= m_maxDepth, "depth <= NESTING_MAX");
    for (;;) {
        WALK_CHECK(data < m_term, "data < term");
        char16_t c = *data;
        if (c == TERM_INTERMEDIATE || c == TERM_FINAL) {
            m_dest->Add(c);
            return data + 1;
        }
        if (c == CONCAT_LITERAL) {
            const char16_t* end = SkipLiteral(data + 1);
            Write(data, end);
            data = end;
            continue;
        }
        const char16_t* segment = data;
        if (c == CONCAT_CODED) ++data;
        uint32_t id;
        uint64_t key;
        const char16_t* params = ReadIdKey(data, &id, &key);
        // Ready: it names the delivered text and no nested string waits for another.
        bool ready = false;
        const char16_t* end = params;
        // Looks ahead over the parameters before anything is written, as the segment is either
        // replaced whole or copied with its nested strings rewritten. If a segment naming 7 holds
        // a nested 7, this pass replaces only the inner one and queues 7 again for the outer.
        if (id == m_textId) {
            bool nestedHasId = false;
            while (*end > CONCAT_LITERAL) {
                if (IsParamSegment(*end)) end = SkipNested(end + 1, depth + 1, &nestedHasId);
                else end = SkipParam(end, depth);
            }
            ready = !nestedHasId;
        }
        if (ready) {
            *replaced = true;
            // The expansion becomes a literal segment, which is the form WriteParam expects when
            // an enclosing segment is expanded in a later pass.
            m_dest->Add(CONCAT_LITERAL);
            Expand(params);
            m_dest->Add(TERM_INTERMEDIATE);
            data = end;
            continue;
        }
        *allLiteral = false;
        // Copies the id and key words unchanged, with CONCAT_CODED if there was one; the
        // parameters follow one by one.
        Write(segment, params);
        bool ownAllLiteral = true, ownReplaced = false;
        data = params;
        while (*data > CONCAT_LITERAL) {
            if (IsParamSegment(*data)) {
                m_dest->Add(*data);
                data = Substitute(data + 1, depth + 1, &ownAllLiteral, &ownReplaced);
            } else {
                const char16_t* next = SkipParam(data, depth);
                Write(data, next);
                data = next;
            }
        }
        // Its last nested id arrived in this pass: fetch it again to set it in.
        if (ownAllLiteral && ownReplaced) m_ids->Add(id);
    }
}

// Copies the string and recurses into nested ones, so parameters at every depth are filtered. Like
// Substitute, it relies on an asserting walk and does not test results for null.
const char16_t* CWalk::Filter(const char16_t* data, uint32_t depth) {
    WALK_CHECK(depth <= m_maxDepth, "depth <= NESTING_MAX");
    for (;;) {
        WALK_CHECK(data < m_term, "data < term");
        char16_t c = *data;
        if (c == TERM_INTERMEDIATE || c == TERM_FINAL) {
            m_dest->Add(c);
            return data + 1;
        }
        if (c == CONCAT_LITERAL) {
            const char16_t* end = SkipLiteral(data + 1);
            Write(data, end);
            data = end;
            continue;
        }
        const char16_t* segment = data;
        if (c == CONCAT_CODED) ++data;
        uint32_t id;
        uint64_t key;
        data = ReadIdKey(data, &id, &key);
        Write(segment, data);
        while (*data > CONCAT_LITERAL) {
            char16_t marker = *data;
            uint32_t type = ParamType(marker);
            if (IsParamSegment(marker)) {
                m_dest->Add(marker);
                data = Filter(data + 1, depth + 1);
            } else if (IsParamNumeric(marker) && type >= m_firstParam && type <= m_lastParam) {
                uint64_t value = 0;
                data = ReadValue(data + 1, &value);
                // The numeric parameter turns into a string parameter numbered by its place in the
                // range: with m_firstParam 2, type 3 becomes TEXT_PARAM_CODED1 + 1. A range of up
                // to three types thus fits the three coded and three literal types.
                if (const char16_t* result = m_callback((uint32_t)value)) {
                    m_dest->Add((char16_t)(WORD_VALUE_BASE + TEXT_PARAM_CODED1 + type - m_firstParam));
                    m_dest->AddN(result, CodedWords(result));
                } else {
                    // Without a result the parameter stays as an empty literal, just the marker
                    // and the terminator below.
                    m_dest->Add((char16_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1 + type - m_firstParam));
                }
                m_dest->Add(TERM_INTERMEDIATE);
            } else {
                const char16_t* next = SkipParam(data, depth);
                Write(data, next);
                data = next;
            }
        }
    }
}

}  // namespace

// A string ended by TERM_INTERMEDIATE stops short of term without a fault, so callers must compare
// the result with term and not only with null.
const char16_t* CParser::Validate(const char16_t* data, const char16_t* term, bool assertOnFail) {
    CWalk walk(data, term, assertOnFail);
    return walk.Read(data, 0, nullptr);
}

// Always quiet, with its own nesting limit in place of NESTING_MAX; the result reads as for
// Validate.
const char16_t* IText::ValidateOutside(const char16_t* data, const char16_t* term) {
    CWalk walk(data, term, false, NESTING_OUTSIDE_MAX);
    return walk.Read(data, 0, nullptr);
}

const char16_t* CParser::CollectIds(const char16_t* data, const char16_t* term, Array<uint32_t>* idArray) {
    CWalk walk(data, term, true);
    walk.m_ids = idArray;
    return walk.Read(data, 0, nullptr);
}

// The key is zeroed first, so a string that never names textId also gives 0. An enclosing segment
// is met before those nested in it.
const char16_t* CParser::FindKey(const char16_t* data, const char16_t* term, uint32_t textId, uint64_t* key) {
    CWalk walk(data, term, true);
    *key = 0;
    walk.m_keyId = textId;
    walk.m_key = key;
    return walk.Read(data, 0, nullptr);
}

const char16_t* CParser::FindMaxId(const char16_t* data, const char16_t* term, uint32_t* maxId) {
    CWalk walk(data, term, true);
    *maxId = 0;
    walk.m_maxId = maxId;
    return walk.Read(data, 0, nullptr);
}

const char16_t* CParser::Substitute(const char16_t* data, const char16_t* term, uint32_t textId,
                                    const char16_t* templateText, Array<char16_t>* dest, Array<uint32_t>* idArray) {
    // The template is published before the walk starts so that a failure dump can show it next to
    // the data string.
    Context* context = ContextGet();
    context->m_substituteId = textId;
    context->m_substituteString = templateText;
    const char16_t* end;
    {
        CWalk walk(data, term, true);
        walk.m_dest = dest;
        walk.m_ids = idArray;
        walk.m_textId = textId;
        walk.m_template = templateText;
        bool allLiteral = true, replaced = false;
        end = walk.Substitute(data, 0, &allLiteral, &replaced);
    }
    // Cleared so that a failure in a later walk does not dump a template it has nothing to do
    // with.
    context->m_substituteId = 0;
    context->m_substituteString = nullptr;
    return end;
}

const char16_t* CParser::Filter(const char16_t* data, const char16_t* term, uint32_t firstParam, uint32_t lastParam,
                                TextFilterFunc callback, Array<char16_t>* dest) {
    CWalk walk(data, term, true);
    walk.m_dest = dest;
    walk.m_firstParam = firstParam;
    walk.m_lastParam = lastParam;
    walk.m_callback = callback;
    return walk.Filter(data, 0);
}
