/*
 * Shows the progress of the start-up update and tells its loop when to go on or stop. The loop
 * calls Update once per turn with the file client's state; the window builds its controls on the
 * first call, refreshes its figures, pumps messages and returns false once it is closed. Clicks
 * arrive through OnCommand and mostly just change m_state, which later turns act on. Ready holds
 * back the self-update until the window's state allows it. DnSplashCreateWindow picks the window
 * by mode and falls back to one that only writes to the log.
 */
#include <cmath>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnImages.h"
#include "Base/Os/Win32/Install/InFolder.h"
#include "Game/Download/DnSplash.h"
#include "Game/Download/DnWindow.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FileCli.h"

// The update loop's windows: the splash window with its progress, and in install mode the
// small install window with its panels.

namespace {

// The splash window's control rectangles are given in these units, whatever size the window is
// really made in.
constexpr int32_t SPLASH_DESIGN_W = 1280;
constexpr int32_t SPLASH_DESIGN_H = 800;
constexpr uint32_t SPLASH_FIGURES_MS = 200;  // the figures change at most this often

// Control ids.
constexpr uint32_t ID_BACKGROUND = 0, ID_LOGO = 1, ID_BAR = 2, ID_STATUS = 3, ID_FILES = 4, ID_FAIL_OK = 6;

// SPLASH_NEW lasts until the first Update builds the controls; SPLASH_FAILURE waits for OK, which
// leads to SPLASH_CLOSED.
enum SplashWindowState : uint32_t { SPLASH_NEW, SPLASH_PROGRESS, SPLASH_FAILURE, SPLASH_CLOSED };

// What the user is shown goes to the log as well: a message's title, its first line.
void DnLogShown(uint32_t severity, const char* text) {
    uint32_t length = 0;
    while (text[length] && text[length] != '\n') ++length;
    // The precision cuts the text at its first line break without a copy, and printf-style
    // formatting expects it as an int.
    LogMsgA(severity, "Window shown: %.*s", (int)length, text);
}

// The loop owns the object through CDnLoopWindow and deletes it through that base's virtual
// destructor.
class CDnSplashWindow : public CDownloadWindow, public CDnLoopWindow {
public:
    uint32_t m_state = SPLASH_NEW;
    // The key of the figures on screen; the start value makes the first real key count as a
    // change.
    uint32_t m_lastKey = (uint32_t)-1;
    uint32_t m_lastShown = 0;
    bool m_created = false;

    bool Open() {
        float scale = OsGetDpiScale();
        OsWindowSize screen{};
        OsGetScreenSize(&screen);
        OsWindowSize size = DnSplashWindowSize(scale, screen);
        m_created = CreateDesign(DN_WINDOW_TITLE, SPLASH_DESIGN_W, SPLASH_DESIGN_H, size.width, size.height, true);
        if (m_created) DnLogShown(LOG_DEBUG, "the update window");
        return m_created;
    }

    void Build() {
        Clear();
        uint32_t bytes = 0;
        const uint8_t* image = DnImageGet(DN_IMAGE_BACKGROUND, &bytes);
        Add(DnCtlCreateImage(ID_BACKGROUND, {0, 0, SPLASH_DESIGN_W, SPLASH_DESIGN_H}, image, bytes));
        image = DnImageGet(DN_IMAGE_LOGO, &bytes);
        Add(DnCtlCreateImage(ID_LOGO, {384, 160, 896, 352}, image, bytes));
        image = DnImageGet(DN_IMAGE_BAR, &bytes);
        Add(DnCtlCreateImageBar(ID_BAR, {240, 640, 1040, 664}, 0x80000000, image, bytes, 0));
        AddText(ID_STATUS, {240, 600, 1040, 636}, 0xFFFFFFFF, DN_TEXT_BOLD | 0x100, ConstTxtEmbGet(TEXTEMB_CONNECTING));
        AddText(ID_FILES, {240, 670, 1040, 700}, 0xFFE0E0E0, DN_TEXT_RIGHT, "");
    }

    // Fetches the tracked figures and rewrites the bar, the status line and the file count,
    // finding the controls by the ids given in Build.
    void ShowFigures(uint32_t fcState, const FileCliProgress& progress) {
        uint32_t key, percent, value, state, bytes, rate, files;
        DownloadTrackGetInfo(fcState, progress, &key, &percent, &value, &state, &bytes, &rate, &files);
        uint32_t now = TimeGetMs();
        // Figures that come too soon are dropped without touching m_lastKey, so a later turn still
        // sees them as new. 100 percent skips the wait, so the full bar appears at once.
        if (key == m_lastKey || (now - m_lastShown < SPLASH_FIGURES_MS && percent != 100)) return;
        m_lastKey = key;
        m_lastShown = now;
        DnDlgSetValue(this, ID_BAR, percent);
        char text[128] = "";
        switch (state) {
            case DOWNLOAD_TRACK_CONNECTING: StrCopyA(text, ConstTxtEmbGet(TEXTEMB_CONNECTING), arrsize(text)); break;
            case DOWNLOAD_TRACK_DOWNLOADING: {
                // The amount is cut to whole KB, the rate rounded to the nearest: 1535 bytes give
                // 1 and 1536 give 2.
                uint32_t k = bytes >> 10, r = (rate + 512) >> 10;
                // From 1000 KB on, the text shows MB with one decimal: 12345 KB gives the parts 12
                // and 3.
                if (k >= 1000)
                    StrPrintfA(text, arrsize(text), ConstTxtEmbGet(TEXTEMB_DOWNLOADING_MB), k / 1000, (k / 100) % 10,
                               r);
                else StrPrintfA(text, arrsize(text), ConstTxtEmbGet(TEXTEMB_DOWNLOADING_KB), k, r);
                break;
            }
            case DOWNLOAD_TRACK_DECOMPRESSING:
                StrCopyA(text, ConstTxtEmbGet(TEXTEMB_DECOMPRESSING), arrsize(text));
                break;
            case DOWNLOAD_TRACK_LOADING: StrCopyA(text, ConstTxtEmbGet(TEXTEMB_LOADING), arrsize(text)); break;
            case DOWNLOAD_TRACK_FAILED: StrCopyA(text, ConstTxtEmbGet(TEXTEMB_DOWNLOAD_FAILED), arrsize(text)); break;
            default: break;
        }
        DnDlgSetText(this, ID_STATUS, text);
        char count[64] = "";
        // The value -1 means that no count is known, and the line is emptied.
        if (files != (uint32_t)-1)
            StrPrintfA(count, arrsize(count),
                       ConstTxtEmbGet(files == 1 ? TEXTEMB_FILE_REMAINING : TEXTEMB_FILES_REMAINING), files);
        DnDlgSetText(this, ID_FILES, count);
    }

    // Clearing the window also removes the bar and the texts ShowFigures writes to, so the state
    // has to leave SPLASH_PROGRESS here as well.
    void ShowFailure() {
        Clear();
        uint32_t bytes = 0;
        const uint8_t* image = DnImageGet(DN_IMAGE_BACKGROUND, &bytes);
        Add(DnCtlCreateImage(ID_BACKGROUND, {0, 0, SPLASH_DESIGN_W, SPLASH_DESIGN_H}, image, bytes));
        Add(DnCtlCreateBox(0, {320, 240, 960, 560}, 0xC0E0E0E0));
        AddText(0, {352, 264, 928, 480}, DN_COLOUR_TEXT, DN_TEXT_WRAP | 0x80,
                ConstTxtEmbGet(TEXTEMB_UNABLE_TO_CONNECT));
        AddButton(ID_FAIL_OK, {580, 496, 700, 536}, DN_CTL_DEFAULT | DN_CTL_DRAW_DEFAULT, ConstTxtEmbGet(TEXTEMB_OK));
        m_state = SPLASH_FAILURE;
        DnLogShown(LOG_ERROR, ConstTxtEmbGet(8));
    }

    void OnCommand(uint32_t id) override {
        if (id == ID_FAIL_OK && m_state == SPLASH_FAILURE) m_state = SPLASH_CLOSED;
    }

    bool Update(uint32_t fcState, const FileCliProgress& progress) override {
        if (m_state == SPLASH_NEW) {
            Build();
            OsWindowRedraw(this);
            m_state = SPLASH_PROGRESS;
        }
        if (m_state == SPLASH_PROGRESS) {
            ShowFigures(fcState, progress);
            // Relies on the order of the file client's states: whatever is numbered after COMPLETE
            // is taken as a failure.
            if (fcState > FILECLI_STATE_COMPLETE) ShowFailure();
        }
        // Tested before the pump, so an OK click handled by the pump below ends the loop on the
        // following turn.
        if (m_state == SPLASH_CLOSED) return false;
        return OsWindowPumpMessages(false) && IsOpen();
    }

    // False once the failure text is up, so no update is applied behind it.
    bool Ready() override { return m_state == SPLASH_PROGRESS; }
    void Redraw() override { OsWindowRedraw(this); }
};

// --- The install window ----------------------------------------------------------------------

constexpr uint32_t ID_CHANGE = 2, ID_FOLDER_OK = 3, ID_CLOSE = 4, ID_INSTALL_BAR = 5;
// Length of the first step of the connecting bar; Connecting lengthens each later step.
constexpr uint32_t CONNECT_FIRST_STEP_MS = 4000;
constexpr uint32_t CONNECT_STEPS = 4095;
// Keeps the connecting panel readable when the connection is made at once.
constexpr uint32_t CONNECT_MIN_SHOWN_MS = 750;
constexpr uint32_t CONNECT_FULL_SHOWN_MS = 500;

// The usual path is NEW, CONNECTING, FOLDER, DOWNLOAD_SHOWN, DOWNLOADING. FOLDER is skipped when
// an install path is already known, and entered again when the folder check refuses the choice.
// Both failure states wait for OK, which leads to INSTALL_CLOSED.
enum InstallWindowState : uint32_t {
    INSTALL_NEW,
    INSTALL_CONNECTING,
    INSTALL_FOLDER,
    INSTALL_DOWNLOAD_SHOWN,
    INSTALL_DOWNLOADING,
    INSTALL_CONNECT_FAILED,
    INSTALL_FAILED,
    INSTALL_CLOSED
};

class CDnInstallWindow : public CDownloadWindow, public CDnLoopWindow {
public:
    uint32_t m_state = INSTALL_NEW;
    uint32_t m_shownAt = 0;
    uint32_t m_stepAt = 0, m_stepMs = CONNECT_FIRST_STEP_MS, m_steps = 0;
    uint32_t m_fullAt = 0;  // 0 until the bar jumped to full
    uint32_t m_lastValue = (uint32_t)-1;

    bool Open() {
        if (!CreateSmall(true)) return false;
        DnLogShown(LOG_DEBUG, "the install window");
        return true;
    }

    // Starts a new panel by dropping the old controls, so bars and buttons must be added after
    // this call.
    void Panel(const char* text) {
        Clear();
        AddText(0, {24, 40, DN_SMALL_WIDTH - 24, 120}, DN_COLOUR_TEXT, DN_TEXT_WRAP | DN_TEXT_CENTER, text);
    }
    void AddBar() {
        // The frame lies two units outside the bar on each side, 46 against 48 on the left.
        Add(DnCtlCreateFrame(0, {46, 198, DN_SMALL_WIDTH - 46, 226}, DN_COLOUR_TEXT));
        Add(DnCtlCreateBar(ID_INSTALL_BAR, {48, 200, DN_SMALL_WIDTH - 48, 224}, DN_COLOUR_BAR));
    }
    void OkPanel(const char* text, uint32_t state) {
        Panel(text);
        AddButton(ID_CLOSE, {206, 300, 306, 328}, DN_CTL_DEFAULT | DN_CTL_DRAW_DEFAULT, ConstTxtEmbGet(TEXTEMB_OK));
        m_state = state;
        DnLogShown(LOG_ERROR, text);
    }
    // Also called after a folder was picked, as rebuilding the panel is what brings the new path
    // on screen.
    void FolderPanel() {
        Panel(DnFolderText());
        AddButton(ID_CHANGE, {100, 300, 220, 328}, 0, ConstTxtEmbGet(TEXTEMB_CHANGE));
        AddButton(ID_FOLDER_OK, {292, 300, 412, 328}, DN_CTL_DEFAULT | DN_CTL_DRAW_DEFAULT, ConstTxtEmbGet(TEXTEMB_OK));
        m_state = INSTALL_FOLDER;
    }
    void DownloadPanel() {
        Panel(ConstTxtEmbGet(TEXTEMB_DOWNLOADING));
        AddBar();
        // The new bar starts over, so the next value must be written even if it equals the last
        // one shown.
        m_lastValue = (uint32_t)-1;
        // The folder is not checked yet: the next Update does that before the state becomes
        // INSTALL_DOWNLOADING.
        m_state = INSTALL_DOWNLOAD_SHOWN;
    }
    const char* DnFolderText() {
        // Shared by all calls: the returned text holds until the next one. Three bytes per UTF-16
        // unit are enough for UTF-8.
        static char s_text[DN_INSTALL_FOLDER_CHARS * 3];
        StrUnicodeToUtf8(s_text, DnSplashInstallFolder(), arrsize(s_text));
        return s_text;
    }

    void OnCommand(uint32_t id) override {
        switch (id) {
            case ID_CHANGE:
                // The browser works on the loop's own folder buffer, from which the install target
                // is later built.
                if (InFolderBrowse(DN_INSTALL_FOLDER_CHARS, DnSplashInstallFolder())) FolderPanel();
                break;
            case ID_FOLDER_OK: DownloadPanel(); break;
            case ID_CLOSE: m_state = INSTALL_CLOSED; break;
            default: break;
        }
    }

    // Works in two phases: the bar creeps until the client is connected, then stands full for a
    // moment before the next panel. In the second phase fcState is no longer looked at.
    void Connecting(uint32_t fcState, uint32_t now) {
        if (m_fullAt) {
            if (now - m_fullAt < CONNECT_FULL_SHOWN_MS) return;
            char16_t path[DN_INSTALL_FOLDER_CHARS];
            // Just the success of the call matters here; the path it returns is not used.
            if (!InGetInstallPath(arrsize(path), path)) FolderPanel();
            else DownloadPanel();
            return;
        }
        // A bar that slows down: the wait has no known end.
        while (now - m_stepAt >= m_stepMs && m_steps < CONNECT_STEPS) {
            // Moves on by the step and not to the current time, so a late turn catches up on the
            // steps it missed.
            m_stepAt += m_stepMs;
            // Each step is about a thousandth longer than the one before: 4000 ms, then 4003, then
            // 4006.
            m_stepMs += m_stepMs / 1024;
            ++m_steps;
        }
        DnDlgSetValue(this, ID_INSTALL_BAR, m_steps);
        if (fcState >= FILECLI_STATE_CONNECTED && now - m_shownAt >= CONNECT_MIN_SHOWN_MS) {
            DnDlgSetValue(this, ID_INSTALL_BAR, DOWNLOAD_TRACK_MAX);
            uint32_t bytes = 0;
            const uint8_t* image = DnImageGet(DN_IMAGE_LOGO, &bytes);
            Add(DnCtlCreateImage(0, {128, 240, 384, 336}, image, bytes));
            // Zero means "not full yet", so a clock reading of exactly 0 is stored as 1.
            m_fullAt = now ? now : 1;
        }
    }

    bool Update(uint32_t fcState, const FileCliProgress& progress) override {
        uint32_t now = TimeGetMs();
        if (m_state == INSTALL_NEW) {
            Panel(ConstTxtEmbGet(TEXTEMB_CONNECTING_DOTS));
            AddBar();
            // Both clocks start with the first turn and not when the window is made, so the
            // minimum time counts from the panel's appearance.
            m_shownAt = m_stepAt = now;
            m_state = INSTALL_CONNECTING;
        }
        // A failure while the user is choosing a folder does not replace that panel; it is
        // reported once the state reaches INSTALL_DOWNLOADING.
        if ((m_state == INSTALL_CONNECTING || m_state == INSTALL_DOWNLOADING) &&
            fcState >= FILECLI_STATE_CONNECT_FAILURE) {
            OkPanel(ConstTxtEmbGet(TEXTEMB_UNABLE_TO_CONNECT), INSTALL_CONNECT_FAILED);
        } else if (m_state == INSTALL_CONNECTING) {
            Connecting(fcState, now);
        } else if (m_state == INSTALL_DOWNLOAD_SHOWN) {
            // A refused folder leads back to the folder panel, so the download state is entered
            // only with an accepted one.
            if (InCheckInstallFolder(this, DN_INSTALL_FOLDER_CHARS, DnSplashInstallFolder()))
                m_state = INSTALL_DOWNLOADING;
            else FolderPanel();
        } else if (m_state == INSTALL_DOWNLOADING) {
            uint32_t key, percent, value, state, bytes, rate, files;
            DownloadTrackGetInfo(fcState, progress, &key, &percent, &value, &state, &bytes, &rate, &files);
            // The bar is written only when its value changed, as this runs on every turn of the
            // loop.
            if (value != m_lastValue) {
                m_lastValue = value;
                DnDlgSetValue(this, ID_INSTALL_BAR, value);
            }
        }
        if (m_state == INSTALL_CLOSED) return false;
        return OsWindowPumpMessages(false) && IsOpen();
    }

    // The program file may be complete while the folder panel is still open; the installation then
    // waits for an accepted folder.
    bool Ready() override { return m_state == INSTALL_DOWNLOADING; }
    void Redraw() override { OsWindowRedraw(this); }
    // The loop keeps calling Update after this, and INSTALL_FAILED is left alone there until OK
    // closes the window.
    void ShowInstallFailure() override { OkPanel(ConstTxtEmbGet(TEXTEMB_UNABLE_TO_INSTALL), INSTALL_FAILED); }
};

// Where no window can be made (no display), the loop goes on and reports to the log.
class CDnLogWindow : public CDnLoopWindow {
public:
    bool m_failed = false;
    bool Update(uint32_t fcState, const FileCliProgress&) override {
        // Relies on the failure states being numbered from CONNECT_FAILURE upwards.
        if (fcState < FILECLI_STATE_CONNECT_FAILURE) return true;
        LogMsgA(LOG_ERROR, "%s", ConstTxtEmbGet(TEXTEMB_UNABLE_TO_CONNECT));
        return false;  // nobody can press OK
    }
    // There is no panel to show first, so the self-update need not wait.
    bool Ready() override { return true; }
};

}  // namespace

// The scale must be above zero, as the result is divided by it. Rounding goes up both times, so a
// fraction does not cost a pixel.
OsWindowSize DnSplashWindowSize(float scale, const OsWindowSize& screen) {
    OsWindowSize size{(int32_t)std::ceil(SPLASH_DESIGN_W * scale), (int32_t)std::ceil(SPLASH_DESIGN_H * scale)};
    // At scale 1.5 the design needs 1920 x 1200. A 1920 x 1080 screen is too low for that, so it
    // becomes 960 x 600, which is returned as 640 x 400. The size is halved once and not compared
    // again.
    if (screen.width < size.width || screen.height < size.height) {
        size.width /= 2;
        size.height /= 2;
    }
    // The window is made in 96-DPI units and scaled by the display again.
    size.width = (int32_t)std::ceil((float)size.width / scale);
    size.height = (int32_t)std::ceil((float)size.height / scale);
    return size;
}

// The caller owns the window and deletes it. One that could not be opened is deleted here before
// the fallback is made.
CDnLoopWindow* DnSplashCreateWindow(bool installMode) {
    if (installMode) {
        CDnInstallWindow* window = new CDnInstallWindow;
        if (window->Open()) return window;
        delete window;
    } else {
        CDnSplashWindow* window = new CDnSplashWindow;
        if (window->Open()) return window;
        delete window;
    }
    return new CDnLogWindow;
}
