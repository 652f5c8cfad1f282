// Titles (kept across connections) and named rows: tables indexed by a row number the server
// names, grown to it below their limits.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

// Posted by messages 0xf6 and 0xf5 with the row index itself as the payload, so a listener has to
// read the row back through the getters below.
constexpr uint32_t CHAR_NOTIFY_NAMED_ROW = 0x10000065;
constexpr uint32_t CHAR_TEXT_TITLE_WITH_VALUE = 33146;
constexpr uint32_t CHAR_TEXT_TENTHS = 33145;
constexpr uint32_t CHAR_TEXT_NUMBER = 4;
constexpr uint32_t CHAR_TEXT_BASE_FLAGGED = 10;
constexpr uint32_t CHAR_TEXT_BASE_PLAIN = 11;
constexpr uint32_t CHAR_TITLE_FLAG_TENTHS = 0x1;

// The row of `index`, the table grown to it; null (logged) past the limit.
template <typename Row>
Row* CharCliIndexedRow(Array<Row>& rows, uint32_t index, uint32_t limit, const char* operation) {
    // Checked before the count is computed, so an index of 0xFFFFFFFF cannot wrap index + 1 to 0.
    // With a limit of 0x400 the last row accepted is 0x3FF.
    if (index >= limit) {
        LogMsgA(LOG_ERROR, "%s: row %u is past %u", operation, index, limit);
        return nullptr;
    }
    // The table only grows here: row 5 in an empty table makes the count 6, and rows 0 to 4 exist
    // without having been sent. Growth may move the rows, so a row pointer must not be kept across
    // another call.
    if (index >= rows.Count()) rows.SetCount(index + 1);
    return rows.At(index);
}

const CharCliNamedRow& CharCliNamedRowAt(uint32_t index) {
    const Array<CharCliNamedRow>& rows = CharCliGetContext()->namedRows;
    ASSERT_TEXT(index < rows.Count(), "index < m_count");
    return rows[index];
}

}  // namespace

// Reads exactly two words from idAndMaximum. No notification is posted, unlike for named rows.
bool CharCliRecvF3(uint32_t index, const uint32_t* idAndMaximum, const char16_t* name) {
    CharCliTitleRow* row = CharCliIndexedRow(CharCliGetContext()->titles, index, CHAR_CLI_TITLE_LIMIT, "CharCliRecvF3");
    if (!row) return false;
    row->id = idAndMaximum[0];
    row->maximum = idAndMaximum[1];
    CharCliCopyText(&row->name, name);
    return true;
}

bool CharCliRecvF6(uint32_t index, const uint32_t* values, const char16_t* text1, const char16_t* text2) {
    CharCliNamedRow* row =
        CharCliIndexedRow(CharCliGetContext()->namedRows, index, CHAR_CLI_NAMED_ROW_LIMIT, "CharCliRecvF6");
    if (!row) return false;
    // Copies all nine words, so the caller's array must hold at least CHAR_NAMED_ROW_VALUES of
    // them.
    memcpy(row->values, values, sizeof(row->values));
    CharCliCopyText(&row->text1, text1);
    CharCliCopyText(&row->text2, text2);
    // Comes last, since listeners may read the row during the broadcast.
    FrameBroadcastMsg(CHAR_NOTIFY_NAMED_ROW, (void*)(uintptr_t)index, nullptr);
    return true;
}

bool CharCliRecvF5(uint32_t index, uint32_t value) {
    Array<CharCliNamedRow>& rows = CharCliGetContext()->namedRows;
    // An update for a row that was never filled is ignored, not failed: it returns true and,
    // unlike 0xf6, never grows the table.
    if (index >= rows.Count() || !rows[index].text2.Count()) return true;
    rows[index].values[1] = value;
    FrameBroadcastMsg(CHAR_NOTIFY_NAMED_ROW, (void*)(uintptr_t)index, nullptr);
    return true;
}

// --- Titles ------------------------------------------------------------------------------------

uint32_t CharCliTitleCount() { return CharCliGetContext()->titles.Count(); }

CharCliTitle CharCliTitleGet(uint32_t index) {
    const Array<CharCliTitleRow>& rows = CharCliGetContext()->titles;
    ASSERT_TEXT(index < rows.Count(), "index < m_count");
    const CharCliTitleRow& row = rows[index];
    return {row.id, row.maximum, CharCliTextOrNull(row.name)};
}

const char16_t* CharCliFormatTitleValue(uint32_t flags, uint32_t value) {
    // With the flag the value counts tenths: 125 is passed as 12 and 5. Without it 125 is passed
    // whole.
    if (flags & CHAR_TITLE_FLAG_TENTHS)
        return TextCodeFormat(CHAR_TEXT_TENTHS, TEXT_PARAM_NUM1, value / 10, TEXT_PARAM_NUM2, value % 10, TEXT_PARAM_END);
    return TextCodeFormat(CHAR_TEXT_NUMBER, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
}

// The index must be below CharCliTitleCount(), as CharCliTitleGet asserts it. The flag matters
// only when withValue is set, where it picks the base text that the title and its formatted value
// are appended to.
const char16_t* CharCliGetTitleText(uint32_t index, uint32_t flag, uint32_t withValue) {
    const CharCliTitle title = CharCliTitleGet(index);
    const char16_t* text = title.text ? title.text : TextCode(TEXT_ID_EMPTY);
    if (!withValue) return text;
    const char16_t* base = TextCode(flag ? CHAR_TEXT_BASE_FLAGGED : CHAR_TEXT_BASE_PLAIN);
    return TextConcatFormat(base, CHAR_TEXT_TITLE_WITH_VALUE, TEXT_PARAM_CODED1, text, TEXT_PARAM_CODED2,
                            CharCliFormatTitleValue(title.flags, title.value), TEXT_PARAM_END);
}

// --- Named rows --------------------------------------------------------------------------------

uint32_t CharCliNamedRowNext(uint32_t* cursor) {
    const Array<CharCliNamedRow>& rows = CharCliGetContext()->namedRows;
    while (*cursor < rows.Count()) {
        const uint32_t index = (*cursor)++;
        // Rows whose second word is 0 are skipped, so a 0xf5 carrying 0 takes a row out of this
        // walk while its texts stay. With second words 0, 7, 0 and a cursor of 0, the first call
        // returns 1 and leaves the cursor at 2; the next returns CHAR_NAMED_ROW_END.
        if (rows[index].values[1]) return index;
    }
    return CHAR_NAMED_ROW_END;
}

uint32_t CharCliNamedRowCount() { return CharCliGetContext()->namedRows.Count(); }

CharCliNamedRowInfo CharCliNamedRowGet(uint32_t index) {
    const CharCliNamedRow& row = CharCliNamedRowAt(index);
    return {row.values, CharCliTextOrNull(row.text1), CharCliTextOrNull(row.text2)};
}

const char16_t* CharCliNamedRowGetName1(uint32_t index) { return CharCliTextOrNull(CharCliNamedRowAt(index).text1); }

const char16_t* CharCliNamedRowGetName2(uint32_t index) { return CharCliTextOrNull(CharCliNamedRowAt(index).text2); }

// Unlike the getters above, an index past the table gives 0 here instead of asserting.
uint32_t CharCliNamedRowGetValue(uint32_t index) {
    const Array<CharCliNamedRow>& rows = CharCliGetContext()->namedRows;
    return index < rows.Count() ? rows[index].values[1] : 0;
}
