/*
 * Runs the security card dialog and hands the entered code to the parent frame. Creating the
 * dialog makes the grid, edit field, keypad and buttons, and passes the challenge on to the grid,
 * which marks its cells while it is being created. Typing and keypad clicks come back as
 * notifications, and both end in one check that enables the submit button only while the field
 * holds text. Submitting empties the field, passes the code up and wipes the local copy. The
 * grid's cells share one counted set of colour materials.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"

// The security card's challenge. The grid shows the card's headings and marks the three
// cells the server asked for, in order; the code is typed on the keyboard or on a keypad
// whose keys change places at every layout, so that a recording of the pointer tells
// nothing of the digits. The dialog keeps no network state: its parent sends the code.

namespace {

constexpr uint32_t CARD_SIDE = 9;  // the card's cells inside the headings
constexpr uint32_t CELLS = ACT_MATRIX_ROWS * ACT_MATRIX_COLUMNS;
// A cell's type indexes both CELL_COLOURS and s_cellMaterials, so a new type needs an entry in the
// colour table and a higher count here.
constexpr uint32_t CELL_TYPES = 3;
constexpr uint32_t KEYS = 10;

constexpr uint32_t TEXT_INSTRUCTIONS = 58760, TEXT_LABEL = 58761, TEXT_CANCEL = 24, TEXT_SUBMIT = 31;
constexpr uint32_t TEXT_DIGIT = 8, TEXT_CLEAR = 61655;
constexpr uint32_t TEXT_STYLE = 0x100, INSTRUCTIONS_TEXT_STYLE = 7, BUTTON_STYLE = 0x40100;
constexpr uint32_t EDIT_STYLE = 0x1000100, CHILD_STYLE = 0x300;
constexpr uint32_t CELL_TEXT_STYLE = 0x24080, KEY_STYLE = 0x40000;
// The keypad's measure holds multiples of KEY_SIDE as plain numbers (96 is three keys, 128 is
// four), so a new key size must be changed there too.
constexpr float KEY_SIDE = 32.0f, BUTTON_WIDTH = 120.0f;
constexpr uint32_t GRID_SIZE_PARAM = 256;
// Placement flags of the layout (bottom, centre, left, right, top, fill and consume bits).
constexpr uint32_t PLACE_TEXT = 276, PLACE_GRID = 148, PLACE_BUTTON = 261, PLACE_KEYPAD = 259;

// The cells' solid colours by type; the plain cell draws nothing.
constexpr uint32_t CELL_COLOURS[CELL_TYPES] = {0x00000000, 0xFF303848, 0xFFB08020};

// --- The shuffle -------------------------------------------------------------------------------

// A uniform draw in [0, bound] from the system's random source: bytes are drawn until one
// falls below the largest multiple of (bound + 1), so no value is favoured.
uint32_t DrawUpTo(uint32_t bound) {
    // For bound 9 the range is 10 and the limit 256 - 6 = 250: bytes 250 to 255 are drawn again,
    // and 137 gives 7. The bound must stay below 256, because a limit of 0 would accept no byte
    // and the loop would not end.
    const uint32_t range = bound + 1, limit = 256 - 256 % range;
    for (;;) {
        uint8_t byte;
        const ssize_t n = getrandom(&byte, 1, 0);
        if (n != 1) {
            // A signal may interrupt the call before a byte arrives. That is the one expected
            // failure, and the draw is simply repeated.
            ASSERT_TEXT(n < 0 && errno == EINTR, "getrandom");
            continue;
        }
        if (byte < limit) return byte % range;
    }
}

// --- The cells ---------------------------------------------------------------------------------

HGrMaterial s_cellMaterials[CELL_TYPES];
// Number of live cell frames. It is a plain counter, so cells must be created and destroyed on one
// thread.
uint32_t s_cellCount;

// The first cell makes the materials and later cells only count up. Type 0 is skipped, so its
// entry stays null and the plain cell has nothing to draw.
void CellsAddRef() {
    if (s_cellCount++) return;
    for (uint32_t t = 1; t < CELL_TYPES; ++t) s_cellMaterials[t] = GrMaterialCreateColorSimple(&CELL_COLOURS[t]);
}
// Must pair with one CellsAddRef. The last cell closes the materials and nulls the entries, so a
// dialog opened later builds them afresh.
void CellsRelease() {
    ASSERT(s_cellCount);
    if (--s_cellCount) return;
    for (HGrMaterial& material : s_cellMaterials) {
        if (material) HandleClose(HandleOf(material));
        material = nullptr;
    }
}

// Turns a cell into a heading or a challenged cell. The type is kept in the frame's own parameter
// word, where the content build and the type query read it back. The character travels as the
// pointer's value, not as an address to read from.
void CellShow(const FrameMsgHdr* hdr, uint32_t type, void* character) {
    ASSERT_TEXT(type < CELL_TYPES, "m_type < TYPES");
    *hdr->param = type;
    const char16_t text[2] = {(char16_t)(uintptr_t)character, 0};
    // The text child is made in the cell's create message, so a cell can be shown only after it
    // has been created.
    const uint32_t textFrame = FrameGetChild(hdr->frameId, 0);
    ASSERT_TEXT(textFrame, "textFrame");
    CtlTextSetText(textFrame, text);
    // The background depends on the type, so the content has to be built again with the new
    // material.
    FrameInvalidate(hdr->frameId);
}

// --- The grid ----------------------------------------------------------------------------------

// Cells left to right, ten to a row, rows from the top (frame y grows upward).
void GridPlace(const Array<uint32_t>* items, void* args) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)args;
    const MathVec2 size = {m->clientW / ACT_MATRIX_COLUMNS, m->clientH / ACT_MATRIX_ROWS};
    for (uint32_t i = 0; i < items->Count() && i < CELLS; ++i) {
        const uint32_t row = i / ACT_MATRIX_COLUMNS, column = i % ACT_MATRIX_COLUMNS;
        // The row is counted plus one because a rectangle is placed by its lower edge. Item 23 is
        // row 2, column 3: in a grid 256 wide its left edge is at 76.8, and its lower edge lies
        // three cell heights below the top.
        const MathVec2 at = {size.x * column, m->clientH - size.y * (row + 1)};
        FrameSetRect((*items)[i], &at, &size);
    }
}

// All cells are added first, as plain ones, since the heading and challenge messages need existing
// frames. Without a challenge the grid shows the headings alone.
void GridFill(uint32_t grid, const ActMatrixChallenge* challenge) {
    for (uint32_t code = 0; code < CELLS; ++code) CtlFrameListAddItem(grid, 0, code, ActMatrixCardCellProc, nullptr);
    CtlSendMsg97(grid, reinterpret_cast<uintptr_t>(&GridPlace));
    // Cells 1 to 9 of the top row become A to I, and the first cell of each following row becomes
    // 1 to 9. The corner, cell 0, stays plain.
    for (uint32_t i = 1; i <= CARD_SIDE; ++i) {
        FrameSendMsg(CtlFrameListGetItemFrameId(grid, i), ACT_MATRIX_CELL_MSG_HEADING, (void*)(uintptr_t)(u'A' + i - 1),
                     nullptr);
        FrameSendMsg(CtlFrameListGetItemFrameId(grid, i * ACT_MATRIX_COLUMNS), ACT_MATRIX_CELL_MSG_HEADING,
                     (void*)(uintptr_t)(u'1' + i - 1), nullptr);
    }
    if (!challenge) return;
    // The marks are 1, 2 and 3 in the order of the challenge. If a cell is named twice, the later
    // mark replaces the earlier one.
    for (uint32_t order = 0; order < 3; ++order) {
        const uint32_t cell = ActMatrixCardGridCell(challenge->cells[order]);
        if (cell == ACT_MATRIX_NO_CELL) {
            // A number past the card names no cell: the player is asked for the others.
            LogMsg(LOG_ERROR, u"ActMatrixCard: challenge cell %u is not on the card", challenge->cells[order]);
            continue;
        }
        FrameSendMsg(CtlFrameListGetItemFrameId(grid, cell), ACT_MATRIX_CELL_MSG_CHALLENGE,
                     (void*)(uintptr_t)(u'1' + order), nullptr);
    }
}

// --- The keypad --------------------------------------------------------------------------------

void KeypadLayout(uint32_t keypad, const FrameSizedMsg* m) {
    // Holds the place of each digit, not the digit at each place. It lives only for this layout; a
    // key keeps its digit as its child code, so clicks stay right wherever the key lands.
    uint32_t position[KEYS];
    ActMatrixCardShuffle(position);
    // Distance from one key to the next: the key plus a gap of half a text line. With a line of 16
    // the pitch is 40, and place 7 (column 1, row 2) starts at x 40, 120 below the top.
    const float pitch = FrameGetFontHeight(keypad) * 0.5f + KEY_SIDE;
    const MathVec2 size = {KEY_SIDE, KEY_SIDE};
    for (uint32_t digit = 0; digit < KEYS; ++digit) {
        const uint32_t p = position[digit];
        const MathVec2 at = {pitch * (p % 3), m->clientH - pitch * (p / 3 + 1)};
        FrameSetRect(FrameGetChild(keypad, digit), &at, &size);
    }
    // Ten digits fill three rows of three and the first place of a fourth. The clear key takes the
    // place beside that last digit and does not move.
    const MathVec2 clear = {pitch, m->clientH - 4 * pitch};
    FrameSetRect(FrameGetChild(keypad, ACT_MATRIX_KEYPAD_CLEAR), &clear, &size);
}

// --- The dialog --------------------------------------------------------------------------------

class CActMatrixCard : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    // Replaces the entered code with empty text before the dialog goes. The field is looked up
    // first because it may not exist.
    void OnDestroy() override {
        if (const uint32_t edit = Child(ACT_MATRIX_EDIT)) CtlEditSetText(edit, u"");
    }
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // Copies the text only to measure it, then wipes the copy so that the code does not linger on
    // the stack.
    uint32_t CodeLength() const {
        if (!Child(ACT_MATRIX_EDIT)) return 0;  // children still being made
        char16_t code[ACT_MATRIX_CODE_CHARS + 1];
        CtlEditGetText(Child(ACT_MATRIX_EDIT), ACT_MATRIX_CODE_CHARS + 1, code);
        const uint32_t length = StrLen(code);
        MemClearBytes(code, sizeof(code));
        return length;
    }
    void UpdateSubmit() { FrameEnable(Child(ACT_MATRIX_BTN_SUBMIT), CodeLength() != 0); }
    void AppendDigit(uint32_t digit);
    void Submit();
};

void CActMatrixCard::OnCreate(void* p1, uint32_t) {
    // The create message carries the address of the create parameter, hence the double pointer.
    // The challenge is only passed on to the grid; no member keeps it.
    const ActMatrixChallenge* challenge = p1 ? *(const ActMatrixChallenge* const*)p1 : nullptr;
    const uint32_t frame = m_frameId;
    FrameCreate(frame, CHILD_STYLE, ACT_MATRIX_GRID, ActMatrixCardGridProc, (void*)challenge, nullptr);
    const uint32_t text =
        FrameCreate(frame, TEXT_STYLE, ACT_MATRIX_TEXT, CtlTextProc, (void*)TextCode(TEXT_INSTRUCTIONS), nullptr);
    FrameSetTextStyle(text, INSTRUCTIONS_TEXT_STYLE);
    const uint32_t submit =
        FrameCreate(frame, BUTTON_STYLE, ACT_MATRIX_BTN_SUBMIT, UiCtlBtnProc, (void*)TextCode(TEXT_SUBMIT), nullptr);
    // The field starts empty, so submit starts disabled. UpdateSubmit enables it once there is
    // text.
    FrameEnable(submit, false);
    FrameCreate(frame, BUTTON_STYLE, ACT_MATRIX_BTN_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
    FrameCreate(frame, TEXT_STYLE, ACT_MATRIX_LABEL, CtlTextProc, (void*)TextCode(TEXT_LABEL), nullptr);
    const uint32_t edit = FrameCreate(frame, EDIT_STYLE, ACT_MATRIX_EDIT, UiCtlEditProc, nullptr, nullptr);
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(ACT_MATRIX_CODE_CHARS + 1), nullptr);
    FrameCreate(frame, CHILD_STYLE, ACT_MATRIX_KEYPAD, ActMatrixCardKeypadProc, nullptr, nullptr);
}

// A keypad digit goes in only while the code then holds at most 31 characters.
void CActMatrixCard::AppendDigit(uint32_t digit) {
    // One character more than the read needs, so there is room for a digit and the terminator. The
    // digit goes to the end of the text, wherever the caret stands.
    char16_t code[ACT_MATRIX_CODE_CHARS + 2] = {};
    CtlEditGetText(Child(ACT_MATRIX_EDIT), ACT_MATRIX_CODE_CHARS + 1, code);
    const uint32_t length = StrLen(code);
    // Also refuses a value that is not a digit. With 30 characters in the field a digit still
    // fits, making 31; with 31 it is ignored.
    if (digit < KEYS && length + 1 <= ACT_MATRIX_CODE_CHARS - 1) {
        code[length] = (char16_t)(u'0' + digit);
        code[length + 1] = 0;
        CtlEditSetText(Child(ACT_MATRIX_EDIT), code);
    }
    MemClearBytes(code, sizeof(code));
}

// Does not test for an empty code; the disabled button keeps that case out.
void CActMatrixCard::Submit() {
    char16_t code[ACT_MATRIX_CODE_CHARS + 1];
    CtlEditGetText(Child(ACT_MATRIX_EDIT), ACT_MATRIX_CODE_CHARS + 1, code);
    CtlEditSetText(Child(ACT_MATRIX_EDIT), u"");
    // The parent gets a pointer into this stack buffer, which is wiped on the next line, so it
    // must use or copy the code before the notification returns.
    FrameNotifyParent(m_frameId, ACT_MATRIX_NOTIFY_SUBMIT, code, nullptr);
    MemClearBytes(code, sizeof(code));
}

// Cases that may have changed the field break out to the submit check; the others return, since
// the code is as it was.
void CActMatrixCard::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    switch (m->childCode) {
        case ACT_MATRIX_BTN_CANCEL:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) FrameNotifyParent(m_frameId, ACT_MATRIX_NOTIFY_CANCEL, nullptr, nullptr);
            return;
        case ACT_MATRIX_BTN_SUBMIT:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) Submit();
            break;
        case ACT_MATRIX_EDIT:
            if (m->notifyId != CTL_EDIT_NOTIFY_CHANGED) return;
            break;
        case ACT_MATRIX_KEYPAD:
            if (m->notifyId == ACT_MATRIX_KEYPAD_NOTIFY_DIGIT) AppendDigit((uint32_t)(uintptr_t)m->p1);
            else if (m->notifyId == ACT_MATRIX_KEYPAD_NOTIFY_CLEAR) CtlEditSetText(Child(ACT_MATRIX_EDIT), u"");
            else return;
            break;
        default: return;
    }
    // Runs after keypad input as well, so the button's state does not depend on the edit reporting
    // a text set by code.
    UpdateSubmit();
}

// All steps work on the same rectangle, which the insets and placements reduce as they go. The
// order of the calls is therefore the layout: moving one shifts everything after it.
void CActMatrixCard::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    const float h = FrameGetFontHeight(m_frameId) * 0.5f;
    MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
    FrameInsetMargins(h, FRAME_PLACE_LEFT, &rect);
    FrameSetMargins(Child(ACT_MATRIX_TEXT), PLACE_TEXT, &rect, nullptr);
    FrameInsetMargins(h, FRAME_PLACE_TOP, &rect);
    FrameMarginsParams grid = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT,
                               (float)GRID_SIZE_PARAM, (float)GRID_SIZE_PARAM, 0, 0, 0, 0};
    FrameSetMargins(Child(ACT_MATRIX_GRID), PLACE_GRID, &rect, &grid);
    FrameInsetMargins(h, FRAME_PLACE_LEFT, &rect);
    FrameMarginsParams button = {FrameMarginsParams::INPUT_WIDTH, BUTTON_WIDTH, 0, 0, 0, 0, 0};
    FrameSetMargins(Child(ACT_MATRIX_BTN_CANCEL), PLACE_BUTTON, &rect, &button);
    FrameSetMargins(Child(ACT_MATRIX_BTN_SUBMIT), PLACE_BUTTON, &rect, &button);
    FrameInsetMargins(h, FRAME_PLACE_BOTTOM, &rect);
    FrameSetMargins(Child(ACT_MATRIX_KEYPAD), PLACE_KEYPAD, &rect, nullptr);
    FrameSetMargins(Child(ACT_MATRIX_EDIT), PLACE_BUTTON, &rect, &button);
    FrameSetMargins(Child(ACT_MATRIX_LABEL), PLACE_BUTTON, &rect, nullptr);
}

// Follows the first steps of OnSized, for the text and the grid, so a change of their flags or
// sizes must be made in both. The column beside the grid is added as fixed amounts: with a text
// line of 16, 8 + 120 to the width and 32 to the height.
void CActMatrixCard::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    const float h = FrameGetFontHeight(m_frameId) * 0.5f;
    MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
    MathVec2 occupied = {0.0f, 0.0f};
    FrameInsetMarginsMeasure(h, FRAME_PLACE_LEFT, &rect, &occupied);
    FrameMeasureMargins(Child(ACT_MATRIX_TEXT), PLACE_TEXT, &rect, &occupied, nullptr);
    // Drops the width used so far and keeps the height, so the instructions' width does not add to
    // that of the grid.
    occupied.x = 0.0f;
    FrameInsetMarginsMeasure(h, FRAME_PLACE_TOP, &rect, &occupied);
    FrameMarginsParams grid = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT,
                               (float)GRID_SIZE_PARAM, (float)GRID_SIZE_PARAM, 0, 0, 0, 0};
    FrameMeasureMargins(Child(ACT_MATRIX_GRID), PLACE_GRID, &rect, &occupied, &grid);
    *m->result = {occupied.x + h + BUTTON_WIDTH, occupied.y + 4 * h};
}

}  // namespace

// Maps a cell number of the card, counted without headings, to its number in the grid with them.
// Card cell 40 is row 4, column 4; one heading row and one heading column further on it is grid
// cell 55, under E and beside 5. Numbers from 81 up give ACT_MATRIX_NO_CELL.
uint32_t ActMatrixCardGridCell(uint32_t cardCell) {
    if (cardCell >= CARD_SIDE * CARD_SIDE) return ACT_MATRIX_NO_CELL;
    const uint32_t row = cardCell / CARD_SIDE, column = cardCell % CARD_SIDE;
    ASSERT_TEXT(row + 1 < ACT_MATRIX_ROWS, "row < MATRIX_ROW_COUNT");
    ASSERT_TEXT(column + 1 < ACT_MATRIX_COLUMNS, "column < MATRIX_COLUMN_COUNT");
    return column + row * ACT_MATRIX_COLUMNS + ACT_MATRIX_COLUMNS + 1;
}

// Fisher-Yates from the last place down, each swap partner uniform in [0, i]: every one of
// the 10! orders is equally likely (swapping with any of the ten at every step is not).
void ActMatrixCardShuffle(uint32_t position[10]) {
    for (uint32_t i = 0; i < KEYS; ++i) position[i] = i;
    // Each round settles place i and later rounds leave it alone. If the first draw is 3, entry 9
    // gets 3 and entry 3 gets 9 for now. The loop ends at 1, as entry 0 has no partner left.
    for (uint32_t i = KEYS - 1; i > 0; --i) {
        const uint32_t j = DrawUpTo(i);
        const uint32_t t = position[i];
        position[i] = position[j];
        position[j] = t;
    }
}

void ActMatrixCardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // This message concerns the class and not a frame, so it is answered before the dialog object
    // comes into play.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        return;
    }
    UiCtlInstance<CActMatrixCard>(hdr, p1, p2);
}

void ActMatrixCardGridProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = CtlFrameListProc;
            // No fill style: filling the dialog's client would override the grid's 256 x 256
            // place in the dialog's layout and put the card under the keypad and buttons.
            return;
        }
        case FRAME_MSG_CREATE:
            // The base list has to handle its own creation before items can be added. The return
            // then keeps it from receiving the message twice.
            FrameDefProc(hdr, p1, p2);
            GridFill(hdr->frameId, p1 ? *(const ActMatrixChallenge* const*)p1 : nullptr);
            return;
    }
    FrameDefProc(hdr, p1, p2);
}

void ActMatrixCardCellProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // Balanced by the release in the destroy message, so the materials exist for as long
            // as any cell does.
            CellsAddRef();
            *hdr->param = ACT_MATRIX_CELL_PLAIN;
            FrameCreate(hdr->frameId, CELL_TEXT_STYLE, 0, CtlTextProc, nullptr, nullptr);
            break;
        case FRAME_MSG_DESTROY: CellsRelease(); break;
        case ACT_MATRIX_CELL_MSG_HEADING: CellShow(hdr, ACT_MATRIX_CELL_HEADING, p1); return;
        case ACT_MATRIX_CELL_MSG_CHALLENGE: CellShow(hdr, ACT_MATRIX_CELL_CHALLENGED, p1); return;
        case ACT_MATRIX_CELL_MSG_GET_TYPE:
            if (p2) *(uint32_t*)p2 = (uint32_t)*hdr->param;
            return;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            const uint32_t type = (uint32_t)*hdr->param;
            // Draws only when the layer of bit 0 is being built, and stretches the colour over the
            // whole client area. A plain cell or a missing material adds nothing.
            if ((m->layers & 1) && type != ACT_MATRIX_CELL_PLAIN && s_cellMaterials[type])
                FrameContentAddMaterial(hdr->frameId, &m->client, s_cellMaterials[type], {1.0f, 1.0f}, {0.0f, 0.0f}, 0,
                                        nullptr);
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}

void ActMatrixCardKeypadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The digit doubles as the child code, which both the layout and the click handling
            // rely on.
            for (uint32_t digit = 0; digit < KEYS; ++digit) {
                const char16_t text[2] = {(char16_t)(u'0' + digit), 0};
                FrameCreate(hdr->frameId, KEY_STYLE, digit, UiCtlBtnProc,
                            (void*)TextCodeFormat(TEXT_DIGIT, TEXT_PARAM_STR1, text, TEXT_PARAM_END), nullptr);
            }
            FrameCreate(hdr->frameId, KEY_STYLE, ACT_MATRIX_KEYPAD_CLEAR, UiCtlBtnProc, (void*)TextCode(TEXT_CLEAR), nullptr);
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (m && m->notifyId == CTL_BTN_NOTIFY_CLICK) {
                // Digits are tested first, so the clear key's code must not be below KEYS or it
                // would be reported as a digit.
                if (m->childCode < KEYS)
                    FrameNotifyParent(hdr->frameId, ACT_MATRIX_KEYPAD_NOTIFY_DIGIT, (void*)(uintptr_t)m->childCode, nullptr);
                else if (m->childCode == ACT_MATRIX_KEYPAD_CLEAR)
                    FrameNotifyParent(hdr->frameId, ACT_MATRIX_KEYPAD_NOTIFY_CLEAR, (void*)(uintptr_t)KEYS, nullptr);
            }
            break;
        }
        case FRAME_MSG_SIZED: KeypadLayout(hdr->frameId, (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The width is three keys of 32 with two half-line gaps between them: 112 for a line
            // of 16, matching the pitch used in the layout.
            const float line = FrameGetFontHeight(hdr->frameId);
            if (m && m->result) *m->result = {line + 96.0f, line * 1.5f + 128.0f};
            return;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
