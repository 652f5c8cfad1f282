/*
 * Maps a fixed design layout onto a native window and builds the alert and the archive repair bar
 * on top of it. Input is scaled from window to design units before it reaches the controls;
 * painting hands them a canvas that carries both sizes, and their text comes back through a
 * callback that scales it the other way. CreateDesign must come first, since it supplies the sizes
 * and fonts these paths use.
 */
#include "Game/Download/DnWindow.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/Const.h"
#include "Game/Download/Download.h"
#include "Game/Download/DownloadTestHooks.h"

// The window base and the small windows of the download layer.

static constexpr int32_t DN_FONT_HEIGHTS[4] = {-15, -18, -22, -36};
static constexpr uint32_t DN_PUMP_SLEEP_MS = 10;

bool CDownloadWindow::CreateDesign(const char* title, int32_t designWidth, int32_t designHeight, int32_t width,
                                   int32_t height, bool closable) {
    // Stored before Create, so that scaling already has the real sizes whenever the window first
    // calls back.
    m_designWidth = designWidth;
    m_designHeight = designHeight;
    m_width = width;
    m_height = height;
    if (!Create(title, width, height, closable)) return false;
    // Slots are size * 3 + style, with style 0 regular, 1 bold and 2 underlined; TextProc relies
    // on the same order.
    for (uint32_t size = 0; size < 4; ++size)
        for (uint32_t style = 0; style < 3; ++style)
            m_fonts[size * 3 + style] = AddFont(DN_FONT_HEIGHTS[size], style == 1, style == 2);
    return true;
}

void CDownloadWindow::Event(const OsInputEvent& event) {
    // Positions come in the window's 96-DPI units; the controls live in design units.
    OsInputEvent scaled = event;
    scaled.x = (int32_t)((int64_t)event.x * m_designWidth / m_width);
    scaled.y = (int32_t)((int64_t)event.y * m_designHeight / m_height);
    DnDlgOnEvent(this, scaled);
}

void CDownloadWindow::Paint(uint8_t* bits, const OsWindowSize& size) {
    // Rows are three bytes per pixel with no padding between them.
    DnCanvas canvas{bits, size.width, size.height, size.width * 3, m_designWidth, m_designHeight, TextProc, this};
    DnDlgPaint(this, canvas);
}

void CDownloadWindow::TextProc(void* param, uint32_t colour, const DnRect& rect, uint32_t format, const char* text) {
    CDownloadWindow* self = (CDownloadWindow*)param;
    // The largest size bit wins, and bold wins over the other style: 0x180 with bold gives size 2,
    // style 1, so slot 7, the bold font of height -22.
    uint32_t size = format & 0x200 ? 3 : format & 0x100 ? 2 : format & 0x80 ? 1 : 0;
    uint32_t style = format & DN_TEXT_BOLD ? 1 : format & DN_TEXT_ITALIC ? 2 : 0;
    uint32_t font = self->m_fonts[size * 3 + style];
    OsWindowColor color{(uint8_t)(colour >> 16), (uint8_t)(colour >> 8), (uint8_t)colour};
    OsWindowRect r{(int32_t)((int64_t)rect.left * self->m_width / self->m_designWidth),
                   (int32_t)((int64_t)rect.top * self->m_height / self->m_designHeight),
                   (int32_t)((int64_t)rect.right * self->m_width / self->m_designWidth),
                   (int32_t)((int64_t)rect.bottom * self->m_height / self->m_designHeight)};
    // The size bits are used up above; only the low five reach DrawText.
    uint32_t flags = format & 0x1F;
    if (!(flags & DN_TEXT_WRAP)) {
        self->DrawText(font, color, r, flags, text, nullptr);
        return;
    }
    // Each further line goes one line height lower, while there is room.
    int32_t lineHeight = self->FontHeight(font);
    // A positive step guarantees that the loop below runs out of room.
    if (lineHeight <= 0) lineHeight = 1;
    while (text && *text && r.top < r.bottom) {
        const char* rest = nullptr;
        self->DrawText(font, color, r, flags, text, &rest);
        // Stops when no text is left over or when not even one character fitted, which would
        // otherwise repeat the same text on each line.
        if (!rest || rest == text) break;
        text = rest;
        r.top += lineHeight;
    }
}

// --- The error window ----------------------------------------------------------------------

bool CDnAlertWindow::Open(const char* text) {
    if (!CreateSmall(true)) return false;
    AddText(0, {24, 24, DN_SMALL_WIDTH - 24, DN_SMALL_HEIGHT - 80}, DN_COLOUR_TEXT, DN_TEXT_WRAP, text);
    AddButton(1, {DN_SMALL_WIDTH / 2 - 50, DN_SMALL_HEIGHT - 60, DN_SMALL_WIDTH / 2 + 50, DN_SMALL_HEIGHT - 32},
              DN_CTL_DEFAULT | DN_CTL_DRAW_DEFAULT, ConstTxtEmbGet(TEXTEMB_OK));
    OsWindowRedraw(this);
    return true;
}

// Ends the loop in Run. Nothing here resets m_done, so a window object serves a single run.
void CDnAlertWindow::OnCommand(uint32_t id) {
    if (id == 1) m_done = true;
}

void CDnAlertWindow::Run() {
    while (!m_done && IsOpen() && OsWindowPumpMessages(false)) IoSleep(DN_PUMP_SLEEP_MS);
}

static void (*s_errorProc)(const char* text);

void DownloadTestSetErrorProc(void (*proc)(const char* text)) { s_errorProc = proc; }

void DownloadShowError(const char* text) {
    LogMsgA(LOG_ERROR, "%s", text);
    // Every such error ends the start: the run has failed.
    ExeSetExitCode(1);
    // Tested after the log and the exit code, so a replaced window still leaves the run marked as
    // failed.
    if (s_errorProc) {
        s_errorProc(text);
        return;
    }
    CDnAlertWindow window;
    if (!window.Open(text)) return;  // nobody to tell but the log
    window.Run();
    window.Destroy();
}

// --- The repair progress ---------------------------------------------------------------------

static CDownloadWindow* s_repair;

// The first call with work left creates the window, later calls move the bar, and the call that
// reaches total removes it. A call that starts out complete shows nothing.
void DnRepairProgress(uint32_t done, uint32_t total) {
    if (!s_repair && done < total) {
        s_repair = new CDownloadWindow;
        // If creation fails the object stays without controls: later calls skip the bar instead of
        // trying again, and the last one still deletes it.
        if (s_repair->CreateSmall(false)) {
            s_repair->AddText(0, {24, 120, DN_SMALL_WIDTH - 24, 160}, DN_COLOUR_TEXT, DN_TEXT_CENTER,
                              ConstTxtEmbGet(TEXTEMB_REPAIRING_ARCHIVE));
            s_repair->Add(DnCtlCreateFrame(0, {48, 180, DN_SMALL_WIDTH - 48, 204}, DN_COLOUR_TEXT));
            s_repair->Add(DnCtlCreateBar(1, {50, 182, DN_SMALL_WIDTH - 50, 202}, DN_COLOUR_BAR));
        }
    }
    if (!s_repair) return;
    if (s_repair->Find(1)) {
        // Widened to 64 bits before scaling: 1 of 4 gives 1024 of 4096. A zero total shows an
        // empty bar and then closes the window below.
        DnDlgSetValue(s_repair, 1, total ? (uint32_t)((uint64_t)done * DOWNLOAD_TRACK_MAX / total) : 0);
        DnDlgRedrawIfDirty(s_repair);
        OsWindowPumpMessages(false);
    }
    if (done >= total) {
        s_repair->Destroy();
        delete s_repair;
        s_repair = nullptr;
    }
}
