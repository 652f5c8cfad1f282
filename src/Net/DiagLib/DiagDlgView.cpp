// The diagnostics dialog's window: a row of label and state for each test and one button,
// laid out in dialog units of its 11-point font (2 pixels across, 2.25 down) on a canvas.
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Net/DiagLib/DiagInternal.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowCanvas.h"

namespace {

using namespace IDiag;

// Keeps a canvas window in step with the dialog state while the tests run. Each pass of the loop
// in DiagDlgRun copies the state to the canvas, waits for a window event or the poll interval,
// then applies the queued messages of the test thread. That thread reaches the state only through
// the queue, so the state needs no lock. The loop lasts until a handler sets ended.
constexpr int32_t DLG_WIDTH = 190;  // dialog units
constexpr int32_t DLG_HEIGHT = 100;
constexpr uint32_t DLG_LABEL_ID = 2000;  // + the test
constexpr uint32_t DLG_STATE_ID = 3000;  // + the test
constexpr uint32_t DLG_POLL_MS = 50;     // how often the test thread's messages are read

int32_t Px(int32_t dluX) { return dluX * 2; }
// Whole pixels, rounded down: Py(10) is 90 / 4 = 22, and the 190 by 100 window becomes 380 by 225.
int32_t Py(int32_t dluY) { return dluY * 9 / 4; }

void DiagDlgSync(HWindowCanvas canvas, const DiagDlgState* state) {
    for (uint32_t test = 0; test < DIAG_TESTS; ++test)
        WindowCanvasSetText(canvas, DLG_STATE_ID + test, state->rowState[test]);
    WindowCanvasSetText(canvas, DIAG_DLG_BUTTON, state->buttonText);
    WindowCanvasSetFlags(canvas, DIAG_DLG_BUTTON, state->buttonDisabled ? WINDOW_CANVAS_DISABLED : 0,
                         state->buttonDisabled ? 0 : WINDOW_CANVAS_DISABLED);
}

}  // namespace

bool IDiag::DiagDlgRun(const char16_t* logPath, DiagDlgState* state) {
    // Both early returns come before DiagTestsStart, so the caller can still start the run itself.
    if (!WindowCanvasCanShow()) return false;
    char title[64];
    OsStrToAnsi(title, ProductGetName(), arrsize(title));
    HWindowCanvas canvas = WindowCanvasCreate(title, Px(DLG_WIDTH), Py(DLG_HEIGHT));
    if (!canvas) return false;
    for (uint32_t test = 0; test < DIAG_TESTS; ++test) {
        int32_t y = 10 + 10 * (int32_t)test;
        WindowCanvasItem label = {DLG_LABEL_ID + test, WINDOW_CANVAS_TEXT, Px(10), Py(y), Px(130), Py(8), 0, 0};
        WindowCanvasItem row = {DLG_STATE_ID + test, WINDOW_CANVAS_TEXT, Px(140), Py(y), Px(170), Py(8), 0, 0};
        WindowCanvasSetItem(canvas, &label, DiagTestLabel(test));
        WindowCanvasSetItem(canvas, &row, "");
    }
    WindowCanvasItem button = {DIAG_DLG_BUTTON, WINDOW_CANVAS_BUTTON,  Px(70), Py(80), Px(50),
                               Py(12),          WINDOW_CANVAS_DEFAULT, 0};
    WindowCanvasSetItem(canvas, &button, state->buttonText);
    LogMsgA(LOG_DEBUG, "Window shown: the network diagnostics");
    DiagListener listener = DiagDlgListener();
    DiagTestsStart(logPath, &listener);
    while (!state->ended) {
        DiagDlgSync(canvas, state);
        uint32_t id = 0;
        uint32_t event = WindowCanvasWait(canvas, DLG_POLL_MS, &id);
        // A quit request must be told from a plain close: once the tests are finished, the close
        // box counts as the button and asks for the report, a quit does not.
        if (event == WINDOW_CANVAS_CLOSED && WindowQuitRequested()) DiagDlgQuit(state);
        else if (event == WINDOW_CANVAS_CLOSED || (event == WINDOW_CANVAS_PRESSED && id == DIAG_DLG_BUTTON))
            DiagDlgButton(state);
        uint32_t message, a, b;
        while (DiagDlgTake(&message, &a, &b)) DiagDlgOnMessage(state, message, a, b);
    }
    // Returns only when the test thread has ended, so no message is posted after this.
    DiagTestsStop();
    WindowCanvasDestroy(canvas);
    return true;
}
