// The fix-up pass: the last step of a decode. The finished text is cut into spans; each
// tag in square brackets is looked up for the request's language and replaced by the form
// it asks for (an article that fits the noun after it, a plural ending that fits the
// number before it, a Korean particle, the digit separator); escapes are removed and
// markup in angle brackets passes through for the text controls.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/TextFixupTable.h"
#include "Engine/Text/TextInternal.h"

using namespace IText;

namespace {

// Split gives each span one of these types. Resolve may later turn a SPAN_TYPE_FIXUP into
// SPAN_TYPE_OTHER when its name is not in the table, and the text is then copied as written.
enum SpanType : uint32_t { SPAN_TYPE_FIXUP, SPAN_TYPE_MARKUP, SPAN_TYPE_WORD, SPAN_TYPE_OTHER, SPAN_TYPES };

// Gender and number forms the article rules choose by.
enum Form : uint32_t { FORM_M, FORM_F, FORM_N, FORM_PM, FORM_PF, FORM_PN, FORMS };

constexpr uint32_t LOGGED_TAG_CHARS = 15;
constexpr uint32_t LANGUAGE_ENGLISH = 0;
constexpr uint32_t LANGUAGE_KOREAN = 1;
// French to Spanish must stay consecutive: ApplyAny picks the '.' digit separator by testing the
// range from LANGUAGE_FRENCH to LANGUAGE_SPANISH.
constexpr uint32_t LANGUAGE_FRENCH = 2;
constexpr uint32_t LANGUAGE_GERMAN = 3;
constexpr uint32_t LANGUAGE_ITALIAN = 4;
constexpr uint32_t LANGUAGE_SPANISH = 5;

// Digits, letters and everything from 192 on make words; the rest of Latin-1 and below
// separates them.
uint32_t CharClass(char16_t ch) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch >= 192)
        return SPAN_TYPE_WORD;
    return SPAN_TYPE_OTHER;
}

// Used by the Italian rules. Of the accented letters, those with a grave accent or a diaeresis
// count; 'y' does not, so ApplyItalian tests it separately.
bool IsVowel(char16_t ch) {
    switch (CharToLower(ch)) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 0xE0:
        case 0xE4:
        case 0xE8:
        case 0xEB:
        case 0xEC:
        case 0xEF:
        case 0xF2:
        case 0xF6:
        case 0xF9:
        case 0xFC: return true;
        default: return false;
    }
}

bool IsDigit(char16_t ch) { return ch >= '0' && ch <= '9'; }

// Finds the first row with this hash whose language and position both fit, or null. The "any" and
// "either" values match from both sides, whether the row or the caller holds them.
const FixupRow* FindRow(uint32_t hash, uint32_t language, uint32_t position) {
    uint32_t low = 0, high = FIXUP_ROWS;
    // Lower-bound search, which needs the table sorted by hash: rows before low have a smaller
    // hash, rows from high on an equal or greater one. It stops at the first row of an equal run,
    // not just somewhere inside it.
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (FIXUP_DATA[middle].fixup < hash) low = middle + 1;
        else high = middle;
    }
    // One name may have several rows: [un], for example, is handled by the French, Italian and
    // Spanish rules. The run of equal hashes is therefore walked until language and position fit.
    for (uint32_t i = low; i < FIXUP_ROWS && FIXUP_DATA[i].fixup == hash; ++i) {
        const FixupRow& row = FIXUP_DATA[i];
        bool languageFits =
            row.language == language || row.language == FIXUP_LANGUAGE_ANY || language == FIXUP_LANGUAGE_ANY;
        bool positionFits =
            row.position == position || row.position == FIXUP_POSITION_EITHER || position == FIXUP_POSITION_EITHER;
        if (languageFits && positionFits) return &row;
    }
    return nullptr;
}

// One fix-up of one text. Split, Resolve and Assemble must run in that order: Split cuts m_text
// into m_spans, Resolve gives the tag spans their table rows, and Assemble writes m_dest while the
// rules look backwards and forwards over the resolved spans. The spans point into m_text, which
// must stay unchanged until Assemble is done.
class CFixup {
public:
    CFixup(Context* context, Array<char16_t>* dest, const char16_t* text, uint32_t language, uint32_t feminine)
        : m_spans(context->m_spanArray), m_dest(dest), m_text(text), m_language(language), m_feminine(feminine) {}

    void Split();
    void Resolve();
    void Assemble();

private:
    uint32_t Count() const { return m_spans.Count(); }
    const Span& At(uint32_t i) const { return m_spans.Ptr()[i]; }
    // The hash of a resolved tag, or 0.
    uint32_t TagOf(uint32_t i) const { return At(i).type == SPAN_TYPE_FIXUP ? At(i).row->fixup : 0; }
    // The hash of a marker, or 0: markers are known by hash among the marker rows.
    uint32_t MarkerOf(uint32_t i) const {
        // The type check keeps a tag that shares a marker's name, but was resolved to an ending or
        // article row, from steering the rules as a marker would.
        return At(i).type == SPAN_TYPE_FIXUP && At(i).row->type == FIXUP_TYPE_MARKER ? At(i).row->fixup : 0;
    }
    // Breaks and articles end every scan.
    bool EndsScan(uint32_t i) const {
        // Without this stop an article would pick up the gender or number of a noun that belongs
        // to the next article.
        return At(i).type == SPAN_TYPE_FIXUP &&
               (At(i).row->type == FIXUP_TYPE_BREAK || At(i).row->type == FIXUP_TYPE_ARTICLE);
    }
    // Only the first character is tested, so "3" and "3rd" both count as numbers here.
    bool IsNonDigitWord(uint32_t i) const { return At(i).type == SPAN_TYPE_WORD && !IsDigit(*At(i).start); }

    // The scans of the rules.
    bool PluralBefore(uint32_t tag) const;
    bool PluralAfter(uint32_t tag) const;
    uint32_t GenderAfter(uint32_t tag) const;
    uint32_t FormAfter(uint32_t tag) const;
    bool MarkerAfter(uint32_t tag, uint32_t marker) const;
    const Span* NextWord(uint32_t tag) const;
    char16_t PreviousSyllable(uint32_t tag) const;

    // What a tag span writes; true drops the space that may follow it.
    bool Apply(uint32_t tag);
    bool ApplyAny(uint32_t tag);
    bool ApplyEnglish(uint32_t tag);
    bool ApplyKorean(uint32_t tag);
    bool ApplyFrench(uint32_t tag);
    bool ApplyGerman(uint32_t tag);
    bool ApplyItalian(uint32_t tag);
    bool ApplySpanish(uint32_t tag);

    // Adds no terminator; Assemble adds the single one at the end.
    void Write(const char16_t* text) { m_dest->AddN(text, StrLen(text)); }
    void WriteName(uint32_t tag);
    void WriteQuoted(uint32_t tag);
    void CopyPlain(const char16_t* from, const char16_t* to);
    // Takes back the word just written: the output back to its last separator.
    void RemoveWord() {
        while (m_dest->Count() && CharClass(*m_dest->Top()) != SPAN_TYPE_OTHER) m_dest->SetCount(m_dest->Count() - 1);
    }
    // Gives 0 for empty output. The callers' tests for 'l' or a vowel then fail, which keeps
    // Unwrite from being called with nothing to remove.
    char16_t LastWritten() const { return m_dest->Count() ? m_dest->Ptr()[m_dest->Count() - 1] : 0; }
    void Unwrite() { m_dest->SetCount(m_dest->Count() - 1); }

    // The context's array, borrowed for one pass; Fixup checks that it is empty before and empties
    // it after.
    Array<Span>& m_spans;
    Array<char16_t>* m_dest;
    const char16_t* m_text;
    uint32_t m_language;
    // The fallback for feminine forms, used when the text holds no speaker marker.
    uint32_t m_feminine;
    bool m_escaped = false;  // the next character written is copied as it is
};

// Every '[' opens a tag, ']' closes it, '<' and '>' enclose markup; a '\' makes the next
// character plain. Inside tags and markup escaped characters keep their class, so a
// tag's quoted text may hold escaped brackets. The words 1 and 3 left from the coded
// string separate like other characters.
void CFixup::Split() {
    bool inTag = false, inMarkup = false;
    // Counts down from 2 at a backslash: the next character lowers it to 1 and is plain, the one
    // after lowers it to 0 and is ordinary again.
    uint32_t escape = 0;
    Span* span = nullptr;
    for (const char16_t* p = m_text; *p; ++p) {
        char16_t ch = *p;
        uint32_t type;
        bool opensTag = false;
        // These words leave the escape count alone, so a backslash still covers the next real
        // character when one of them stands between. CopyPlain skips them in the same way. Inside
        // a tag they cut it into two spans, the first without a ']'.
        if (ch == TERM_INTERMEDIATE || ch == CONCAT_LITERAL) {
            type = SPAN_TYPE_OTHER;
        } else {
            if (escape) --escape;
            // A backslash that is itself escaped starts no new escape: of two in a row, the second
            // is a plain character and the third character is ordinary.
            bool isEscape = ch == '\\' && !escape;
            if (isEscape) escape = 2;
            bool plain = isEscape || escape;
            // Tested before the tag and markup states, so a '[' starts a tag even inside markup.
            // inMarkup stays set meanwhile, and the text after the ']' is markup again until its
            // '>'.
            if (!plain && ch == '[') {
                type = SPAN_TYPE_FIXUP;
                inTag = opensTag = true;
            } else if (inTag) {
                type = SPAN_TYPE_FIXUP;
                if (!plain && ch == ']') inTag = false;
            } else if (inMarkup) {
                type = SPAN_TYPE_MARKUP;
                if (!plain && ch == '>') inMarkup = false;
            } else if (plain) {
                // Even an escaped letter lands here, so it ends a word and the rules do not take
                // it for the start of one.
                type = SPAN_TYPE_OTHER;
            } else if (ch == '<') {
                type = SPAN_TYPE_MARKUP;
                inMarkup = true;
            } else {
                type = CharClass(ch);
            }
        }
        // Neighbours of one type merge, except that an opening bracket starts a new span: "[m][s]"
        // must give two tags, while "<b><i>" may stay one markup span because it is copied through
        // unchanged.
        if (span && span->type == type && !opensTag) {
            // last is inclusive: a span holds last - start + 1 characters.
            span->last = p;
            continue;
        }
        span = m_spans.New();
        *span = Span{p, p, type, nullptr};
    }
}

// Gives every tag span a table row or turns it into ordinary text. The lookup depends on what
// precedes the tag, so the spans are walked from left to right.
void CFixup::Resolve() {
    // A resolved tag leaves the position as it was, so in "sword[m][s]" both tags count as
    // directly after the word. A space or markup in between sets it back to apart.
    uint32_t position = FIXUP_POSITION_APART;
    for (uint32_t i = 0; i < Count(); ++i) {
        Span& span = m_spans[i];
        if (span.type == SPAN_TYPE_WORD) position = FIXUP_POSITION_AFTER_WORD;
        if (span.type != SPAN_TYPE_FIXUP) {
            if (span.type != SPAN_TYPE_WORD) position = FIXUP_POSITION_APART;
            continue;
        }
        // The name lies between the brackets; a quoted tag is named through its first
        // double quote.
        const char16_t* name = span.start + 1;
        // end is exclusive. A closing bracket is left out of the name, but a tag cut off by the
        // end of the text or by a separator word has none. The second test covers a span that is
        // just "]", where the bracket is also the start.
        const char16_t* end = *span.last == ']' && span.last > span.start ? span.last : span.last + 1;
        // For [pl:"wolves"] the hashed name becomes pl:" with the quote included, so one row
        // serves every quoted text. The character before end is known to be a quote, which bounds
        // the search for the first one.
        if (end == span.last && end > name && end[-1] == '"') {
            const char16_t* quote = name;
            while (*quote != '"') ++quote;
            end = quote + 1;
        }
        // An empty name, as in "[]", is looked up as 0 without being hashed.
        uint32_t hash = end > name ? StrHashI(name, (uint32_t)(end - name)) : 0;
        span.row = FindRow(hash, m_language, position);
        // A tag unknown in the text's language is tried as an English one. Apply goes by the row's
        // language, so a row found here runs the English rule even in a German text.
        if (!span.row && m_language != LANGUAGE_ENGLISH) span.row = FindRow(hash, LANGUAGE_ENGLISH, position);
        // Past this loop every span still typed as a tag has a row, since one without is retyped
        // below. TagOf, MarkerOf, EndsScan and Apply rely on this when they read row unchecked.
        if (span.row) continue;
        char16_t tag[LOGGED_TAG_CHARS + 1];
        uint32_t chars = (uint32_t)(span.last - span.start) + 1;
        // The count includes the terminator and is at most 16, the size of the buffer: a tag of 20
        // characters passes 16, one of 5 passes 6.
        StrCopy(tag, span.start, (chars < LOGGED_TAG_CHARS ? chars : LOGGED_TAG_CHARS) + 1);
        LogMsgA(LOG_ERROR, "Invalid text fixup %S hash %u language %u position %u", tag, hash, m_language, position);
        LogMsgA(LOG_ERROR, "in text string \"%S\"", m_text);
        // Shown as written.
        span.type = SPAN_TYPE_OTHER;
        // The tag now counts as ordinary text, so a tag right after it no longer follows a word.
        position = FIXUP_POSITION_APART;
    }
}

// Copies the characters from `from` up to but not including `to`, taking out escapes and separator
// words. An empty or reversed range copies nothing.
void CFixup::CopyPlain(const char16_t* from, const char16_t* to) {
    for (const char16_t* p = from; p < to; ++p) {
        char16_t ch = *p;
        if (ch == TERM_INTERMEDIATE || ch == CONCAT_LITERAL) continue;
        // The backslash itself is dropped, and the flag lets the next character through unchecked,
        // so an escaped backslash comes out as one.
        if (!m_escaped && ch == '\\') {
            m_escaped = true;
            continue;
        }
        m_escaped = false;
        ASSERT(ch >= STRING_CHAR_FIRST);
        m_dest->Add(ch);
    }
}

void CFixup::Assemble() {
    // Holds the answer of the tag just applied. Each tag overwrites it, so in a run of tags the
    // last one decides, and it reaches no further than the next span that is not a tag.
    bool dropSpace = false;
    for (uint32_t i = 0; i < Count(); ++i) {
        const Span& span = At(i);
        if (span.type == SPAN_TYPE_FIXUP) {
            dropSpace = Apply(i);
            continue;
        }
        const char16_t* from = span.start;
        if (dropSpace && span.type == SPAN_TYPE_OTHER) {
            while (from <= span.last && (*from == TERM_INTERMEDIATE || *from == CONCAT_LITERAL)) ++from;
            // At most one space goes, after any separator words in front of it: "[le] arme"
            // becomes "l'arme". If nothing is left of the span, from lies past last and CopyPlain
            // copies nothing.
            if (from <= span.last && *from == ' ') ++from;
        }
        dropSpace = false;
        CopyPlain(from, span.last + 1);
    }
    // Added last because RemoveWord and LastWritten work on the end of the output while the tags
    // are applied.
    m_dest->Add(0);
}

// The nearest number marker to the left decides, and none means singular. In "2[plur] sword[s]"
// the scan from [s] passes the word and the space, meets [plur] and returns true, giving "2
// swords".
bool CFixup::PluralBefore(uint32_t tag) const {
    for (uint32_t i = tag; i-- > 0;) {
        switch (MarkerOf(i)) {
            case FIXUP_PN:
            case FIXUP_PF:
            case FIXUP_PLUR:
            case FIXUP_P:
            case FIXUP_PM: return true;
            case FIXUP_SING: return false;
        }
        if (EndsScan(i)) return false;
    }
    return false;
}

// Tells an article whether its noun is plural; the first number marker after it decides.
bool CFixup::PluralAfter(uint32_t tag) const {
    bool wordBetween = false;
    for (uint32_t i = tag + 1; i < Count(); ++i) {
        if (IsNonDigitWord(i)) wordBetween = true;
        switch (MarkerOf(i)) {
            case FIXUP_PN:
            case FIXUP_PF:
            case FIXUP_P:
            case FIXUP_PM: return true;
            // [plur] belongs to a number, so it speaks for the article only when that number comes
            // before the noun. In "[der] 2[plur] ..." no word lies between and the answer is
            // plural; once a word has passed, the number counts something else.
            case FIXUP_PLUR: return !wordBetween;
            case FIXUP_SING: return false;
        }
        if (EndsScan(i)) return false;
    }
    return false;
}

// The first gender marker wins, and none gives FORM_N. Plural markers are reduced to their gender,
// so the result is 0 to 2 and can index the three-entry French tables.
uint32_t CFixup::GenderAfter(uint32_t tag) const {
    for (uint32_t i = tag + 1; i < Count() && !EndsScan(i); ++i) {
        switch (MarkerOf(i)) {
            case FIXUP_M:
            case FIXUP_PM: return FORM_M;
            case FIXUP_F:
            case FIXUP_PF: return FORM_F;
            case FIXUP_N:
            case FIXUP_PN: return FORM_N;
        }
    }
    return FORM_N;
}

// Gender and number together, for Italian and Spanish. The first gender marker fixes the form,
// while the number is followed through the whole stretch, so a later [p] or [sing] overrides an
// earlier [plur].
uint32_t CFixup::FormAfter(uint32_t tag) const {
    uint32_t form = FORMS;
    bool plural = false, wordBefore = false;
    for (uint32_t i = tag + 1; i < Count() && !EndsScan(i); ++i) {
        if (IsNonDigitWord(i)) wordBefore = true;
        uint32_t marker = MarkerOf(i);
        switch (marker) {
            case FIXUP_M:
            case FIXUP_F:
            case FIXUP_N:
            case FIXUP_PM:
            case FIXUP_PF:
            case FIXUP_PN:
                if (form == FORMS) {
                    form = marker == FIXUP_M    ? FORM_M
                           : marker == FIXUP_F  ? FORM_F
                           : marker == FIXUP_N  ? FORM_N
                           : marker == FIXUP_PM ? FORM_PM
                           : marker == FIXUP_PF ? FORM_PF
                                                : FORM_PN;
                }
                break;
            case FIXUP_PLUR:
                if (!wordBefore) plural = true;
                break;
            case FIXUP_P: plural = true; break;
            case FIXUP_SING: plural = false; break;
        }
    }
    if (form == FORMS) form = FORM_N;
    // Moves a singular form to the plural of the same gender: FORM_F, 1, becomes FORM_PF, 4. Forms
    // that are already plural are left alone, which keeps the result below FORMS.
    if (plural && form <= FORM_N) form += FORM_PM - FORM_M;
    return form;
}

bool CFixup::MarkerAfter(uint32_t tag, uint32_t marker) const {
    for (uint32_t i = tag + 1; i < Count() && !EndsScan(i); ++i)
        if (MarkerOf(i) == marker) return true;
    return false;
}

// Unlike the marker scans this one runs past breaks and articles, and a number counts as a word.
// Null when no word follows.
const Span* CFixup::NextWord(uint32_t tag) const {
    for (uint32_t i = tag + 1; i < Count(); ++i)
        if (At(i).type == SPAN_TYPE_WORD) return &At(i);
    return nullptr;
}

// Looks past spaces, quotes, markup and tags, so a particle still fits a word that stands in
// quotation marks. Gives 0 when no word comes before.
char16_t CFixup::PreviousSyllable(uint32_t tag) const {
    for (uint32_t i = tag; i-- > 0;)
        if (At(i).type == SPAN_TYPE_WORD) return *At(i).last;
    return 0;
}

// The tag's name as written, between its brackets.
void CFixup::WriteName(uint32_t tag) {
    const Span& span = At(tag);
    const char16_t* end = *span.last == ']' ? span.last : span.last + 1;
    // For "[en]" end is the bracket, three characters after start, and two characters are written.
    m_dest->AddN(span.start + 1, (uint32_t)(end - span.start - 1));
}

// The text between a quoted tag's first double quote and the one before its ']'.
void CFixup::WriteQuoted(uint32_t tag) {
    const Span& span = At(tag);
    // Another name could share the quoted tags' hashes: nothing is read outside the tag.
    const char16_t* from = span.start;
    while (from < span.last && *from != '"') ++from;
    // Covers a tag without a quote, where from stops at last, and one whose quote is its final
    // character before the bracket. An empty text, [""], passes this test and copies nothing.
    if (from + 1 >= span.last) return;
    // The quoted text is unescaped on its own. A backslash just before its closing quote would
    // otherwise leave the flag set and shield the first character after the tag.
    bool escaped = m_escaped;
    m_escaped = false;
    CopyPlain(from + 1, span.last - 1);
    m_escaped = escaped;
}

// Chosen by the language of the row, not of the request: the two differ for rows of any language
// and for the English fallback.
bool CFixup::Apply(uint32_t tag) {
    switch (At(tag).row->language) {
        case FIXUP_LANGUAGE_ANY: return ApplyAny(tag);
        case LANGUAGE_ENGLISH: return ApplyEnglish(tag);
        case LANGUAGE_KOREAN: return ApplyKorean(tag);
        case LANGUAGE_FRENCH: return ApplyFrench(tag);
        case LANGUAGE_GERMAN: return ApplyGerman(tag);
        case LANGUAGE_ITALIAN: return ApplyItalian(tag);
        case LANGUAGE_SPANISH: return ApplySpanish(tag);
        default: FATAL_SWITCH(language);
    }
}

bool CFixup::ApplyAny(uint32_t tag) {
    switch (TagOf(tag)) {
        case FIXUP_RBRACKET: Write(u"]"); break;
        case FIXUP_LBRACKET: Write(u"["); break;
        // The walk back stays inside the number, since a space or other separator ends it.
        // "1[sep]234" gives "1,234" in English and "1.234" in German; a [nosep] met on the way
        // suppresses the mark.
        case FIXUP_SEP:
            for (uint32_t i = tag; i-- > 0;) {
                if (MarkerOf(i) == FIXUP_NOSEP) return false;
                if (At(i).type == SPAN_TYPE_OTHER || (TagOf(i) && At(i).row->type == FIXUP_TYPE_BREAK)) break;
            }
            Write(m_language >= LANGUAGE_FRENCH && m_language <= LANGUAGE_SPANISH ? u"." : u",");
            break;
        case FIXUP_QUOTED_PLURAL:
        case FIXUP_PL:
            // In "2[plur] wolf[pl:"wolves"]" the word "wolf" is already in the output; it is taken
            // back and "wolves" is written in its place.
            if (PluralBefore(tag)) {
                RemoveWord();
                WriteQuoted(tag);
            }
            break;
        case FIXUP_FEMININE_FORM: {
            bool apply = m_feminine;
            // The first speaker marker anywhere in the text overrides the caller's value, even
            // when it stands after this tag or beyond a break.
            for (uint32_t i = 0; i < Count(); ++i) {
                uint32_t marker = MarkerOf(i);
                if (marker != FIXUP_SPEAKER_FEMININE && marker != FIXUP_SPEAKER_MASCULINE) continue;
                apply = marker == FIXUP_SPEAKER_FEMININE;
                break;
            }
            if (apply) {
                RemoveWord();
                WriteQuoted(tag);
            }
            break;
        }
        default: break;  // [null], [b] and the markers write nothing
    }
    return false;
}

bool CFixup::ApplyEnglish(uint32_t tag) {
    switch (TagOf(tag)) {
        case FIXUP_AN: {
            // No article is written, and returning true also drops the space that would have
            // separated it from the name.
            if (MarkerAfter(tag, FIXUP_PROPER) || MarkerAfter(tag, FIXUP_U)) return true;
            const Span* word = NextWord(tag);
            if (!word) {
                Write(u"a(n)");
                break;
            }
            char16_t first = CharToLower(*word->start);
            // '8' is listed because "eight" starts with a vowel sound.
            bool an = first == '8' || first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
            Write(an ? u"an" : u"a");
            break;
        }
        case FIXUP_THE:
            if (MarkerAfter(tag, FIXUP_PROPER) || MarkerAfter(tag, FIXUP_U)) return true;
            Write(u"the");
            break;
        case FIXUP_S:
            if (PluralBefore(tag)) Write(u"s");
            break;
    }
    return false;
}

bool CFixup::ApplyKorean(uint32_t tag) {
    // After a final consonant (or a digit read with one), after none, or unknown.
    char16_t ch = PreviousSyllable(tag);
    uint32_t sound = 3;
    // Hangul syllables are laid out in blocks of 28, one for each final consonant, the first
    // having none. U+AC80 is 128 past the start, 128 % 28 is 16, so it ends in a consonant; U+AC00
    // gives 0 and ends in a vowel.
    if (ch >= 0xAC00 && ch <= 0xD7A3) sound = (ch - 0xAC00) % 28 ? 0 : 1;
    else if (ch == '0' || ch == '1' || ch == '3' || ch == '6' || ch == '7' || ch == '8') sound = 0;
    else if (ch == '2' || ch == '4' || ch == '5' || ch == '9') sound = 1;
    struct Particle {
        uint32_t hash;
        // Indexed by column: after a consonant, after a vowel, and a form showing both for an
        // unknown sound.
        const char16_t* forms[3];
    };
    static const Particle PARTICLES[] = {
        {FIXUP_KO_EUN_NEUN, {u"은", u"는", u"은(는)"}},  {FIXUP_KO_I_GA, {u"이", u"가", u"이(가)"}},
        {FIXUP_KO_EUL_REUL, {u"을", u"를", u"을(를)"}},  {FIXUP_KO_GWA_WA, {u"과", u"와", u"과(와)"}},
        {FIXUP_KO_EURO_RO, {u"으로", u"로", u"(으)로"}},
    };
    uint32_t column;
    switch (sound) {
        case 0: column = 0; break;
        case 1: column = 1; break;
        case 3: column = 2; break;
        default: FATAL_SWITCH(sound);
    }
    for (const Particle& particle : PARTICLES)
        if (particle.hash == TagOf(tag)) Write(particle.forms[column]);
    return false;
}

bool CFixup::ApplyFrench(uint32_t tag) {
    uint32_t hash = TagOf(tag);
    switch (hash) {
        case FIXUP_S:
        case FIXUP_X:
            if (PluralBefore(tag)) Write(hash == FIXUP_S ? u"s" : u"x");
            return false;
        case FIXUP_AL:
            // journal, journaux: the 'l' gives way to "ux"; the 'a' before it stays.
            if (PluralBefore(tag) && LastWritten() == 'l') {
                Unwrite();
                Write(u"ux");
            }
            return false;
        case FIXUP_UN:
            if (MarkerAfter(tag, FIXUP_U)) return true;
            // A proper name skips the indefinite forms and falls through to the definite article
            // below.
            if (!MarkerAfter(tag, FIXUP_PROPER)) {
                if (PluralAfter(tag)) {
                    Write(u"des");
                    return false;
                }
                // Indexed by GenderAfter, so the order must follow FORM_M, FORM_F, FORM_N. The
                // third entry shows both genders and also serves a noun without a gender marker.
                static const char16_t* const FORMS_UN[] = {u"un", u"une", u"un(e)"};
                Write(FORMS_UN[GenderAfter(tag)]);
                return false;
            }
            [[fallthrough]];  // a proper name takes the definite article
        case FIXUP_LE: {
            if (MarkerAfter(tag, FIXUP_U)) return true;
            // Must come before the vowel test, because "les" is not shortened before a vowel.
            if (PluralAfter(tag)) {
                Write(u"les");
                return false;
            }
            const Span* word = NextWord(tag);
            char16_t first = word ? CharToLower(*word->start) : 0;
            if (first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u' || first == 'y') {
                Write(u"l'");
                // True, so that the space goes and the apostrophe touches the word.
                return true;
            }
            static const char16_t* const FORMS_LE[] = {u"le", u"la", u"le(la)"};
            Write(FORMS_LE[GenderAfter(tag)]);
            return false;
        }
    }
    return false;
}

bool CFixup::ApplyGerman(uint32_t tag) {
    struct Article {
        uint32_t hash;
        uint32_t definite;         // the article an indefinite one becomes before a proper name
        const char16_t* forms[4];  // m, f, n, plural; null: nothing
    };
    static const Article ARTICLES[] = {
        {FIXUP_DER, FIXUP_DER, {u"der", u"die", u"das", u"die"}},
        {FIXUP_DEN, FIXUP_DEN, {u"den", u"die", u"das", u"die"}},
        {FIXUP_DEM, FIXUP_DEM, {u"dem", u"der", u"dem", u"den"}},
        {FIXUP_DES, FIXUP_DES, {u"des", u"der", u"des", u"der"}},
        {FIXUP_EIN, FIXUP_DER, {u"ein", u"eine", u"ein", nullptr}},
        {FIXUP_EINEN, FIXUP_DEN, {u"einen", u"eine", u"ein", nullptr}},
        {FIXUP_EINEM, FIXUP_DEM, {u"einem", u"einer", u"einem", nullptr}},
        {FIXUP_EINES, FIXUP_DES, {u"eines", u"einer", u"eines", nullptr}},
    };
    uint32_t hash = TagOf(tag);
    // The name of a plural tag is the ending itself: "Schwert[er]" after a plural number gives
    // "Schwerter".
    if (At(tag).row->type == FIXUP_TYPE_PLURAL) {
        if (PluralBefore(tag)) WriteName(tag);
        return false;
    }
    if (MarkerAfter(tag, FIXUP_U)) return true;
    const Article* article = nullptr;
    for (const Article& a : ARTICLES)
        if (a.hash == hash) article = &a;
    if (!article) return false;
    // The definite articles name themselves in this field, so only an indefinite one is exchanged:
    // before a proper name [einen] takes the forms of [den].
    if (article->definite != hash && MarkerAfter(tag, FIXUP_PROPER)) {
        for (const Article& a : ARTICLES)
            if (a.hash == article->definite) article = &a;
    }
    uint32_t column;
    // Tested before the gender, because the plural has one form for all three.
    if (PluralAfter(tag)) {
        column = 3;
    } else {
        switch (GenderAfter(tag)) {
            case FORM_M: column = 0; break;
            case FORM_F: column = 1; break;
            case FORM_N: column = 2; break;
            default: FATAL_SWITCH(0);
        }
    }
    // An indefinite article has no plural. Nothing is written and the space after the tag goes
    // too.
    if (!article->forms[column]) return true;
    Write(article->forms[column]);
    return false;
}

bool CFixup::ApplyItalian(uint32_t tag) {
    uint32_t hash = TagOf(tag);
    if (At(tag).row->type == FIXUP_TYPE_PLURAL) {
        // The ending replaces the final vowel: "spada[e]" loses its 'a' and gains 'e', giving
        // "spade". A word that ends in a consonant stays as it is, and FIXUP_UNDERSCORE removes
        // the vowel without adding an ending.
        if (PluralBefore(tag) && IsVowel(LastWritten())) {
            Unwrite();
            if (hash != FIXUP_UNDERSCORE) WriteName(tag);
        }
        return false;
    }
    if (MarkerAfter(tag, FIXUP_U)) return true;
    if (hash == FIXUP_UN && MarkerAfter(tag, FIXUP_PROPER)) hash = FIXUP_IL;
    // The first letters of the next word: 3 none, 1 a vowel sound, 2 the clusters that
    // take "lo" and "uno", 0 the rest.
    uint32_t k = 3;
    if (const Span* word = NextWord(tag)) {
        char16_t c = CharToLower(*word->start);
        // 0 for a word of one letter. IsVowel(0) is false, so a lone 's' falls in group 2 and a
        // lone 'i' in group 1.
        char16_t d = word->last > word->start ? CharToLower(word->start[1]) : 0;
        // 'i' before another vowel sounds as a consonant and goes to group 2. Further down,
        // "scudo" has 's' followed by 'c', also group 2, and takes "lo" or "uno"; "sole" has a
        // vowel after the 's', group 0, and takes "il".
        if (IsVowel(c) || c == 'h' || c == 'y') k = (c == 'i' || c == 0xEC || c == 0xEF) && IsVowel(d) ? 2 : 1;
        else if (c == 'g') k = d == 'n' ? 2 : 0;
        else if (c == 'p') k = d == 'n' || d == 's' ? 2 : 0;
        else if (c == 's') k = IsVowel(d) ? 0 : 2;
        else if (c == 'x' || c == 'z') k = 2;
        else k = 0;
    }
    // The article depends on the next word's sound, so without a word nothing is written and the
    // following space is kept.
    if (k == 3) return false;
    uint32_t g = FormAfter(tag);
    if (hash == FIXUP_UN) {
        if (g == FORM_PF) Write(u"delle");
        else if (g == FORM_PM) Write(k == 0 ? u"dei" : u"degli");
        else if (g == FORM_F && k == 1) Write(u"un'");
        else if (g == FORM_F) Write(u"una");
        else Write(k == 2 ? u"uno" : u"un");
        // Only "un'" joins the next word, so only then does the space go.
        return g == FORM_F && k == 1;
    }
    // The plurals come first because they keep their full form before a vowel; "l'" is left for
    // the singular, whatever the gender.
    if (g == FORM_PF) Write(u"le");
    else if (g == FORM_PM) Write(k == 0 ? u"i" : u"gli");
    else if (k == 1) Write(u"l'");
    else if (g == FORM_F) Write(u"la");
    else Write(k == 2 ? u"lo" : u"il");
    // The same condition under which "l'" was written above, so the space is dropped in just that
    // case.
    return k == 1 && g != FORM_PF && g != FORM_PM;
}

bool CFixup::ApplySpanish(uint32_t tag) {
    uint32_t hash = TagOf(tag);
    if (At(tag).row->type == FIXUP_TYPE_PLURAL) {
        if (PluralBefore(tag)) WriteName(tag);
        return false;
    }
    if (MarkerAfter(tag, FIXUP_U)) return true;
    // Done before the forms are chosen, so a proper name gets "el" or "la" instead of "un" or
    // "una".
    if (hash == FIXUP_UN && MarkerAfter(tag, FIXUP_PROPER)) hash = FIXUP_EL;
    uint32_t form = FormAfter(tag);
    if (hash == FIXUP_UN) {
        // Indexed by all six Form values, so the entries must keep the order of that enum; the
        // same holds for FORMS_EL.
        static const char16_t* const FORMS_UN[] = {u"un", u"una", u"un", u"unos", u"unas", u"un"};
        Write(FORMS_UN[form]);
    } else {
        static const char16_t* const FORMS_EL[] = {u"el", u"la", u"el", u"los", u"las", u"el"};
        Write(FORMS_EL[form]);
    }
    return false;
}

}  // namespace

void IText::Fixup(Context* context, Array<char16_t>* dest, const char16_t* text, uint32_t language, uint32_t feminine) {
    // The span array is shared by the whole context. Spans left from another pass would be
    // resolved and written along with this text, so a pass must not start while another is using
    // the array.
    ASSERT_TEXT(!context->m_spanArray.Count(), "!m_spanArray.Count()");
    CFixup fixup(context, dest, text, language, feminine);
    fixup.Split();
    fixup.Resolve();
    fixup.Assemble();
    // The spans point into the caller's text and mean nothing after the return; emptying the array
    // also meets the check at the top of the next call.
    context->m_spanArray.SetCount(0);
}
