#include "Base/Rtl/Log.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnSplash.h"
#include "Game/Download/DnWindow.h"
#include "Game/Download/Download.h"
#include "Game/Download/DownloadTestHooks.h"
#include "Net/FileCli/FileCli.h"

// Until the native dialog windows exist, the update loop reports to the log.

namespace {

class CDnLogWindow : public CDnLoopWindow {
public:
    bool Update(uint32_t fcState, const FileCliProgress&) override {
        if (fcState >= FILECLI_STATE_CONNECT_FAILURE) {
            LogMsgA(LOG_ERROR, "%s", ConstTxtEmbGet(8));
            return false;
        }
        return true;
    }
    bool Ready() override { return true; }
};

}  // namespace

static void (*s_errorProc)(const char* text);

void DownloadTestSetErrorProc(void (*proc)(const char* text)) { s_errorProc = proc; }

CDnLoopWindow* DnSplashCreateWindow(bool) { return new CDnLogWindow; }

void DownloadShowError(const char* text) {
    if (s_errorProc) {
        s_errorProc(text);
        return;
    }
    LogMsgA(LOG_ERROR, "%s", text);
}

void DnRepairProgress(uint32_t done, uint32_t total) {
    if (!done) LogMsgA(LOG_DEBUG, "%s", ConstTxtEmbGet(7));
    (void)total;
}

uint32_t DownloadShowInstallMenu(const char16_t*, bool, uint32_t) { return DOWNLOAD_INSTALL_CLOSED; }

bool DownloadInstallFromDiscs() { return true; }
