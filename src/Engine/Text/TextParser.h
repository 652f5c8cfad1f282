// The text parser: walks coded strings to validate them, collect the text ids to fetch,
// find a text's string key, set delivered texts into a string while it is resolved, and
// rewrite parameters for TextFilterParams. Every walk has two modes: asserting (a
// malformed string is fatal after a dump of it to the log) and quiet (the walk returns
// null and logs nothing). Walks run on the calling thread's text context.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Text/Text.h"

class CParser {
public:
    // Where the walk over [data, term) stopped: term when it is exactly one well-formed
    // coded string (its TERM_FINAL the word before term). Quiet mode: null on a fault.
    static const char16_t* Validate(const char16_t* data, const char16_t* term, bool assertOnFail);

    // The rest walk strings already validated, asserting.
    // Appends the id of every id segment none of whose nested parameters still holds an
    // id segment: innermost first, in reading order.
    static const char16_t* CollectIds(const char16_t* data, const char16_t* term, Array<uint32_t>* idArray);
    // The string key of the first id segment naming textId (0 when it carries none).
    static const char16_t* FindKey(const char16_t* data, const char16_t* term, uint32_t textId, uint64_t* key);
    // The largest text id any id segment names (0 for none).
    static const char16_t* FindMaxId(const char16_t* data, const char16_t* term, uint32_t* maxId);
    // Writes the string to dest with every ready id segment naming textId replaced by a
    // literal segment of its template expanded with the segment's parameters; appends to
    // idArray the ids of segments whose nested strings all became literal in this pass.
    static const char16_t* Substitute(const char16_t* data, const char16_t* term, uint32_t textId,
                                      const char16_t* templateText, Array<char16_t>* dest, Array<uint32_t>* idArray);
    // Writes the string to dest with the numeric parameters typed firstParam..lastParam
    // rewritten through callback (TextFilterParams).
    static const char16_t* Filter(const char16_t* data, const char16_t* term, uint32_t firstParam, uint32_t lastParam,
                                  TextFilterFunc callback, Array<char16_t>* dest);
};

// Parameter markers: WORD_VALUE_BASE + type, 1 to 15.
inline uint32_t ParamType(char16_t word) { return (uint32_t)word - WORD_VALUE_BASE; }
inline bool IsParam(char16_t word) { return word > WORD_VALUE_BASE && word < WORD_VALUE_BASE + TEXT_PARAM_TYPES; }
inline bool IsParamSegment(char16_t word) {
    return word >= WORD_VALUE_BASE + TEXT_PARAM_CODED1 && word <= WORD_VALUE_BASE + TEXT_PARAM_CODED3;
}
inline bool IsParamLiteral(char16_t word) {
    return word >= WORD_VALUE_BASE + TEXT_PARAM_STR1 && word <= WORD_VALUE_BASE + TEXT_PARAM_STR3;
}
inline bool IsParamNumeric(char16_t word) { return IsParam(word) && !IsParamSegment(word) && !IsParamLiteral(word); }
