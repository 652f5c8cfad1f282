// The crash dialog's window: its layout in dialog units (MS Shell Dlg 8: 1.5 pixels across,
// 1.625 down) drawn as a canvas inside a margin, kept in step with the dialog state.
#include <ctime>

#include "Base/Os/Win32/ErrDlg.h"
#include "Base/Rtl/Err.h"
#include "Platform/Window/WindowCanvas.h"

namespace {

using namespace IErr;

constexpr int32_t DLG_WIDTH = 420;  // dialog units
constexpr int32_t DLG_HEIGHT = 122;
constexpr uint32_t DLG_WAIT_MS = 1000;  // between looks while nothing is sent

// Around the layout: a dialog's frame gives it room on Windows, a canvas has none.
constexpr int32_t DLG_MARGIN = 12;  // pixels

int32_t Px(int32_t dluX) { return dluX * 3 / 2; }
int32_t Py(int32_t dluY) { return dluY * 13 / 8; }
// The report comes into view by the distance between the bottoms of the report and the
// notes.
constexpr int32_t DLG_DETAILS_GROWTH = (121 + 126 - (84 + 33)) * 13 / 8;

struct Layout {
    uint32_t id;
    uint32_t kind;
    int32_t x, y, width, height;  // dialog units
    uint32_t flags;
    int32_t text;  // an ErrDlgText, or -1
};

const Layout LAYOUT[] = {
    {ERR_DLG_EXPLANATION, WINDOW_CANVAS_TEXT, 10, 3, 399, 24, 0, ERR_DLG_TEXT_EXPLANATION},
    {ERR_DLG_THANKS, WINDOW_CANVAS_TEXT, 10, 30, 399, 16, 0, ERR_DLG_TEXT_THANKS},
    {ERR_DLG_DETAILS, WINDOW_CANVAS_BUTTON, 10, 49, 66, 14, 0, ERR_DLG_TEXT_DETAILS},
    {ERR_DLG_SEND, WINDOW_CANVAS_BUTTON, 212, 49, 120, 14, WINDOW_CANVAS_DEFAULT, ERR_DLG_TEXT_SEND},
    {ERR_DLG_CANCEL, WINDOW_CANVAS_BUTTON, 339, 49, 70, 14, 0, ERR_DLG_TEXT_CANCEL},
    {ERR_DLG_REPLY, WINDOW_CANVAS_CHECK, 212, 64, 185, 10, WINDOW_CANVAS_CHECKED, ERR_DLG_TEXT_REPLY},
    {ERR_DLG_NOTES_LABEL, WINDOW_CANVAS_TEXT, 10, 73, 399, 8, 0, ERR_DLG_TEXT_NOTES_LABEL},
    {ERR_DLG_NOTES, WINDOW_CANVAS_EDIT, 10, 84, 399, 33, 0, -1},
    {ERR_DLG_REPORT, WINDOW_CANVAS_VIEW, 10, 121, 399, 126, WINDOW_CANVAS_HIDDEN, -1},
};

uint32_t ErrDlgNowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)((uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_nsec / 1000000);
}

void ErrDlgSetShown(HWindowCanvas canvas, uint32_t id, bool hidden, bool disabled) {
    uint32_t set = (hidden ? WINDOW_CANVAS_HIDDEN : 0) | (disabled ? WINDOW_CANVAS_DISABLED : 0);
    WindowCanvasSetFlags(canvas, id, set, (WINDOW_CANVAS_HIDDEN | WINDOW_CANVAS_DISABLED) & ~set);
}

// The window shows what the state says.
void ErrDlgSync(HWindowCanvas canvas, const ErrDialogState* state, bool* grown) {
    WindowCanvasSetText(canvas, ERR_DLG_SEND,
                        state->sendCaption[0] ? state->sendCaption : ErrDlgGetText(ERR_DLG_TEXT_SEND));
    ErrDlgSetShown(canvas, ERR_DLG_SEND, state->sendHidden, false);
    ErrDlgSetShown(canvas, ERR_DLG_CANCEL, state->cancelHidden, false);
    ErrDlgSetShown(canvas, ERR_DLG_REPLY, state->replyHidden, state->replyDisabled);
    ErrDlgSetShown(canvas, ERR_DLG_NOTES, false, state->notesDisabled);
    if (state->detailsShown != *grown) {
        // Grown or shrunk at both ends alike, so the window stays centred. The details
        // button stays, so the report can be put away again.
        *grown = state->detailsShown;
        int32_t height = Py(DLG_HEIGHT) + 2 * DLG_MARGIN + (*grown ? DLG_DETAILS_GROWTH : 0);
        WindowCanvasSetSize(canvas, Px(DLG_WIDTH) + 2 * DLG_MARGIN, height);
        ErrDlgSetShown(canvas, ERR_DLG_REPORT, !*grown, false);
    }
}

}  // namespace

bool IErr::ErrDlgRun(ErrDialogState* state) {
    if (!WindowCanvasCanShow()) return false;
    HWindowCanvas canvas =
        WindowCanvasCreate(state->title, Px(DLG_WIDTH) + 2 * DLG_MARGIN, Py(DLG_HEIGHT) + 2 * DLG_MARGIN);
    if (!canvas) return false;
    for (const Layout& l : LAYOUT) {
        WindowCanvasItem item = {
            l.id, l.kind, DLG_MARGIN + Px(l.x), DLG_MARGIN + Py(l.y), Px(l.width), Py(l.height), l.flags, 0};
        if (l.id == ERR_DLG_NOTES) item.maxChars = ERR_DLG_NOTES_CHARS;
        const char* text = l.text >= 0 ? ErrDlgGetText((uint32_t)l.text) : "";
        if (l.id == ERR_DLG_REPORT) text = state->reportText;
        WindowCanvasSetItem(canvas, &item, text);
    }
    WindowCanvasSetFocus(canvas, ERR_DLG_NOTES);
    if (state->onShown) state->onShown(state->onShownParam);

    bool grown = false;
    char notes[ERR_DLG_NOTES_BYTES];
    while (!state->ended) {
        ErrDlgSync(canvas, state, &grown);
        uint32_t id = 0;
        uint32_t event = WindowCanvasWait(canvas, state->timerRunning ? ERR_DLG_TIMER_MS : DLG_WAIT_MS, &id);
        uint32_t now = ErrDlgNowMs();
        bool checked = WindowCanvasGetFlags(canvas, ERR_DLG_REPLY) & WINDOW_CANVAS_CHECKED;
        WindowCanvasGetText(canvas, ERR_DLG_NOTES, notes, sizeof(notes));
        if (event == WINDOW_CANVAS_CLOSED) ErrDlgCommand(state, ERR_DLG_CANCEL, notes, checked, now);
        else if (event == WINDOW_CANVAS_PRESSED) ErrDlgCommand(state, id, notes, checked, now);
        ErrDlgTimer(state, now);
        if (state->message) {
            ErrDlgSync(canvas, state, &grown);
            WindowCanvasMessageBox(state->title, state->message);
            state->message = nullptr;
        }
    }
    ErrDlgDestroy(state);
    WindowCanvasDestroy(canvas);
    return true;
}
